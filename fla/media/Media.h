#pragma once

#include "fla/FlaStream.h"
#include "fla/common/LibEntry.h"
#include "fla/common/Resource.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Fla {

// The keys under which payloads of each family are made.
enum MediaBitsDataType : std::uint8_t { MediaBitsPng = 0, MediaBitsJpeg = 1 };
enum MediaEncoding : std::uint8_t { MediaEncodingWav = 0, MediaEncodingMp3 = 1 };
enum VideoFormat : std::uint8_t { VideoFormatFlv = 0 };
enum MediaSwfDataType : std::uint8_t { MediaSwfEmpty = 0 };

// A payload refused because the format has no field that can hold it.
class MediaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The body of a media item's own stream.
class CMediaDataObject : public CObject {
};

// The payload of one family of library items; it gives a new item the properties that
// come from the payload.
template <class Item>
class CMediaData : public CMediaDataObject {
public:
    virtual void Adopt(Item& item) = 0;
};

// The library item of one media payload, written into "Contents"; the payload itself
// becomes the stream "Media n".
class CMedia : public CMfcObject {
public:
    explicit CMedia(CMediaDataObject* payload) : m_Resource(L"Media", payload) {}
    CMedia(const CMedia&) = delete;
    CMedia& operator=(const CMedia&) = delete;

    // The library item record shared by every kind.
    void Write(CStream& out) const override;

    // 1-based within its kind once the document has numbered its items.
    std::uint16_t GetNumber() const { return m_Number; }

    CLibEntry m_Entry;
    std::string m_Name;
    CResource<CMediaDataObject> m_Resource;
    std::uint16_t m_Number = 0;
};

class CMediaBits : public CMedia {
public:
    enum Flags : std::uint8_t { FlagX = 0x01, FlagY = 0x02, FlagZ = 0x04 };

    using CMedia::CMedia;

    void Write(CStream& out) const override;
    const CMfcClass& GetClass() const override { return m_MfcClass; }

    static const CMfcClass m_MfcClass;

    std::uint32_t m_JpegDataSize = 0;
    std::uint8_t m_Quality = 50;
    std::uint8_t m_Flags = 0;
};

class CMediaSound : public CMedia {
public:
    using CMedia::CMedia;

    void Write(CStream& out) const override;
    const CMfcClass& GetClass() const override { return m_MfcClass; }

    static const CMfcClass m_MfcClass;

    // The export settings, three bytes as stored; only the payload encoding and the
    // stereo bit change, through the payload.
    std::uint8_t GetPayloadEncoding() const { return (m_Settings[2] >> 3) & 3; }
    void SetPayloadEncoding(std::uint8_t encoding);
    bool IsStereo() const { return (m_Settings[2] & 0x80) != 0; }
    void SetStereo(bool stereo);

    std::int32_t m_BitsPerSample = 0;
    std::int32_t m_SampleRate = 0;   // Hz
    std::uint32_t m_SampleCount = 0;
    std::uint32_t m_DataSize = 0;
    std::uint32_t m_BlockCount = 0;  // of the wave print
    // Compression kind 0 and P 1; Q 7 and R 0; S 3, PCM, T, U and stereo clear.
    std::uint8_t m_Settings[3] = {0x10, 0x07, 0x03};
};

class CMediaVideoStream : public CMedia {
public:
    using CMedia::CMedia;

    const CMfcClass& GetClass() const override { return m_MfcClass; }

    static const CMfcClass m_MfcClass;
};

} // namespace Fla
