/*
 * Checks that each media list of a document makes payloads through a keyed factory registry, and
 * takes on as items only the payloads its own factory made and keeps. ExpectMade reads the payload
 * factory's size before and after a keyed Fabricate, to show that the new payload is of the right
 * class and is kept.
 */
#include "fla/component/SwfPage.h"
#include "fla/document/Fla.h"
#include "fla/media/FlvMediaVideoStreamData.h"
#include "fla/media/JpegMediaBitsData.h"
#include "fla/media/Mp3MediaSoundData.h"
#include "fla/media/PngMediaBitsData.h"
#include "fla/media/WavMediaSoundData.h"
#include "fla/tests/support/RawPayload.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace fla_testing;

namespace {

template <class Concrete, class Factory, class Key>
void ExpectMade(Factory& factory, Key key)
{
    // The size is read first so the check holds whatever the factory already keeps.
    const std::size_t before = factory.GetPayloadFactory().GetSize();
    auto* payload = factory.Fabricate(key);
    ASSERT_NE(payload, nullptr) << typeid(Concrete).name();
    // typeid on the dereferenced pointer gives the dynamic class, so a payload of a base or
    // sibling class fails here.
    EXPECT_EQ(typeid(*payload), typeid(Concrete));
    EXPECT_EQ(factory.GetPayloadFactory().GetSize(), before + 1) << "kept by the payload factory";
}

} // namespace

TEST(MediaFactory, EveryKeyMakesItsPayloadClass)
{
    Fla::CFla document;
    ExpectMade<Fla::CPngMediaBitsData>(document.m_Bits, Fla::MediaBitsPng);
    ExpectMade<Fla::CJpegMediaBitsData>(document.m_Bits, Fla::MediaBitsJpeg);
    ExpectMade<Fla::CWavMediaSoundData>(document.m_Sounds, Fla::MediaEncodingWav);
    ExpectMade<Fla::CMp3MediaSoundData>(document.m_Sounds, Fla::MediaEncodingMp3);
    ExpectMade<Fla::CFlvMediaVideoStreamData>(document.m_Videos, Fla::VideoFormatFlv);
    ExpectMade<Fla::CEmptyMediaSwfData>(document.m_SwfPages, Fla::MediaSwfEmpty);

    // A key without a creator makes nothing and keeps nothing.
    EXPECT_EQ(document.m_Bits.Fabricate(static_cast<Fla::MediaBitsDataType>(9)), nullptr);
    // Key 9 has no creator, so the bits factory still keeps only the PNG and JPEG payloads made
    // above, hence 2.
    EXPECT_EQ(document.m_Bits.GetPayloadFactory().GetSize(), 2u);
    // The typed Fabricate also makes a payload, yet the sound list's item count stays 0.
    EXPECT_EQ(document.m_Sounds.Fabricate<Fla::CMp3MediaSoundData>() != nullptr, true);
    EXPECT_EQ(document.m_Sounds.GetSize(), 0u) << "fabricated payloads get no item until adopted";
}

TEST(MediaFactory, TheFirstRegistrationOfAKeyWins)
{
    using Registry = Fla::CBitsFactory::PayloadFactory::CreatorRegistrator;
    // The registry is one shared instance, so registering PNG again with the JPEG creator is
    // refused and PNG still makes PNG payloads.
    Registry& registry = Registry::GetInstance();
    EXPECT_FALSE(registry.RegisterCreator(Fla::MediaBitsPng, &Fla::CJpegMediaBitsData::Create));
    auto made = registry.Create(Fla::MediaBitsPng, nullptr);
    EXPECT_NE(dynamic_cast<Fla::CPngMediaBitsData*>(made.get()), nullptr);
    EXPECT_EQ(registry.Create(static_cast<Fla::MediaBitsDataType>(9), nullptr), nullptr);

    // A prototype is copied, bytes and all.
    Fla::CJpegMediaBitsData prototype;
    prototype.CopyFromMemory("\xFF\xD8\xFF\xD9", 4);
    // Given a prototype, Create returns a copy of it of the same class that carries the
    // prototype's JPEG bytes.
    auto copy = registry.Create(Fla::MediaBitsJpeg, &prototype);
    ASSERT_NE(dynamic_cast<Fla::CJpegMediaBitsData*>(copy.get()), nullptr);
    EXPECT_EQ(static_cast<Fla::CJpegMediaBitsData&>(*copy).GetJpeg(), prototype.GetJpeg());
}

TEST(MediaFactory, OnlyPayloadsTheFactoryKeepsAreAdopted)
{
    Fla::CFla document;
    // A payload made outside the factory is refused, as is null, and neither adds an item.
    CRawPayload<Fla::CMediaBits> stranger({1, 2, 3});
    EXPECT_EQ(document.m_Bits.Adopt(&stranger), nullptr) << "it could be freed under its item";
    EXPECT_EQ(document.m_Bits.Adopt(nullptr), nullptr);
    EXPECT_EQ(document.m_Bits.GetSize(), 0u);

    auto* png = document.m_Bits.Fabricate<Fla::CPngMediaBitsData>();
    Fla::CMediaBits* item = document.m_Bits.Adopt(png);
    ASSERT_NE(item, nullptr);
    // An adopted payload becomes the item's resource object itself.
    EXPECT_EQ(item->m_Resource.m_Object, png);
    EXPECT_EQ(document.m_Bits.GetSize(), 1u);
}
