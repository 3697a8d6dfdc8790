/*
 * Checks that a string of at most kMaxClassNameBytes is a dotted class name: non-empty parts
 * between single dots, each beginning with an ASCII letter, '_' or '$', and going on with those or
 * digits.
 */
#include "swc/store/class_name.h"

#include "swc/store/limits.h"

namespace swc {

namespace {

bool IsStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

bool IsPart(unsigned char c)
{
    return IsStart(c) || (c >= '0' && c <= '9');
}

} // namespace

bool is_class_name(const std::string& name)
{
    if (name.empty() || name.size() > kMaxClassNameBytes)
        return false;
    bool partStart = true;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '.') {
            if (partStart)
                return false;
            partStart = true;
        } else if (partStart ? IsStart(c) : IsPart(c)) {
            partStart = false;
        } else {
            return false;
        }
    }
    // A trailing dot leaves partStart true, so "a.b." fails; "a..b" fails above.
    return !partStart;
}

} // namespace swc
