#pragma once

#include "fla/media/MediaFactory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fla_testing {

// A media payload that is just bytes, standing in for the real bitmap, sound and video
// payloads.
template <class Item>
class CRawPayload : public Fla::CMediaData<Item> {
public:
    explicit CRawPayload(std::vector<std::uint8_t> bytes, std::string name = "raw")
        : m_Bytes(std::move(bytes)), m_Name(std::move(name)) {}

    void Write(Fla::CStream& out) const override { out.WriteBytes(m_Bytes.data(), m_Bytes.size()); }
    void Adopt(Item& item) override { item.m_Name = m_Name; }

    std::vector<std::uint8_t> m_Bytes;
    std::string m_Name;
};

// The library item of a raw payload, which the factory keeps.
template <class Key, class Item>
Item* AdoptRaw(Fla::CMediaFactory<Key, Item>& factory, std::vector<std::uint8_t> bytes, std::string name = "raw")
{
    return factory.Adopt(
        factory.GetPayloadFactory().Keep(std::make_unique<CRawPayload<Item>>(std::move(bytes), std::move(name))));
}

} // namespace fla_testing
