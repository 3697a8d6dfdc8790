#pragma once

#include "fla/common/IdentifierGenerator.h"
#include "fla/media/Media.h"
#include "fla/media/ParametrizedFactory.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace Fla {

class CSwfPage;

// Owns the library items of one media family and, through a payload factory, their
// payloads. Items are numbered, written and saved in the order they were adopted.
template <class Key, class Item>
class CMediaFactory : public CObject {
public:
    using Payload = CMediaData<Item>;
    using PayloadFactory = CParametrizedFactory<Payload, Key>;

    // Items that carry identifiers of their own draw them from `identifiers`.
    explicit CMediaFactory(CIdentifierGenerator& identifiers) : m_Identifiers(identifiers) {}
    CMediaFactory(const CMediaFactory&) = delete;
    CMediaFactory& operator=(const CMediaFactory&) = delete;
    // Items go before the payloads they point to.
    ~CMediaFactory() override { m_Items.clear(); }

    // A new payload of the key's kind, kept by the payload factory; null for a key
    // without a creator.
    Payload* Fabricate(Key key) { return m_Payloads.Fabricate(key); }
    // The same, typed: null when the key's creator makes another class.
    template <class Concrete>
    Concrete* Fabricate()
    {
        return dynamic_cast<Concrete*>(Fabricate(Concrete::kKey));
    }

    // Makes the library item of a payload this factory keeps; the item takes the
    // payload's properties. Null for a payload the factory does not keep, which could
    // otherwise be freed under the item.
    Item* Adopt(Payload* payload)
    {
        if (payload == nullptr || !m_Payloads.Holds(payload))
            return nullptr;
        if constexpr (std::is_constructible_v<Item, Payload*, CIdentifierGenerator&>)
            m_Items.push_back(std::make_unique<Item>(payload, m_Identifiers));
        else
            m_Items.push_back(std::make_unique<Item>(payload));
        Item* item = m_Items.back().get();
        payload->Adopt(*item);
        return item;
    }

    // Removes an item this factory adopted, for a caller that could not complete it; its
    // payload stays with the payload factory, unused.
    void Discard(const Item* item)
    {
        std::erase_if(m_Items, [item](const std::unique_ptr<Item>& held) { return held.get() == item; });
    }

    void Write(CStream& out) const override
    {
        for (const auto& item : m_Items)
            out.WriteObject(item.get());
    }

    PayloadFactory& GetPayloadFactory() { return m_Payloads; }
    std::size_t GetSize() const { return m_Items.size(); }
    auto begin() const { return m_Items.begin(); }
    auto end() const { return m_Items.end(); }

private:
    CIdentifierGenerator& m_Identifiers;
    PayloadFactory m_Payloads;
    std::vector<std::unique_ptr<Item>> m_Items;
};

using CBitsFactory = CMediaFactory<MediaBitsDataType, CMediaBits>;
using CSoundFactory = CMediaFactory<MediaEncoding, CMediaSound>;
using CVideoFactory = CMediaFactory<VideoFormat, CMediaVideoStream>;
using CSwfPageFactory = CMediaFactory<MediaSwfDataType, CSwfPage>;

// The registration function of each payload family, beside its payload classes.
void RegisterCreators(CParametrizedFactory<CMediaData<CMediaBits>, MediaBitsDataType>::CreatorRegistrator& registry);
void RegisterCreators(CParametrizedFactory<CMediaData<CMediaSound>, MediaEncoding>::CreatorRegistrator& registry);
void RegisterCreators(CParametrizedFactory<CMediaData<CMediaVideoStream>, VideoFormat>::CreatorRegistrator& registry);
void RegisterCreators(CParametrizedFactory<CMediaData<CSwfPage>, MediaSwfDataType>::CreatorRegistrator& registry);

} // namespace Fla
