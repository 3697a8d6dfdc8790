#pragma once

#include <string>
#include <vector>

// Judging decompiled ActionScript with an independent ECMAScript 3 parser (acorn,
// run by node with NODE_PATH=/usr/share/nodejs).
//
// ActionScript 1/2 scripts are ECMAScript 3 but for a few heads that only
// ActionScript has. MapActionScriptHeads rewrites those to ECMAScript forms of the
// same shape, so that everything else in the text is judged as it stands:
//   on (press, release)          ->  if (__on)
//   onClipEvent (enterFrame)     ->  if (__onClipEvent)
//   tellTarget ("/clip")         ->  with ("/clip")
//   ifFrameLoaded (12)           ->  if (12)          (also with a scene first)
//   #initclip, #initclip 2, #endinitclip  ->  an empty line
//   class a.B extends C implements D      ->  function __class()
//   interface a.I extends J               ->  function __class()
//   a eq b, a add b, a and b     ->  a == b, a + b, a && b   (also ne, lt, gt, le, ge, or)
//   var x:Number = 1             ->  var x = 1
//   function f(a:Number):Void    ->  function f(a)    (also anonymous functions)
// Each rewrite works on lines that start (after indentation) with the head; the
// type annotations are dropped outside string literals. The text keeps its line
// count, so acorn's line numbers point into the original.
namespace testing_support {

std::string MapActionScriptHeads(const std::string& script);

// ActionScript 2 class files: after blank and comment lines, the head (class or interface, a dotted name, extends
// and a dotted name, implements and dotted names separated by ", ") is checked here
// and becomes the head of a function expression; the members become its statements:
//   class a.B extends C implements D, E  ->  (function ()      (the body's braces stay,
//   }            (the last line)          ->  })                the closing one ends it)
//   static var x: Number = 1             ->  var x = 1          (private, public and
//   function get x() / function set x(v) ->  function get_x() / function set_x(v)   static too)
// Types are dropped as in MapActionScriptHeads. A head that is not of that form gives
// a line acorn refuses, so the file does not parse.
std::string MapClassFile(const std::string& text);

// A text as a JSON string literal, and back (the escapes JSON.stringify writes; \u
// escapes above 0xFF are not expected).
std::string JsonString(const std::string& text);
std::string ParseJsonString(const std::string& literal);

// Runs `perText`, the body of a JavaScript function of `text` (acorn is in scope as
// `acorn`) that returns a string, over every text in one node process, and gives its
// results in order. Throws std::runtime_error when node cannot run.
std::vector<std::string> RunAcorn(const std::string& perText, const std::vector<std::string>& texts);

// Whether each text parses as an ECMAScript 3 program: "" when it does, else acorn's
// message with the line and column.
std::vector<std::string> AcornErrors(const std::vector<std::string>& texts);

} // namespace testing_support
