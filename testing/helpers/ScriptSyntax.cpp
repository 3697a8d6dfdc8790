/*
 * Rewrites ActionScript text into JavaScript that the acorn parser can check, and runs acorn under
 * node. MapActionScriptHeads maps a script line by line through MapLine, which turns event
 * handlers, class heads, tellTarget and ifFrameLoaded into JavaScript forms, turns word operators
 * into symbols and strips type annotations with DropTypes. MapClassFile checks a class or
 * interface head with IsClassHead, wraps the body in a function expression and maps each member
 * line with MapMember. RunAcorn sends all texts to one node process as a JSON array and reads back
 * one JSON string per text; AcornErrors uses it to collect parse error messages, empty for a text
 * that parses.
 */
#include "testing/helpers/ScriptSyntax.h"

#include "testing/helpers/TestSupport.h"

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace testing_support {
namespace {

// Bytes of 0x80 and up count as name characters, so UTF-8 letters stay inside names.
bool IsNameChar(char c)
{
    return c == '_' || c == '$' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           static_cast<unsigned char>(c) >= 0x80;
}

// The index just past the string literal that starts at `i`.
std::size_t SkipString(const std::string& line, std::size_t i)
{
    // A backslash skips the next character, so an escaped quote does not end the string; an
    // unterminated string runs to the end of the line, and the result is clamped to line.size().
    const char quote = line[i++];
    while (i < line.size() && line[i] != quote)
        i += line[i] == '\\' ? 2 : 1;
    return std::min(i + 1, line.size());
}

// The index of the ')' that closes the '(' at `open`, outside strings; npos if none.
std::size_t Closing(const std::string& line, std::size_t open)
{
    // Parentheses inside string literals do not count, so in `f(")")` the closing one is the last
    // character.
    int depth = 0;
    for (std::size_t i = open; i < line.size();) {
        const char c = line[i];
        if (c == '"' || c == '\'') {
            i = SkipString(line, i);
            continue;
        }
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0)
            return i;
        ++i;
    }
    return std::string::npos;
}

bool StartsWithWord(const std::string& text, std::size_t at, const std::string& word)
{
    // The word must be followed by the end or a non-name character, so "on" matches neither
    // "onClipEvent" nor "once".
    return text.compare(at, word.size(), word) == 0 &&
           (at + word.size() == text.size() || !IsNameChar(text[at + word.size()]));
}

// `head (...)` at `at` becomes `replacement` followed by the rest of the line.
bool ReplaceHead(std::string& line, std::size_t at, const std::string& head, const std::string& replacement)
{
    if (!StartsWithWord(line, at, head))
        return false;
    std::size_t open = at + head.size();
    while (open < line.size() && line[open] == ' ')
        ++open;
    if (open >= line.size() || line[open] != '(')
        return false;
    const std::size_t close = Closing(line, open);
    if (close == std::string::npos)
        return false;
    // E.g. `on (release) {` at 0 with the replacement `if (__on)` becomes `if (__on) {`; the
    // parenthesised arguments are dropped.
    line = line.substr(0, at) + replacement + line.substr(close + 1);
    return true;
}

// Drops ": Type" after a declared name or a function's parameter list, outside
// string literals. Only after `var NAME`, inside the parentheses that follow
// `function [NAME]`, and right after those parentheses.
std::string DropTypes(const std::string& line)
{
    std::string out;
    std::size_t i = 0;
    int paramDepth = -1;  // parenthesis depth of a function's parameter list, -1 outside
    int depth = 0;
    // afterDeclared marks a place where ':' would start a type: after the name following var,
    // after a parameter name, or after the ')' that closes a parameter list.
    bool afterDeclared = false;
    // Set by the word function and kept across the function's name, so the next '(' opens the
    // parameter list.
    bool functionPending = false;
    while (i < line.size()) {
        const char c = line[i];
        if (c == '"' || c == '\'') {
            const std::size_t end = SkipString(line, i);
            out.append(line, i, end - i);
            i = end;
            afterDeclared = false;
            continue;
        }
        if (IsNameChar(c)) {
            std::size_t end = i;
            while (end < line.size() && IsNameChar(line[end]))
                ++end;
            const std::string word = line.substr(i, end - i);
            out += word;
            i = end;
            if (word == "var") {
                afterDeclared = false;
                // The next name is declared.
                std::size_t k = i;
                while (k < line.size() && line[k] == ' ')
                    ++k;
                std::size_t e = k;
                while (e < line.size() && IsNameChar(line[e]))
                    ++e;
                // A var followed by no name leaves nothing marked as declared.
                if (e > k) {
                    out.append(line, i, e - i);
                    i = e;
                    afterDeclared = true;
                }
            } else {
                functionPending = word == "function" || (functionPending && word != "function");
                // Only names at the parameter list's own depth may take a type; names inside
                // nested parentheses may not.
                afterDeclared = paramDepth >= 0 && depth == paramDepth;
            }
            continue;
        }
        // The type may be a dotted name, e.g. `var a : flash.geom.Point = p` becomes `var a = p`.
        if (c == ':' && afterDeclared) {
            std::size_t k = i + 1;
            while (k < line.size() && line[k] == ' ')
                ++k;
            std::size_t e = k;
            while (e < line.size() && (IsNameChar(line[e]) || line[e] == '.'))
                ++e;
            // When no name follows the colon, as in a ternary, the colon falls through and is
            // kept.
            if (e > k) {
                // Trailing blanks before the type went with it.
                while (!out.empty() && out.back() == ' ')
                    out.pop_back();
                i = e;
                afterDeclared = false;
                continue;
            }
        }
        if (c == '(') {
            ++depth;
            if (functionPending) {
                paramDepth = depth;
                functionPending = false;
            }
        } else if (c == ')') {
            // The ')' of a parameter list leaves afterDeclared set, so a return type, as in
            // `function f(): Number {`, is dropped too, giving `function f() {`.
            afterDeclared = depth == paramDepth;
            if (depth == paramDepth)
                paramDepth = -1;
            --depth;
            out += c;
            ++i;
            continue;
        }
        // Any character but a blank ends the place where a type may follow.
        if (c != ' ')
            afterDeclared = false;
        out += c;
        ++i;
    }
    return out;
}

// The word operators of ActionScript (eq, ne, lt, gt, le, ge, add, and, or; the
// decompiler writes each between two blanks) become the operators of the same
// priority, outside string literals and comments.
std::string MapWordOperators(const std::string& line)
{
    static const std::pair<const char*, const char*> kWords[] = {
        {"eq", "=="}, {"ne", "!="}, {"lt", "<"}, {"gt", ">"}, {"le", "<="},
        {"ge", ">="}, {"add", "+"}, {"and", "&&"}, {"or", "||"},
    };
    std::string out;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == '"' || c == '\'') {
            const std::size_t end = SkipString(line, i);
            out.append(line, i, end - i);
            i = end;
            continue;
        }
        if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            out.append(line, i, std::string::npos);
            break;
        }
        bool mapped = false;
        // A word is mapped only between single blanks and only at the first blank of a run, e.g.
        // `a eq b` becomes `a == b`, while `a equal b` and `a  eq b` stay as they are.
        if (c == ' ' && (out.empty() || out.back() != ' ')) {
            for (const auto& [word, symbol] : kWords) {
                const std::size_t n = std::strlen(word);
                if (line.compare(i + 1, n, word) == 0 && i + 1 + n < line.size() && line[i + 1 + n] == ' ') {
                    out += ' ';
                    out += symbol;
                    // i is left on the trailing blank, which the next pass copies and which may
                    // start another match.
                    i += 1 + n;
                    mapped = true;
                    break;
                }
            }
        }
        if (!mapped) {
            if (IsNameChar(c)) {
                // A whole name: a word operator never starts inside one.
                std::size_t end = i;
                while (end < line.size() && IsNameChar(line[end]))
                    ++end;
                out.append(line, i, end - i);
                i = end;
                continue;
            }
            out += c;
            ++i;
        }
    }
    return out;
}

std::string MapLine(std::string line)
{
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos)
        return line;
    if (line.compare(at, 2, "//") == 0)
        return line;
    // These lines become empty rather than removed, so the line count stays the same.
    if (StartsWithWord(line, at, "#initclip") || StartsWithWord(line, at, "#endinitclip"))
        return std::string();
    if (StartsWithWord(line, at, "class") || StartsWithWord(line, at, "interface")) {
        // The head of a class file: its dotted name, parent and interfaces go; a brace
        // on the same line stays.
        const std::size_t brace = line.find('{', at);
        // E.g. `class a.B extends C {` becomes `function __class() {`.
        return line.substr(0, at) + "function __class()" + (brace == std::string::npos ? "" : " " + line.substr(brace));
    }
    // Handler heads lose their arguments, which are not JavaScript; word operators are not mapped
    // on these lines.
    if (ReplaceHead(line, at, "onClipEvent", "if (__onClipEvent)") || ReplaceHead(line, at, "on", "if (__on)"))
        return DropTypes(line);
    // tellTarget (t) becomes with (t) and ifFrameLoaded (n) becomes if (n), keeping the
    // parenthesised argument.
    if (StartsWithWord(line, at, "tellTarget"))
        line.replace(at, 10, "with");
    else if (StartsWithWord(line, at, "ifFrameLoaded"))
        line.replace(at, 13, "if");
    return DropTypes(MapWordOperators(line));
}

bool IsDottedName(const std::string& text)
{
    if (text.empty() || text.front() == '.' || text.back() == '.' || text.find("..") != std::string::npos)
        return false;
    for (const char c : text) {
        if (c != '.' && !IsNameChar(c))
            return false;
    }
    // Only the first character is checked for a digit, so "a.b1" passes while "1a", "a..b" and
    // "a." fail.
    return !(text.front() >= '0' && text.front() <= '9');
}

// class NAME [extends NAME] [implements NAME, NAME...], or interface NAME [extends
// NAME]; what follows the head on its line comes back in `rest`.
bool IsClassHead(const std::string& line, std::string& rest)
{
    std::istringstream words(line);
    std::string word;
    std::string kind;
    std::string name;
    if (!(words >> kind >> name) || (kind != "class" && kind != "interface"))
        return false;
    std::vector<std::string> tail;
    while (words >> word)
        tail.push_back(word);
    rest.clear();
    // A '{' is accepted as a word of its own or stuck to the name, as in `class A{`; a brace stuck
    // to a later word makes that word fail IsDottedName and rejects the head.
    if (!tail.empty() && tail.back() == "{") {
        rest = " {";
        tail.pop_back();
    } else if (!name.empty() && name.back() == '{') {
        rest = "{";
        name.pop_back();
    }
    if (!IsDottedName(name))
        return false;
    std::size_t i = 0;
    if (i + 1 < tail.size() && tail[i] == "extends") {
        if (!IsDottedName(tail[i + 1]))
            return false;
        i += 2;
    }
    if (i < tail.size() && tail[i] == "implements" && kind == "class") {
        ++i;
        // Every interface but the last must end in a comma, e.g. `implements I, J` gives "I," and
        // then "J"; `I ,J` leaves ",J" over and is rejected.
        for (bool more = true; more; ++i) {
            if (i >= tail.size())
                return false;
            std::string item = tail[i];
            more = !item.empty() && item.back() == ',';
            if (more)
                item.pop_back();
            if (!IsDottedName(item))
                return false;
        }
    }
    // Any word left over, such as a second extends, rejects the head.
    return i == tail.size();
}

std::string MapMember(std::string line)
{
    const std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos)
        return line;
    // Modifiers may come in any order and may repeat, so the loop runs until none is left at the
    // start; each is erased together with the one character after it.
    for (bool again = true; again;) {
        again = false;
        for (const char* word : {"static", "private", "public"}) {
            if (StartsWithWord(line, at, word)) {
                line.erase(at, std::strlen(word) + 1);
                again = true;
            }
        }
    }
    // Getters and setters become plain functions, e.g. `function get x()` becomes `function
    // get_x()` by replacing the blank at offset 12.
    for (const char* accessor : {"function get ", "function set "}) {
        if (line.compare(at, 13, accessor) == 0)
            line[at + 12] = '_';
    }
    return DropTypes(MapWordOperators(line));
}

} // namespace

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static const char* const kHex = "0123456789abcdef";
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string ParseJsonString(const std::string& line)
{
    // Only the escapes JSON.stringify writes occur.
    std::string text;
    // Starting at 1 and stopping before the last character skips the surrounding quotes.
    for (std::size_t i = 1; i + 1 < line.size(); ++i) {
        if (line[i] != '\\') {
            text += line[i];
            continue;
        }
        const char e = line[++i];
        if (e == 'n')
            text += '\n';
        else if (e == 'r')
            text += '\r';
        else if (e == 't')
            text += '\t';
        else if (e == 'b')
            text += '\b';
        else if (e == 'f')
            text += '\f';
        else if (e == 'u') {
            text += static_cast<char>(std::stoi(line.substr(i + 1, 4), nullptr, 16));
            i += 4;
        } else
            text += e;
    }
    return text;
}

std::string MapClassFile(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream input(text);
    for (std::string line; std::getline(input, line);)
        lines.push_back(line);
    // Blank lines and comment lines may come before the head.
    const auto skipped = [](const std::string& line) {
        const std::size_t at = line.find_first_not_of(" \t");
        return at == std::string::npos || line.compare(at, 2, "//") == 0;
    };
    std::size_t head = 0;
    while (head < lines.size() && skipped(lines[head]))
        ++head;
    // last is one past the last non-blank line, so the closing brace is still found when blank
    // lines trail it.
    std::size_t last = lines.size();
    while (last > head && lines[last - 1].find_first_not_of(" \t") == std::string::npos)
        --last;
    std::string rest;
    if (head >= lines.size() || !IsClassHead(lines[head], rest))
        return "class head not understood: " + (head < lines.size() ? lines[head] : std::string()) + "\n";
    std::string out;
    // Lines before the head go through MapMember; the head opens a function expression, and a line
    // that is exactly "}" in the last non-blank place closes it, so `class A {` ... `}` becomes
    // `(function () {` ... `})`.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == head)
            out += "(function ()" + rest;
        else if (i + 1 == last && lines[i] == "}")
            out += "})";
        else
            out += MapMember(lines[i]);
        out += '\n';
    }
    return out;
}

std::string MapActionScriptHeads(const std::string& script)
{
    std::string out;
    std::size_t start = 0;
    // Splitting on '\n' keeps every line, an empty last one included, and MapLine sees each
    // without its newline, so the line numbers stay aligned.
    while (start <= script.size()) {
        const std::size_t end = script.find('\n', start);
        out += MapLine(script.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

std::vector<std::string> RunAcorn(const std::string& perText, const std::vector<std::string>& texts)
{
    // `perText` is the body of a function of `text`; each answer is printed as a JSON string on
    // its own line, so a newline inside an answer does not split it.
    std::string input = "[";
    for (std::size_t i = 0; i < texts.size(); ++i)
        input += (i > 0 ? "," : "") + JsonString(texts[i]);
    input += "]";
    const std::string program = "const acorn = require('acorn');\n"
                                "const judge = function (text) {\n" + perText + "\n};\n"
                                "const texts = JSON.parse(require('fs').readFileSync(0, 'utf8'));\n"
                                "for (const text of texts) console.log(JSON.stringify(String(judge(text))));\n";
    const CommandResult result =
        RunCommand({"env", "NODE_PATH=/usr/share/nodejs", "node", "-e", program}, input);
    if (result.status != 0)
        throw std::runtime_error("node with acorn did not run: " + result.err);
    std::vector<std::string> answers;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line))
        answers.push_back(ParseJsonString(line));
    // A count other than the number of texts means node stopped early or printed extra lines.
    if (answers.size() != texts.size())
        throw std::runtime_error("node with acorn answered " + std::to_string(answers.size()) + " of " +
                                 std::to_string(texts.size()) + " texts");
    return answers;
}

std::vector<std::string> AcornErrors(const std::vector<std::string>& texts)
{
    // Parses as ECMAScript 3; an empty answer means the text parsed, otherwise the answer is
    // acorn's error message.
    return RunAcorn("try { acorn.parse(text, {ecmaVersion: 3}); return ''; } catch (e) { return e.message; }",
                    texts);
}

} // namespace testing_support
