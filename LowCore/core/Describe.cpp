/*
 * Builds an object tree as indented text. Each field method formats one value and hands it to
 * Line, which indents two spaces per level. Child writes the class name, then runs the object's
 * own Describe one level deeper. DescribeObject starts the walk at the root.
 */
#include "LowCore/core/Describe.h"

#include "LowCore/core/LowCoreObject.h"
#include "LowCoreBase/base/Counted.h"
#include "LowCoreBase/base/Str.h"

#include <charconv>

namespace {

// Child's depth cap: an object below it shows only its class name, so nested Child calls cannot
// recurse without bound.
constexpr int kMaxDescribeDepth = 200;

} // namespace

void CObjectDescriber::Line(const char* name, const std::string& value)
{
    m_Out.append(static_cast<size_t>(m_Depth) * 2, ' ');
    m_Out += name;
    m_Out += " = ";
    m_Out += value;
    m_Out += '\n';
}

void CObjectDescriber::Field(const char* name, std::int64_t value)
{
    Line(name, std::to_string(value));
}

void CObjectDescriber::Field(const char* name, double value)
{
    char buf[64];
    // With no format given, to_chars gives the shortest text that reads back as the same double.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    Line(name, std::string(buf, r.ptr));
}

void CObjectDescriber::Field(const char* name, bool value)
{
    Line(name, value ? "true" : "false");
}

void CObjectDescriber::Text(const char* name, const std::string& bytes)
{
    std::string s = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c == '\n') {
            s += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            // Other control bytes and DEL show as two hex digits; a tab, for example, becomes
            // \x09.
            s += Str::Format("\\x%02X", c);
        } else {
            s += static_cast<char>(c);
        }
    }
    s += '"';
    Line(name, s);
}

void CObjectDescriber::Bytes(const char* name, const std::uint8_t* data, std::size_t size)
{
    std::string s = Str::Counted(size, "byte", "bytes");
    // At most the first 16 bytes are shown in hex, then " ..." when more follow; an empty buffer
    // gets no colon.
    const std::size_t shown = size < 16 ? size : 16;
    if (shown)
        s += ":";
    for (std::size_t i = 0; i < shown; ++i)
        s += Str::Format(" %02X", data[i]);
    if (shown < size)
        s += " ...";
    Line(name, s);
}

void CObjectDescriber::Child(const char* name, const CSWFObject* object)
{
    if (object == nullptr) {
        Line(name, "null");
        return;
    }
    Line(name, object->GetClassName());
    // At the cap the name line is still written but not the object's fields.
    if (m_Depth >= kMaxDescribeDepth)
        return;
    ++m_Depth;
    object->Describe(*this);
    --m_Depth;
}

std::string DescribeObject(const CSWFObject* object)
{
    CObjectDescriber d;
    d.Child("object", object);
    return d.Result();
}
