#pragma once

#include "fla/FlaStream.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace Fla {

namespace detail {

template <class T>
const T& Deref(const T& value) { return value; }
template <class T>
const T& Deref(T* value) { return *value; }
template <class T>
const T& Deref(const std::unique_ptr<T>& value) { return *value; }

} // namespace detail

// Writes every element in container order, nothing else.
template <class Container>
void Write(const Container& container, CStream& out)
{
    for (const auto& element : container)
        detail::Deref(element).Write(out);
}

template <class Container>
void WriteWithWordLen(const Container& container, CStream& out)
{
    out.WriteCountWord(container.size());
    Write(container, out);
}

template <class Container>
void WriteWithLongLen(const Container& container, CStream& out)
{
    out.WriteCountLong(container.size());
    Write(container, out);
}

// An ordered list of records it does not own, written without tags or count.
template <class T>
class CList : public CObject {
public:
    void Write(CStream& out) const override
    {
        for (const T* element : m_Elements)
            element->Write(out);
    }

    std::vector<T*> m_Elements;
};

// The same list written with class tags: each element once, then by index.
class CMfcList : public CList<CMfcObject> {
public:
    void Write(CStream& out) const override
    {
        for (const CMfcObject* element : m_Elements)
            out.WriteObject(element);
    }
};

} // namespace Fla
