#pragma once

#include <cstdint>

// Which build of the engines a program gets. The converter program carries an earlier
// build of the same engines; the few places where that build behaves differently read
// this setting, so both programs run one set of engines.
//
// With Converter:
// - the tags ScriptLimits (65), DoABC (72), SymbolClass (76) and DoABC2 (82) read and
//   write as unknown tags;
// - canonical JPEG data keeps every APP0 segment where the stream has it;
// - an init-clip script reads "#initclip n", two line breaks, the script, two line
//   breaks, "#endinitclip";
// - button events are headed keyPress, dragOut, dragOver, releaseOutside, release,
//   press, rollOut, rollOver, and the button events of a clip dragOut, dragOver,
//   rollOut, rollOver, releaseOutside, keyPress, release, press;
// - an ActionScript 2 class is rebuilt from an init-clip script of a library item only
//   when classes are on and the version its document then needs is granted; otherwise
//   the script stays an init-clip script;
// - documents are saved in authoring versions 6 to 8 only.
enum class EngineProfile : std::uint8_t {
    Main,
    Converter,
};
