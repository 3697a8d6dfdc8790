#pragma once

#include "media/Media.h"

#include <memory>
#include <vector>

namespace Fla {

// Owns the library items of one media family and their payloads. Items are numbered,
// written and saved in the order they were adopted.
template <class Item>
class CMediaFactory : public CObject {
public:
    using Payload = CMediaData<Item>;

    CMediaFactory() = default;
    CMediaFactory(const CMediaFactory&) = delete;
    CMediaFactory& operator=(const CMediaFactory&) = delete;
    // Items go before the payloads they point to.
    ~CMediaFactory() override { m_Items.clear(); }

    // Keeps the payload and makes its library item, which takes the payload's properties.
    Item* Adopt(std::unique_ptr<Payload> payload)
    {
        Payload* kept = payload.get();
        m_Payloads.push_back(std::move(payload));
        m_Items.push_back(std::make_unique<Item>(kept));
        Item* item = m_Items.back().get();
        kept->Adopt(*item);
        return item;
    }

    void Write(CStream& out) const override
    {
        for (const auto& item : m_Items)
            out.WriteObject(item.get());
    }

    std::size_t GetSize() const { return m_Items.size(); }
    auto begin() const { return m_Items.begin(); }
    auto end() const { return m_Items.end(); }

private:
    std::vector<std::unique_ptr<Payload>> m_Payloads;
    std::vector<std::unique_ptr<Item>> m_Items;
};

} // namespace Fla
