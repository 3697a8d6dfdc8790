/*
 * Reads, checks, decodes and writes a movie's image records: lossless bitmaps with a zlib body,
 * and JPEG records. A lossless item reads its header and keeps the body compressed in the
 * Unchecked state. The first time its state or pixels are asked for, Settle inflates a separate
 * copy, records a BitmapDataState and reports what is wrong, once. PixelsForReading is the common
 * gate for GetPixelData, ReadPixels and the strict GetRGBA. Decode turns the bytes into rows for a
 * CLosslessPixelSink, and CRGBASink gathers them into one R, G, B, A buffer. The lenient GetRGBA
 * decodes whatever a short or damaged body still holds, and the JPEG3 tag splits its body at a
 * stored offset into JPEG bytes and compressed alpha.
 */
#include "LowCore/media/Bitmaps.h"

#include "LowCore/core/Compression.h"
#include "LowCore/core/Describe.h"
#include "LowCore/core/Limits.h"
#include "LowCore/core/ModelSupport.h"

#include <algorithm>


// Example for format 3 with width 5, height 2, table size 1 (two entries) and no alpha: each row
// rounds to 8 bytes, so 8*2 + 2*3 = 22 bytes.
std::uint64_t CalculateBitMapSize(unsigned char format, unsigned long width, unsigned long height,
                                  unsigned char colorTableSize, bool alpha)
{
    const std::uint64_t w = width;
    const std::uint64_t h = height;
    switch (format) {
    case 3:
        return ((w + 3) & ~std::uint64_t{3}) * h + (std::uint64_t{colorTableSize} + 1) * (alpha ? 4 : 3);
    case 4:
        // Rounding the width to even makes each row a whole number of 32-bit words; width 3
        // becomes 4 pixels, which is 8 bytes a row.
        return ((w + 1) & ~std::uint64_t{1}) * h * 2;
    case 5:
        // Rows of 32-bit pixels are aligned already; padding the width would ask for
        // more bytes than a well-formed body holds.
        return w * h * 4;
    default:
        // Decode refuses any format other than 3, 4 or 5, so this size is only ever compared
        // against, never decoded.
        return w * h;
    }
}

// Produces the reason text for the `why` strings and for Describe; a value outside the enum falls
// through the switch to "unknown".
const char* DescribeBitmapDataState(BitmapDataState state)
{
    switch (state) {
    case BitmapDataState::Usable: return "usable";
    case BitmapDataState::Unchecked: return "not inflated yet";
    case BitmapDataState::NotRead: return "no pixel data";
    case BitmapDataState::TooLarge: return "the bitmap has more pixels than allowed";
    case BitmapDataState::NotInflated: return "the pixel data does not inflate";
    case BitmapDataState::WrongLength: return "the pixel data is shorter than the bitmap needs";
    case BitmapDataState::Damaged:
        return "the pixel data fails its zlib check";
    case BitmapDataState::CheckMissing:
        return "the pixel data lacks its zlib check";
    }
    return "unknown";
}

CBitsLossLessItem::CBitsLossLessItem(CSWFObject* parent, unsigned char style)
    : CSWFItem(parent, style), m_Data(std::make_unique<CZDumpItem>(parent, kAnyStyle))
{
}

std::uint64_t CBitsLossLessItem::GetRequiredSize() const
{
    // The table size counts only for format 3, so a stale value left in the field cannot change
    // the size needed by the other formats.
    return CalculateBitMapSize(m_Format, m_Width, m_Height, m_Format == 3 ? m_ColorTableSize : 0, HasAlpha());
}

bool CBitsLossLessItem::ReadSWF(CSWFStream* s)
{
    m_Format = s->GetU8();
    m_Width = s->GetU16();
    m_Height = s->GetU16();
    m_ColorTableSize = m_Format == 3 ? s->GetU8() : 0;
    // When the header does not read, the body is not read either and the state says so.
    if (!Model::Clean(s)) {
        m_DataState = BitmapDataState::NotRead;
        return false;
    }
    // Both factors are at most 65535, so the product fits easily in 64 bits.
    const bool tooLarge = std::uint64_t{m_Width} * m_Height > Limits::kMaxBitmapPixels;
    // Without a known size the body is not inflated, so an oversized bitmap costs
    // nothing; the bytes are kept for writing back.
    m_Data->m_UncompressedSize = tooLarge ? -1 : static_cast<std::int32_t>(GetRequiredSize());
    // The body is inflated when its pixels are first asked for: most jobs want few
    // bitmaps of a movie, or one at a time.
    m_Data->m_AutoDecompress = false;
    const long rest = s->GetDataRest();
    // A negative remainder reads an empty body.
    m_Data->SetReadingSize(rest > 0 ? static_cast<unsigned long>(rest) : 0);
    const bool ok = m_Data->ReadSWF(s);
    // Turned back on right after the read, so only this one read skips inflation.
    m_Data->m_AutoDecompress = true;
    // TooLarge is final: Settle acts only on Unchecked, so an oversized body is never inflated.
    if (tooLarge) {
        m_DataState = BitmapDataState::TooLarge;
        Report(kBadValue, 0, 4, "BitmapSize");
    } else {
        m_DataState = BitmapDataState::Unchecked;
    }
    // Returns the body's read result even for an oversized bitmap, so its bytes are still kept for
    // writing back.
    return ok;
}

// Copies the compressed bytes into a new stream and inflates that copy, so m_Data stays exactly as
// read. The sink is detached while inflating when `report` is false, and is put back afterwards.
std::unique_ptr<CSWFStream> CBitsLossLessItem::InflateApart(InflateDamage* damage, bool report) const
{
    const CSWFStream& body = *m_Data->m_Data;
    auto inflated = std::make_unique<CSWFStream>();
    inflated->m_Sink = report ? body.m_Sink : nullptr;
    // A copy that fails counts as a body that does not inflate.
    if (!inflated->WriteBuf(body.GetData(), body.GetSize()))
        return nullptr;
    inflated->SetPosition(0);
    if (!DeCompress(inflated.get(), static_cast<long>(inflated->GetSize()),
                    static_cast<unsigned long>(m_Data->m_UncompressedSize), true, nullptr, nullptr, damage))
        return nullptr;
    inflated->m_Sink = body.m_Sink;
    inflated->SetPosition(0);
    return inflated;
}

// Runs at most once per read body, because every branch leaves the state other than Unchecked. The
// order matters: a short body is WrongLength even when it is also damaged.
void CBitsLossLessItem::Settle(std::unique_ptr<CSWFStream>* pixels) const
{
    if (m_DataState != BitmapDataState::Unchecked)
        return;
    InflateDamage damage = InflateDamage::None;
    std::unique_ptr<CSWFStream> inflated = InflateApart(&damage);
    if (!inflated) {
        m_DataState = BitmapDataState::NotInflated;
        Report(kBadCompressed, 0, 3);
    } else if (inflated->GetSize() < GetRequiredSize()) {
        m_DataState = BitmapDataState::WrongLength;
        Report(kBadValue, 0, 4, "BitmapData");
    } else if (damage != InflateDamage::None && damage != InflateDamage::CheckMissing) {
        // Every byte is there, but which of them are wrong nobody can tell.
        m_DataState = BitmapDataState::Damaged;
        Report(kBadCompressed, 0, 3);
    } else {
        // Without its check a body that inflates whole is as a player draws it: used,
        // and said to be unchecked.
        m_DataState = damage == InflateDamage::None ? BitmapDataState::Usable : BitmapDataState::CheckMissing;
        // A missing check is reported at a lower level than real damage, and the pixels are still
        // kept.
        if (damage != InflateDamage::None)
            Report(kBadCompressed, 0, 2, "%s", kCheckMissingReport);
        if (pixels)
            *pixels = std::move(inflated);
        return;
    }
    // The body is not inflated again.
    m_Data->m_UncompressedSize = -1;
}

BitmapDataState CBitsLossLessItem::GetDataState() const
{
    // May inflate the body once; the pixels it yields are dropped here.
    Settle(nullptr);
    return m_DataState;
}

bool CBitsLossLessItem::WriteSWF(CSWFStream* s)
{
    // Table size is written only for format 3, as ReadSWF reads it.
    bool ok = s->WriteU8(m_Format) && s->WriteU16(m_Width) && s->WriteU16(m_Height);
    if (m_Format == 3)
        ok = s->WriteU8(m_ColorTableSize) && ok;
    return m_Data->WriteSWF(s) && ok;
}

void CBitsLossLessItem::SetData(const CZDumpItem* data)
{
    // Installing the item's own body onto itself would be pointless, so it and null are ignored.
    if (data == nullptr || data == m_Data.get())
        return;
    Model::InstallCopy(m_Data, data, m_Parent, kAnyStyle);
    // New bytes: whether they fit the header is checked when the pixels are asked for.
    m_DataState = BitmapDataState::Usable;
}

const CSWFStream* CBitsLossLessItem::GetPixelData(std::string* why)
{
    std::unique_ptr<CSWFStream> apart;
    const CSWFStream* data = PixelsForReading(apart, why);
    // When the item already holds the pixels uncompressed (nothing apart), that stream is returned
    // as is.
    if (data == nullptr || !apart)
        return data;
    // The caller keeps the pointer: the pixels move into the item.
    m_Data->SetCompressed(false);
    return m_Data->m_Compressed ? nullptr : m_Data->m_Data.get();
}

const CSWFStream* CBitsLossLessItem::PixelsForReading(std::unique_ptr<CSWFStream>& apart, std::string* why)
{
    auto refuse = [why](BitmapDataState state) -> const CSWFStream* {
        if (why)
            *why = DescribeBitmapDataState(state);
        return nullptr;
    };
    // Settle hands over the pixels only on the first check of a read body that proves usable.
    Settle(&apart);
    if (apart)
        return apart.get();
    if (m_DataState != BitmapDataState::Usable && m_DataState != BitmapDataState::CheckMissing)
        return refuse(m_DataState);
    // The cap is checked again because bodies installed by SetData become Usable without passing
    // ReadSWF's check.
    if (std::uint64_t{m_Width} * m_Height > Limits::kMaxBitmapPixels)
        return refuse(BitmapDataState::TooLarge);
    if (m_Data->m_Compressed) {
        // When the expected size has been cleared, it is taken from the header again before
        // inflating.
        if (m_Data->m_UncompressedSize < 0)
            m_Data->m_UncompressedSize = static_cast<std::int32_t>(GetRequiredSize());
        // Reporting is switched off for a CheckMissing body, whose missing check Settle already
        // reported.
        apart = InflateApart(nullptr, m_DataState == BitmapDataState::Usable);
        if (!apart)
            return refuse(BitmapDataState::NotInflated);
    }
    const CSWFStream* data = apart ? apart.get() : m_Data->m_Data.get();
    // This length check is the only one applied to bodies installed by SetData.
    if (data->GetSize() < GetRequiredSize())
        return refuse(BitmapDataState::WrongLength);
    return data;
}

bool CBitsLossLessItem::ReadPixels(CLosslessPixelSink& sink, std::string& why)
{
    std::unique_ptr<CSWFStream> apart;
    // `apart` goes out of scope when this returns, so the inflated pixels are released once
    // decoded.
    const CSWFStream* data = PixelsForReading(apart, &why);
    return data != nullptr && Decode(data->GetData(), sink, why);
}

// Precondition: `p` holds at least GetRequiredSize() bytes, so reading the table and rows stays in
// bounds. Colour indexes are not checked against the table here.
bool CBitsLossLessItem::Decode(const std::uint8_t* p, CLosslessPixelSink& sink, std::string& why) const
{
    if (m_Format != 3 && m_Format != 4 && m_Format != 5) {
        why = "unknown bitmap format";
        return false;
    }
    if (!sink.Begin(m_Width, m_Height, why))
        return false;
    const std::size_t w = m_Width;
    const bool alpha = HasAlpha();
    if (m_Format == 3) {
        // The table holds R, G, B (and A) entries; the rows are padded to 32 bits.
        const std::size_t entries = std::size_t{m_ColorTableSize} + 1;
        const std::size_t entrySize = alpha ? 4 : 3;
        // The table is always widened to four bytes an entry, so the sink gets R, G, B, A whether
        // or not the bitmap has alpha.
        std::vector<std::uint8_t> table(entries * 4);
        for (std::size_t i = 0; i < entries; ++i) {
            const std::uint8_t* e = p + i * entrySize;
            table[i * 4] = e[0];
            table[i * 4 + 1] = e[1];
            table[i * 4 + 2] = e[2];
            table[i * 4 + 3] = alpha ? e[3] : 255;
        }
        sink.Palette(table.data(), entries);
        const std::uint8_t* rows = p + entries * entrySize;
        const std::size_t stride = (w + 3) & ~std::size_t{3};
        // Index rows are passed straight from the buffer, with no copy.
        for (std::uint32_t y = 0; y < m_Height; ++y)
            sink.Row(y, rows + y * stride);
        return true;
    }
    // One row buffer is reused for every row, so a sink must copy a row before the next one
    // arrives.
    std::vector<std::uint8_t> row(w * 4);
    // Widens 5 bits to 8: 31 gives 248|7 = 255 and 16 gives 128|4 = 132.
    auto widen = [](unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); };
    // 15-bit rows are padded to 32 bits; 32-bit pixels are A (or unused), R, G, B.
    const std::size_t stride = m_Format == 4 ? (w * 2 + 3) & ~std::size_t{3} : w * 4;
    for (std::uint32_t y = 0; y < m_Height; ++y) {
        const std::uint8_t* in = p + y * stride;
        std::uint8_t* out = row.data();
        for (std::size_t x = 0; x < w; ++x, out += 4) {
            if (m_Format == 4) {
                // The first byte is the high byte; bits 10–14 are red, 5–9 green and 0–4 blue, and
                // the top bit is ignored.
                const unsigned v = (unsigned{in[x * 2]} << 8) | in[x * 2 + 1];
                out[0] = widen((v >> 10) & 31);
                out[1] = widen((v >> 5) & 31);
                out[2] = widen(v & 31);
                out[3] = 255;
            } else {
                const std::uint8_t* px = in + x * 4;
                // Moves the stored A, R, G, B order to R, G, B, A.
                out[0] = px[1];
                out[1] = px[2];
                out[2] = px[3];
                out[3] = alpha ? px[0] : 255;
            }
        }
        sink.Row(y, row.data());
    }
    return true;
}

namespace {

// Gathers the pixels as R, G, B, A, colour-mapped ones through their table.
class CRGBASink : public CLosslessPixelSink {
public:
    // With `repairs` an index past the table takes entry 0 and is counted.
    explicit CRGBASink(std::vector<std::uint8_t>& rgba, BitmapRepairs* repairs = nullptr)
        : m_RGBA(rgba), m_Repairs(repairs)
    {
    }

    bool Begin(std::uint32_t width, std::uint32_t height, std::string&) override
    {
        m_Width = width;
        // The buffer is zero-filled when it grows from empty, which is how both GetRGBA overloads
        // call it; this sink never refuses.
        m_RGBA.resize(std::size_t{width} * height * 4);
        return true;
    }
    void Palette(const std::uint8_t* rgba, std::size_t entries) override { m_Table.assign(rgba, rgba + entries * 4); }
    void Row(std::uint32_t y, const std::uint8_t* pixels) override
    {
        std::uint8_t* out = m_RGBA.data() + std::size_t{y} * m_Width * 4;
        // Without a table the rows are already R, G, B, A and are copied whole.
        if (m_Table.empty()) {
            std::copy_n(pixels, std::size_t{m_Width} * 4, out);
            return;
        }
        for (std::size_t x = 0; x < m_Width; ++x, out += 4) {
            std::size_t index = pixels[x];
            // With 3 entries the table holds 12 bytes, so index 3 gives 12 >= 12 and is out of
            // range.
            if (index * 4 >= m_Table.size()) {
                if (!m_Repairs) {
                    // In strict mode the pixel is left as it is and only the flag is set; GetRGBA
                    // then throws the picture away.
                    m_PastTable = true;
                    continue;
                }
                ++m_Repairs->badIndexes;
                index = 0;
            }
            std::copy_n(m_Table.data() + index * 4, 4, out);
        }
    }
    bool PastTable() const { return m_PastTable; }

private:
    std::vector<std::uint8_t>& m_RGBA;
    BitmapRepairs* m_Repairs;
    std::vector<std::uint8_t> m_Table;
    std::uint32_t m_Width = 0;
    bool m_PastTable = false;
};

} // namespace

bool CBitsLossLessItem::GetRGBA(std::vector<std::uint8_t>& rgba, std::string& why)
{
    rgba.clear();
    CRGBASink sink(rgba);
    // A single out-of-range index fails the whole call, and the buffer is cleared so no partial
    // picture is left behind.
    if (!ReadPixels(sink, why) || sink.PastTable()) {
        if (sink.PastTable())
            why = "a colour index lies past the colour table";
        rgba.clear();
        return false;
    }
    return true;
}

bool CBitsLossLessItem::GetRGBA(std::vector<std::uint8_t>& rgba, std::string& why, BitmapRepairs& repairs)
{
    rgba.clear();
    repairs = BitmapRepairs();
    // The cap is checked first because the fallback path below inflates without going through
    // PixelsForReading.
    if (std::uint64_t{m_Width} * m_Height > Limits::kMaxBitmapPixels) {
        why = DescribeBitmapDataState(BitmapDataState::TooLarge);
        return false;
    }
    CRGBASink sink(rgba, &repairs);
    std::unique_ptr<CSWFStream> apart;
    // No `why` is passed here: a refusal is not final, because the fallback below writes its own
    // reason.
    if (const CSWFStream* data = PixelsForReading(apart, nullptr)) {
        repairs.checkMissing = m_DataState == BitmapDataState::CheckMissing;
        return Decode(data->GetData(), sink, why);
    }
    repairs.damaged = m_DataState == BitmapDataState::Damaged;
    // A body refused as short or damaged is kept compressed: what it inflates to, as
    // far as it goes, is read here without changing the item.
    const std::uint64_t required = GetRequiredSize();
    const CSWFStream* body = m_Data->m_Data.get();
    std::vector<std::uint8_t> bytes;
    // An uncompressed body that PixelsForReading refused can only be too short; it is cut to the
    // size needed.
    if (!m_Data->m_Compressed) {
        bytes.assign(body->GetData(), body->GetData() + std::min<std::uint64_t>(body->GetSize(), required));
    } else {
        InflateBuffer inflated;
        my_uncompress(inflated, body->GetData(), body->GetSize(), required, required);
        bytes.assign(inflated.data, inflated.data + std::min<std::uint64_t>(inflated.size, required));
    }
    // Only a body that yields no bytes at all fails here.
    if (bytes.empty()) {
        why = DescribeBitmapDataState(BitmapDataState::NotInflated);
        return false;
    }
    const std::uint64_t present = bytes.size();
    // Decoded over zeros first; the pixels whose bytes were not there then become
    // transparent black, which no zero byte means in every format.
    bytes.resize(required, 0);
    if (!Decode(bytes.data(), sink, why)) {
        rgba.clear();
        return false;
    }
    const std::size_t w = m_Width;
    // Pixel bytes start after the colour table, and only in format 3.
    const std::uint64_t start = m_Format == 3 ? (std::uint64_t{m_ColorTableSize} + 1) * (HasAlpha() ? 4 : 3) : 0;
    const std::uint64_t bytesPerPixel = m_Format == 3 ? 1 : m_Format == 4 ? 2 : 4;
    // The same row padding as Decode; a 32-bit row is already a multiple of 4.
    const std::uint64_t stride = (w * bytesPerPixel + 3) & ~std::uint64_t{3};
    for (std::uint32_t y = 0; y < m_Height; ++y) {
        for (std::size_t x = 0; x < w; ++x) {
            // A colour-mapped pixel past the end lies past its table's end too.
            if (start + y * stride + (x + 1) * bytesPerPixel <= present)
                continue;
            // This overwrites what was decoded from the zero padding, which would otherwise show a
            // colour (in format 3, entry 0 of the table).
            std::fill_n(rgba.data() + (std::size_t{y} * w + x) * 4, 4, std::uint8_t{0});
            ++repairs.missingPixels;
        }
    }
    return true;
}

void CBitsLossLessItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        c->m_Format = m_Format;
        c->m_Width = m_Width;
        c->m_Height = m_Height;
        c->m_ColorTableSize = m_Format == 3 ? m_ColorTableSize : 0;
        c->SetData(m_Data.get());
        // The state must be copied after SetData, which sets Usable; otherwise an Unchecked or
        // Damaged source would become a Usable copy.
        c->m_DataState = m_DataState;
    }
}

void CBitsLossLessItem::Describe(CObjectDescriber& d) const
{
    d.Field("format", static_cast<std::int64_t>(m_Format));
    d.Field("width", static_cast<std::int64_t>(m_Width));
    d.Field("height", static_cast<std::int64_t>(m_Height));
    if (m_Format == 3)
        d.Field("color table size", static_cast<std::int64_t>(m_ColorTableSize));
    // GetDataState may inflate the body once, which is why it is called before m_DataState is read
    // on the next line.
    if (GetDataState() != BitmapDataState::Usable)
        d.Text("data state", DescribeBitmapDataState(m_DataState));
    // Only a usable, still-compressed body is described inflated; a copy is decompressed, so the
    // item itself stays compressed.
    if (m_DataState != BitmapDataState::Usable || !m_Data->m_Compressed) {
        d.Child("data", m_Data.get());
        return;
    }
    // Described with its pixels, as the body reads once they are asked for.
    auto inflated = m_Data->Copy<CZDumpItem>(m_Parent, kAnyStyle);
    inflated->SetCompressed(false);
    d.Child("data", inflated.get());
}

CDefineBitsTag::CDefineBitsTag(CSWFObject* parent, unsigned char style)
    : TFieldTag(parent, style), m_JPEGData(std::make_unique<CJPEGDataItem>(parent, kAnyStyle))
{
}

void CDefineBitsTag::SetJPEGData(const CJPEGDataItem* data)
{
    Model::InstallCopy(m_JPEGData, data, m_Parent, kAnyStyle);
}

CJPEGTablesTag::CJPEGTablesTag(CSWFObject* parent, unsigned char style)
    : TFieldTag(parent, style), m_JPEGData(std::make_unique<CJPEGDataItem>(parent, kAnyStyle))
{
}

void CJPEGTablesTag::SetJPEGData(const CJPEGDataItem* data)
{
    Model::InstallCopy(m_JPEGData, data, m_Parent, kAnyStyle);
}

CDefineBitsJPEG2Tag::CDefineBitsJPEG2Tag(CSWFObject* parent, unsigned char style)
    : TFieldTag(parent, style), m_JPEGData(std::make_unique<CJPEGDataWithTableItem>(parent, kAnyStyle))
{
}

void CDefineBitsJPEG2Tag::SetJPEGData(const CJPEGDataWithTableItem* data)
{
    Model::InstallCopy(m_JPEGData, data, m_Parent, kAnyStyle);
}

CDefineBitsJPEG3Tag::CDefineBitsJPEG3Tag(CSWFObject* parent, unsigned char style)
    : CTag(parent, style),
      m_JPEGData(std::make_unique<CJPEGDataWithTableItem>(parent, style)),
      m_BitMapAlphaData(std::make_unique<CZDumpItem>(parent, style))
{
}

bool CDefineBitsJPEG3Tag::ReadSWF(CSWFStream* s)
{
    std::uint32_t alphaOffset = 0;
    // The layout is character id, a 32-bit length of the JPEG bytes, those bytes, and then the
    // alpha body up to the end of the record.
    if (!s->ReadU16(&m_CharacterID) || !s->ReadU32(&alphaOffset))
        return false;
    const unsigned long start = s->GetPosition();
    // An offset past the body would leave the JPEG cut short and the alpha empty:
    // refuse it, so the body is kept as it came.
    if (std::uint64_t{alphaOffset} > static_cast<std::uint64_t>(s->GetDataRest())) {
        s->SetPosition(start + std::uint64_t{alphaOffset});
        return false;
    }
    m_JPEGData->SetReadingSize(alphaOffset);
    if (!m_JPEGData->ReadSWF(s))
        return false;
    // Repositions exactly at the offset, whatever the JPEG item consumed.
    s->SetPosition(start + alphaOffset);
    m_BitMapAlphaData->m_AutoDecompress = false;
    return Model::ReadRest(m_BitMapAlphaData.get(), s);
}

bool CDefineBitsJPEG3Tag::WriteSWF(CSWFStream* s)
{
    // The JPEG bytes are written to a scratch stream first, because their length must be written
    // before them.
    CSWFStream jpeg;
    // Shares the output's sink, so reports from writing the JPEG go to the same place.
    jpeg.m_Sink = s->m_Sink;
    if (!s->WriteU16(m_CharacterID) || !m_JPEGData->WriteSWF(&jpeg))
        return false;
    // The length has to fit the 32-bit offset field.
    if (jpeg.GetSize() > 0xFFFFFFFFu) {
        Report(kItemWriteFailed, 0, 4, "%s", "JPEG data too long for its offset field");
        return false;
    }
    jpeg.SetPosition(0);
    if (!s->WriteU32(static_cast<std::uint32_t>(jpeg.GetSize())) || !s->WriteStream(&jpeg, jpeg.GetSize()))
        return false;
    return m_BitMapAlphaData->WriteSWF(s);
}

void CDefineBitsJPEG3Tag::SetJPEGData(const CJPEGDataWithTableItem* data)
{
    // Unlike the DefineBits and JPEG2 tags, which use kAnyStyle, JPEG3 gives its parts its own
    // item style.
    Model::InstallCopy(m_JPEGData, data, m_Parent, m_ItemStyle);
}

void CDefineBitsJPEG3Tag::SetBitMapAlphaData(const CZDumpItem* data)
{
    Model::InstallCopy(m_BitMapAlphaData, data, m_Parent, m_ItemStyle);
}

void CDefineBitsJPEG3Tag::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CTag>(this, parent, style, out)) {
        c->m_CharacterID = m_CharacterID;
        c->SetJPEGData(m_JPEGData.get());
        c->SetBitMapAlphaData(m_BitMapAlphaData.get());
    }
}

void CDefineBitsJPEG3Tag::Describe(CObjectDescriber& d) const
{
    CTag::Describe(d);
    d.Field("character id", static_cast<std::int64_t>(m_CharacterID));
    d.Child("jpeg data", m_JPEGData.get());
    d.Child("alpha data", m_BitMapAlphaData.get());
}

CBitsLossLessTag::CBitsLossLessTag(CSWFObject* parent, unsigned char style)
    : TFieldTag(parent, style), m_BitsLossLess(std::make_unique<CBitsLossLessItem>(parent, style))
{
}

void CBitsLossLessTag::SetBitsLossLess(const CBitsLossLessItem* item)
{
    Model::InstallCopy(m_BitsLossLess, item, m_Parent, m_ItemStyle);
}
