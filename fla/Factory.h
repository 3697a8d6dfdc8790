#pragma once

#include "fla/FlaStream.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Fla {

// Owns a set of objects. Every walk (numbering, writing, saving) follows the order in
// which the objects were made, so the same document always gives the same bytes.
template <class T>
class CFactory : public CObject {
public:
    CFactory() = default;
    CFactory(const CFactory&) = delete;
    CFactory& operator=(const CFactory&) = delete;
    ~CFactory() override = default;

    T* Fabricate() { return Keep(std::make_unique<T>()); }
    T* Clone(const T* original) { return Keep(std::make_unique<T>(*original)); }
    T* Keep(std::unique_ptr<T> object)
    {
        m_Objects.push_back(std::move(object));
        return m_Objects.back().get();
    }
    // Removes the object from the set and frees it; false when the set does not hold it.
    bool Salvage(T* object)
    {
        const auto found = std::find_if(m_Objects.begin(), m_Objects.end(),
                                        [object](const std::unique_ptr<T>& held) { return held.get() == object; });
        if (found == m_Objects.end())
            return false;
        m_Objects.erase(found);
        return true;
    }
    void Clear() { m_Objects.clear(); }

    void Write(CStream& out) const override
    {
        for (const auto& object : m_Objects)
            object->Write(out);
    }

    std::size_t GetSize() const { return m_Objects.size(); }
    std::size_t size() const { return m_Objects.size(); }
    bool IsEmpty() const { return m_Objects.empty(); }
    T* operator[](std::size_t index) const { return m_Objects[index].get(); }
    auto begin() const { return m_Objects.begin(); }
    auto end() const { return m_Objects.end(); }

private:
    std::vector<std::unique_ptr<T>> m_Objects;
};

} // namespace Fla
