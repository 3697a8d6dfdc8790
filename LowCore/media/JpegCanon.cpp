/*
 * Rewrites an embedded image's bytes into one JPEG stream that opens with a single SOI and closes
 * with a single EOI. Fetch appends an item's stream bytes, optionally after those of a tables
 * item. Canonize passes PNG and GIF data back unchanged; otherwise it hands the bytes to
 * CExJpegCanonize. Segmentize splits them into marker-led segments that point into the canoniser's
 * own buffer, and Store lays those segments out. Segmentize must run before Store, because Store
 * sizes its output from the running total that Add keeps.
 */
#include "LowCore/media/JpegCanon.h"

#include "LowCore/media/Bitmaps.h"

#include <cstring>

namespace {

// A view of one segment inside the canoniser's buffer, so it is valid only while that buffer is
// neither resized nor destroyed.
struct CExJpegSegment {
    const std::uint8_t* start;
    std::size_t length;     // marker included
    std::uint8_t marker;
};

// Only the listed second bytes count as markers, so FF 00 stuffing and FF FF fill inside scan data
// are never taken for markers.
bool IsMarker(std::uint8_t first, std::uint8_t second)
{
    if (first != 0xFF)
        return false;
    switch (second) {
    case 0x01: case 0xC0: case 0xC1: case 0xC2: case 0xC4: case 0xC8: case 0xC9: case 0xCA: case 0xCC:
    case 0xD8: case 0xD9: case 0xDA: case 0xDB: case 0xDC: case 0xDD: case 0xFE:
        return true;
    default:
        return (second >= 0xD0 && second <= 0xD7) || (second >= 0xE0 && second <= 0xEF);
    }
}

// TEM and the restart markers stand alone: their segment is the two marker bytes, with no length
// field.
bool HasNoLength(std::uint8_t marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// Entropy-coded data follows these markers up to the next marker.
bool StartsScanData(std::uint8_t marker)
{
    return marker == 0xDA || (marker >= 0xD0 && marker <= 0xD7);
}

// Segments are references into the canoniser's own copy of the input, which is
// copied once and assembled once into its exact final size.
class CExJpegCanonize {
public:
    CExJpegCanonize(std::vector<std::uint8_t> bytes, EngineProfile profile)
        : m_Bytes(std::move(bytes)), m_App0First(profile == EngineProfile::Main)
    {
    }

    void Segmentize()
    {
        const std::uint8_t* p = m_Bytes.data();
        const std::size_t n = m_Bytes.size();
        std::size_t pos = 0;
        // Runs while at least two bytes remain, so a last lone byte is never emitted. Bytes that
        // do not start a marker are skipped one at a time.
        while (n - pos > 1) {
            if (!IsMarker(p[pos], p[pos + 1])) {
                ++pos;
                continue;
            }
            const std::uint8_t marker = p[pos + 1];
            // Every SOI and EOI in the input is dropped, because Store writes the only pair.
            if (marker == 0xD8 || marker == 0xD9) {
                pos += 2;
                continue;
            }
            std::size_t declared = 2;
            if (!HasNoLength(marker)) {
                if (n - pos < 4)
                    break;
                // The big-endian length counts itself but not the marker, hence the +2: FF DB 00
                // 43 gives 67 + 2 = 69 bytes. A length field cut off by the end, or one that
                // overruns the data, ends segmentation and drops the rest.
                declared = ((std::size_t{p[pos + 2]} << 8) | p[pos + 3]) + 2;
                if (declared > n - pos)
                    break;
            }
            std::size_t length = declared;
            std::size_t k = pos + declared;
            // The segment then stretches to the next recognised marker, so the scan data after SOS
            // or RSTn, and any bytes after a declared length, stay with it.
            while (k + 1 < n && !IsMarker(p[k], p[k + 1]))
                ++k;
            // When no marker comes before the end, any other segment keeps only its declared
            // length, and the remainder is then skipped byte by byte.
            if (k + 1 < n)
                length = k - pos;
            else if (StartsScanData(marker))
                // Scan data that runs to the end without an EOI is kept, not dropped.
                length = n - pos;
            Add({p + pos, length, marker});
            pos += length;
        }
    }

    std::vector<unsigned char> Store() const
    {
        // m_OutputSize is exactly 4 plus every added length, so at never passes out.size().
        std::vector<unsigned char> out(m_OutputSize);
        std::size_t at = 0;
        out[at++] = 0xFF;
        out[at++] = 0xD8;
        // Each APP0 went to the front as it was met, so the later ones come first.
        for (auto it = m_App0.rbegin(); it != m_App0.rend(); ++it)
            at = Put(out, at, *it);
        for (const auto& s : m_Others)
            at = Put(out, at, s);
        out[at++] = 0xFF;
        out[at++] = 0xD9;
        return out;
    }

private:
    void Add(const CExJpegSegment& s)
    {
        (s.marker == 0xE0 && m_App0First ? m_App0 : m_Others).push_back(s);
        m_OutputSize += s.length;
    }

    static std::size_t Put(std::vector<unsigned char>& out, std::size_t at, const CExJpegSegment& s)
    {
        std::memcpy(out.data() + at, s.start, s.length);
        return at + s.length;
    }

    std::vector<std::uint8_t> m_Bytes;
    std::vector<CExJpegSegment> m_App0;
    std::vector<CExJpegSegment> m_Others;
    std::size_t m_OutputSize = 4;   // SOI and EOI
    bool m_App0First;
};

// Copies the item's bytes and leaves its stream at its end.
void Fetch(CJPEGDataItem* item, std::vector<std::uint8_t>& out)
{
    // A null item adds nothing and leaves out as it was.
    if (item == nullptr)
        return;
    CSWFStream* s = item->GetData();
    if (s->GetSize() > 0)
        out.insert(out.end(), s->GetData(), s->GetData() + s->GetSize());
    s->SetPosition(s->GetSize());
}

std::vector<unsigned char> Canonize(std::vector<std::uint8_t> bytes, EngineProfile profile)
{
    // GetEmbeddedImageFormat answers Jpeg for anything that is not PNG or GIF. That includes empty
    // input, which comes back as FF D8 FF D9.
    if (GetEmbeddedImageFormat(bytes.data(), bytes.size()) != EmbeddedImageFormat::Jpeg)
        return bytes;
    // Some movies open their data with EOI SOI.
    if (bytes.size() >= 4 && bytes[1] == 0xD9 && bytes[3] == 0xD8) {
        bytes[1] = 0xD8;
        bytes[3] = 0xD9;
    }
    CExJpegCanonize canon(std::move(bytes), profile);
    canon.Segmentize();
    return canon.Store();
}

} // namespace

EmbeddedImageFormat GetEmbeddedImageFormat(const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= sizeof png && std::memcmp(data, png, sizeof png) == 0)
        return EmbeddedImageFormat::Png;
    if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        return EmbeddedImageFormat::Gif;
    return EmbeddedImageFormat::Jpeg;
}

EmbeddedImageFormat GetEmbeddedImageFormat(CJPEGDataItem* item)
{
    // item must not be null here; unlike Fetch, this overload does not check for it.
    const CSWFStream* s = item->GetData();
    return GetEmbeddedImageFormat(s->GetData(), s->GetSize());
}

std::vector<unsigned char> CanonizeJpeg(CJPEGDataItem* item, EngineProfile profile)
{
    std::vector<std::uint8_t> bytes;
    Fetch(item, bytes);
    return Canonize(std::move(bytes), profile);
}

std::vector<unsigned char> CanonizeJpeg(CJPEGDataItem* tables, CJPEGDataItem* image, EngineProfile profile)
{
    std::vector<std::uint8_t> bytes;
    Fetch(tables, bytes);
    const std::size_t tablesSize = bytes.size();
    Fetch(image, bytes);
    // When the image part is PNG or GIF, the tables bytes are removed again, so Canonize sees the
    // image alone and returns it unchanged. A null tables item adds nothing and leaves tablesSize
    // at 0.
    if (GetEmbeddedImageFormat(bytes.data() + tablesSize, bytes.size() - tablesSize) != EmbeddedImageFormat::Jpeg)
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<long>(tablesSize));
    return Canonize(std::move(bytes), profile);
}
