#pragma once

#include "fla/FlaStream.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Fla {

// Owns the payloads of one family, made by key through the family's registry. Every
// walk follows the order in which the payloads were made.
template <class Payload, class Key>
class CParametrizedFactory : public CObject {
public:
    // Makes a new payload: a copy of the prototype, or a default one when it is null.
    using Creator = std::unique_ptr<Payload> (*)(const Payload* prototype);

    // The creators of the family, one per key. The table is filled on first use by the
    // family's own registration function (an overload of RegisterCreators found by the
    // registry's type), so linking can never leave a payload class out.
    class CreatorRegistrator {
    public:
        static CreatorRegistrator& GetInstance()
        {
            static CreatorRegistrator instance;
            static const bool filled = (RegisterCreators(instance), true);
            (void)filled;
            return instance;
        }

        // True when the key was new; a later registration of a key is ignored.
        bool RegisterCreator(Key key, Creator creator)
        {
            const std::lock_guard<std::mutex> lock(m_Lock);
            return creator != nullptr && m_Creators.emplace(key, creator).second;
        }

        // Null when no creator is registered for the key.
        std::unique_ptr<Payload> Create(Key key, const Payload* prototype) const
        {
            Creator creator = nullptr;
            {
                const std::lock_guard<std::mutex> lock(m_Lock);
                const auto found = m_Creators.find(key);
                if (found != m_Creators.end())
                    creator = found->second;
            }
            return creator ? creator(prototype) : nullptr;
        }

    private:
        CreatorRegistrator() = default;

        std::map<Key, Creator> m_Creators;
        mutable std::mutex m_Lock;
    };

    CParametrizedFactory() = default;
    CParametrizedFactory(const CParametrizedFactory&) = delete;
    CParametrizedFactory& operator=(const CParametrizedFactory&) = delete;

    // A new payload of the key's kind, kept here; null, and nothing kept, when no
    // creator is registered for the key.
    Payload* Fabricate(Key key)
    {
        std::unique_ptr<Payload> payload = CreatorRegistrator::GetInstance().Create(key, nullptr);
        return payload ? Keep(std::move(payload)) : nullptr;
    }

    // Takes a payload made elsewhere into the set.
    Payload* Keep(std::unique_ptr<Payload> payload)
    {
        m_Payloads.push_back(std::move(payload));
        return m_Payloads.back().get();
    }

    bool Holds(const Payload* payload) const
    {
        // The payload asked about is nearly always the one made last.
        return std::find_if(m_Payloads.rbegin(), m_Payloads.rend(), [payload](const std::unique_ptr<Payload>& held) {
                   return held.get() == payload;
               }) != m_Payloads.rend();
    }

    void Write(CStream& out) const override
    {
        for (const auto& payload : m_Payloads)
            payload->Write(out);
    }

    std::size_t GetSize() const { return m_Payloads.size(); }

private:
    std::vector<std::unique_ptr<Payload>> m_Payloads;
};

// The creator of one payload class: a copy of a prototype of the same class, else a
// default payload.
template <class Concrete, class Payload>
std::unique_ptr<Payload> CreatePayload(const Payload* prototype)
{
    if (const auto* same = dynamic_cast<const Concrete*>(prototype))
        return std::make_unique<Concrete>(*same);
    return std::make_unique<Concrete>();
}

} // namespace Fla
