#pragma once

#include "fla/FlaStream.h"

#include <cstdint>
#include <string>

namespace Fla {

// The link from an object to the compound-file stream that holds it.
template <class T>
class CBaseResource : public CObject {
public:
    CBaseResource(const wchar_t* prefix, T* object) : m_Prefix(prefix), m_Object(object) {}

    // The prefix alone until the document numbers the resource, then "Page 0" and so on.
    std::wstring GetWideName() const
    {
        std::wstring name = m_Prefix;
        if (m_Numbered)
            name += L" " + std::to_wstring(m_Number);
        return name;
    }

    const wchar_t* m_Prefix;
    T* m_Object;
    std::uint32_t m_Number = 0;
    bool m_Numbered = false;
};

// A stream whose body is the object's own record.
template <class T>
class CResource : public CBaseResource<T> {
public:
    using CBaseResource<T>::CBaseResource;

    void Write(CStream& out) const override
    {
        if (this->m_Object != nullptr)
            this->m_Object->Write(out);
    }
};

} // namespace Fla
