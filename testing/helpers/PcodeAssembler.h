#pragma once

#include "LowCore/actions/Actions.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A p-code assembler for tests: turns a script written as text into the bytes of an
// action list, independently of the object model (its own code table, its own
// distance arithmetic), and reads those bytes into a CActionsItem when asked.
//
// SYNTAX
// Statements end at a newline or ';'. `//` starts a comment. Names of actions are
// case-insensitive. Example:
//
//     constantPool "x", "y"
//     push c:0; getVariable; push 1; add2; setVariable
//     push c:0; getVariable; push 10; less2; not; if done
//     jump loop          // a label may be used before it is defined
//     done: stop
//
// Labels: `name:` before a statement or on a line of its own. A label marks the byte
// offset where the next record starts; a label after the last statement marks the
// closing End record.
//
// Actions without operands, by name:
//   nextFrame prevFrame play stop toggleQuality stopSounds add subtract multiply
//   divide equals less and or not stringEquals stringLength stringExtract pop
//   toInteger getVariable setVariable setTarget2 stringAdd getProperty setProperty
//   cloneSprite removeSprite trace startDrag endDrag stringLess throw castOp
//   implementsOp random mbStringLength charToAscii asciiToChar getTime
//   mbStringExtract mbCharToAscii mbAsciiToChar delete delete2 defineLocal
//   callFunction return modulo newObject defineLocal2 initArray initObject typeOf
//   targetPath enumerate add2 less2 equals2 toNumber toString pushDuplicate
//   stackSwap getMember setMember increment decrement callMethod newMethod
//   instanceOf enumerate2 bitAnd bitOr bitXor bitLShift bitRShift bitURShift
//   strictEquals greater stringGreater extends
//   (previousFrame and randomNumber are also accepted, and every name the model's
//   listing prints: its class name without "C" and "Action", e.g. reMoveSprite)
//   call          code 0x9E, written with a length of 0
//   end           an End record (0x00) right here, e.g. inside a function body
//
// push VALUE, VALUE, ...   one Push record; the value types:
//   "text"                     string (escapes \n \t \r \\ \" \0 \xHH)
//   null  undefined            null, undefined
//   true  false  b:N           boolean (b:N writes the byte N as it is)
//   42  -7  0x2A  i:N          32-bit integer
//   1.5  2e3  1.0  NaN  Infinity  -Infinity  d:N    double
//   1.5f  f:13                 float (in movies of version 4 and older a whole float
//                              0-21 or 16384 reads as a property)
//   r:N                        register
//   c:N  c8:N  c16:N           constant-pool index: 1 byte below 256, else 2;
//                              c8/c16 choose the width
//
// Actions with operands:
//   constantPool "a", "b", ...
//   gotoFrame N                getURL "url", "target"      storeRegister N
//   setTarget "name"           gotoLabel "label"
//   waitForFrame FRAME, SKIP   waitForFrame2 SKIP          (SKIP: a count, or a label:
//                                                            the actions up to it)
//   gotoFrame2 [play] [bias=N] [reserved=N]
//   getURL2 [get|post] [loadTarget] [loadVariables]   or   getURL2 flags=N
//   if TARGET   jump TARGET     TARGET: a label, or a raw distance such as +3, -5, 0
//   with { ... }                with LABEL        with size=N
//
// Functions (the code size comes from the braces or from the end label):
//   defineFunction NAME(a, b) { ... }
//   defineFunction NAME(a, b) -> LABEL           the body runs up to LABEL
//   defineFunction NAME() size=N                 a raw code size
//   defineFunction2 NAME(r1:a, b) regs=3 preloadThis suppressSuper { ... }
//     parameters `rN:name` live in register N, plain names in none (register 0);
//     flag words: preloadParent preloadRoot suppressSuper preloadSuper
//     suppressArguments preloadArguments suppressThis preloadThis preloadGlobal;
//     also reserved=N, and -> LABEL or size=N in place of the braces.
//   NAME may be a bare name, a "string", or left out (an anonymous function).
//
// Try (the flags follow from the blocks written):
//   try "e" { ... } catch { ... } finally { ... }    catch into the variable e
//   try r:1 { ... } catch { ... }                     catch into register 1
//   try { ... } finally { ... }
//   try "e" try=L1 catch=L2 finally=L3               block ends as labels (or raw
//                                                    sizes as numbers); flags=N sets the
//                                                    whole flag byte as it is
//
// Raw data, for malformed scripts:
//   action 0xC0 01 02 03      a record of any code with the given body bytes
//   bytes 96 07 00 "ok" 00    bytes as they are: hex pairs and strings (no terminator)
namespace testing_support {

class PcodeError : public std::runtime_error {
public:
    PcodeError(int line, const std::string& message);
    int Line() const { return m_Line; }

private:
    int m_Line;
};

struct PcodeScript {
    std::vector<std::uint8_t> bytes;
    // The byte offset of every label.
    std::map<std::string, std::size_t> labelOffsets;
    // The index of the record that starts at every label, counting the records from
    // the first one (-1 for a label that falls inside a record or past the framing).
    std::map<std::string, int> labelIndexes;
};

// Assembles a script; an End record closes it unless `appendEnd` is false.
// Throws PcodeError with the line of the first mistake.
PcodeScript AssemblePcode(const std::string& text, bool appendEnd = true);

// The script read by the object model as an action list of `document` (null: none).
std::unique_ptr<CActionsItem> AssembleActions(const std::string& text, CSWFObject* document = nullptr,
                                              bool appendEnd = true);

// An uncompressed movie of `version` whose one frame holds the script in a DoAction tag.
std::vector<std::uint8_t> MakeScriptMovie(const std::string& text, std::uint8_t version = 8);

} // namespace testing_support
