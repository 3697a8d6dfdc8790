#include "engine/ASContext.h"

#include "base/Interface.h"
#include "base/Str.h"

namespace AS {

// A null interface is replaced by the null-interface instance, so Warn needs no check.
Context::Context(const Tuning& tuning, CInterface* interface, int swfVersion)
    : m_Factory(*this), m_Tuning(tuning),
      m_Interface(interface != nullptr ? interface : &CNullInterface::Instance()), m_SwfVersion(swfVersion)
{
}

void Context::SetConstantPool(const std::vector<std::string>& strings)
{
    // The previous pool is dropped; each entry is decoded once here rather than at each use.
    m_ConstantPool.clear();
    m_ConstantPool.reserve(strings.size());
    for (const std::string& s : strings)
        m_ConstantPool.push_back(DecodeText(s));
}

std::string Context::DecodeText(const std::string& bytes) const
{
    return Str::DecodeMovieText(bytes, m_SwfVersion);
}

void Context::Warn(const char* text) const
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
    m_Interface->SendWarning(text);
#pragma GCC diagnostic pop
}

} // namespace AS
