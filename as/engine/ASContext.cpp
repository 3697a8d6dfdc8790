#include "as/engine/ASContext.h"

#include "LowCoreBase/base/Interface.h"
#include "LowCoreBase/base/Str.h"

#include <algorithm>
#include <cctype>

namespace AS {

// A null interface becomes the shared null interface, so Warn needs no check.
Context::Context(const Tuning& tuning, CInterface* interface, int swfVersion)
    : m_Factory(*this), m_Tuning(tuning),
      m_Interface(interface != nullptr ? interface : &CNullInterface::Instance()), m_SwfVersion(swfVersion)
{
}

void Context::SetConstantPool(const std::vector<std::string>& strings)
{
    // Clearing first drops the previous pool even when the new one is empty.
    m_ConstantPool.clear();
    m_ConstantPool.reserve(strings.size());
    for (const std::string& s : strings)
        m_ConstantPool.push_back(DecodeText(s));
}

std::string Context::DecodeText(const std::string& bytes) const
{
    return Str::DecodeMovieText(bytes, m_SwfVersion);
}

namespace {

std::string ComparedName(const std::string& name, int swfVersion)
{
    std::string key = name;
    if (swfVersion < 7)
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key;
}

} // namespace

std::string Context::RenamedVariable(const std::string& name) const
{
    // With nothing renamed, the lookup key is never built.
    if (m_RenamedVariables.empty())
        return {};
    const auto found = m_RenamedVariables.find(ComparedName(name, m_SwfVersion));
    return found != m_RenamedVariables.end() ? found->second : std::string();
}

void Context::RenameVariable(const std::string& name, const std::string& renamed)
{
    m_RenamedVariables[ComparedName(name, m_SwfVersion)] = renamed;
}

void Context::Warn(const char* text) const
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
    // The text reaches SendWarning as its format string, which the suppressed warning would
    // otherwise flag.
    m_Interface->SendWarning(text);
#pragma GCC diagnostic pop
}

} // namespace AS
