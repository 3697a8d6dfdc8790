#pragma once

#include <string>

namespace Tavro {

// A reason as it goes after a colon inside one of our sentences: without the full stop
// a reader's own message may end with, so that the sentence ends with exactly one.
inline std::string Reason(std::string why)
{
    while (!why.empty() && (why.back() == '.' || why.back() == ' '))
        why.pop_back();
    return why;
}

} // namespace Tavro
