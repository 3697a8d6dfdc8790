#include "flaer/migrators/ImageMigrator.h"

#include "flaer/context/Conversion.h"
#include "flaer/log/Reason.h"
#include "flaer/migrators/BitmapCanonize.h"
#include "flaer/model/RavuRizaSwf.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/media/Bitmaps.h"
#include "LowCore/media/JpegCanon.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/Counted.h"
#include "LowCoreBase/base/Interface.h"

#include "fla/document/Fla.h"
#include "fla/media/JpegMediaBitsData.h"
#include "fla/media/PngMediaBitsData.h"

#include "platform/imaging/Error.h"
#include "platform/imaging/Jpeg.h"
#include "platform/imaging/Png.h"

namespace Tavro {

namespace {

// The payload of one bitmap tag, or null with the reason in `notes`.
class CBitmapDistiller {
public:
    CBitmapDistiller(CConversion& conversion, BitmapNotes& notes) : m_Conversion(conversion), m_Notes(notes) {}

    Fla::CMediaData<Fla::CMediaBits>* Distill(CTag* tag)
    {
        if (auto* bits = dyn_cast<CDefineBitsTag>(tag))
            return DistillJpegData(bits);
        if (auto* jpeg2 = dyn_cast<CDefineBitsJPEG2Tag>(tag))
            return DistillJpeg(jpeg2->m_JPEGData.get());
        if (auto* jpeg3 = dyn_cast<CDefineBitsJPEG3Tag>(tag))
            return DistillJpegWithAlpha(jpeg3);
        if (auto* lossless = dyn_cast<CDefineBitsLossLessTag>(tag))
            return Encode(CreateBitmap(lossless->m_BitsLossLess.get(), m_Notes));
        if (auto* lossless2 = dyn_cast<CDefineBitsLossLess2Tag>(tag))
            return Encode(CreateBitmapWithAlpha(lossless2->m_BitsLossLess.get(), m_Notes));
        m_Notes.why = "the tag holds no bitmap";
        return nullptr;
    }

private:
    // The JPEG form of the build the conversion behaves as (where APP0 segments go).
    EngineProfile Profile() const { return m_Conversion.GetTuning().profile; }

    // A DefineBits image holds only its scan; the movie's JPEGTables hold the tables
    // (without them the image's own bytes are all there is).
    Fla::CMediaData<Fla::CMediaBits>* DistillJpegData(CDefineBitsTag* tag)
    {
        auto* tables = dyn_cast<CJPEGTablesTag>(m_Conversion.GetModel()->m_JpegTables);
        return Jpeg(CanonizeJpeg(tables ? tables->m_JPEGData.get() : nullptr, tag->m_JPEGData.get(), Profile()));
    }

    // From version 8 on the data may be a PNG or GIF file instead of a JPEG.
    Fla::CMediaData<Fla::CMediaBits>* DistillJpeg(CJPEGDataItem* data)
    {
        if (!data) {
            m_Notes.why = "the tag holds no picture";
            return nullptr;
        }
        switch (GetEmbeddedImageFormat(data)) {
        case EmbeddedImageFormat::Png: return Png(data);
        case EmbeddedImageFormat::Gif: m_Notes.why = "a GIF picture has no form in a document"; return nullptr;
        default: return Jpeg(CanonizeJpeg(data, Profile()));
        }
    }

    // With alpha data the picture becomes a bitmap with alpha; without any it is a
    // plain JPEG, which the player shows opaque.
    Fla::CMediaData<Fla::CMediaBits>* DistillJpegWithAlpha(CDefineBitsJPEG3Tag* tag)
    {
        CJPEGDataItem* data = tag->m_JPEGData.get();
        if (!data || GetEmbeddedImageFormat(data) != EmbeddedImageFormat::Jpeg)
            return DistillJpeg(data);
        auto bitmap = CreateBitmapWithAlpha(tag, m_Notes, Profile());
        if (bitmap && m_Notes.alphaless) {
            m_Notes = BitmapNotes();
            return DistillJpeg(data);
        }
        return Encode(std::move(bitmap));
    }

    Fla::CMediaData<Fla::CMediaBits>* Jpeg(const std::vector<unsigned char>& jpeg)
    {
        try {
            imaging::JpegDecoder decoder;
            decoder.Open(jpeg.data(), jpeg.size());
        } catch (const imaging::Error& e) {
            // Kept as it is: the document stores JPEG bytes without reading them.
            m_Notes.why = std::string("its JPEG data does not read (") + e.what() + ")";
        }
        auto* payload = m_Conversion.GetDocument()->m_Bits.Fabricate<Fla::CJpegMediaBitsData>();
        if (payload)
            payload->CopyFromMemory(jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        return payload;
    }

    Fla::CMediaData<Fla::CMediaBits>* Png(CJPEGDataItem* data)
    {
        const CSWFStream* bytes = data->GetData();
        try {
            return Encode(imaging::DecodePng(bytes->GetData(), bytes->GetSize(), true),
                          Fla::CPngMediaBitsData::Colours::Straight);
        } catch (const imaging::Error& e) {
            m_Notes.why = std::string("its PNG picture does not decode (") + e.what() + ")";
            return nullptr;
        }
    }

    // The movie's lossless bitmaps and JPEGs with alpha hold their colours multiplied by
    // the alpha, as the payload does; a PNG picture holds them straight.
    Fla::CMediaData<Fla::CMediaBits>* Encode(std::unique_ptr<imaging::Bitmap> bitmap,
                                             Fla::CPngMediaBitsData::Colours colours =
                                                 Fla::CPngMediaBitsData::Colours::Premultiplied)
    {
        if (!bitmap)
            return nullptr;
        auto* payload = m_Conversion.GetDocument()->m_Bits.Fabricate<Fla::CPngMediaBitsData>();
        try {
            if (payload && payload->EncodeImage(*bitmap, colours))
                return payload;
            m_Notes.why = "its pixels do not compress";
        } catch (const Fla::MediaError& e) {
            m_Notes.why = e.what();
        }
        return nullptr;
    }

    CConversion& m_Conversion;
    BitmapNotes& m_Notes;
};

// The bytes of a bitmap now in the document, when the movie was read for this
// conversion alone (the tables DefineBits shares with other bitmaps stay).
void LetGoOfBytes(CTag* tag)
{
    const CSWF* movie = dyn_cast<CSWF>(tag->GetParent());
    if (movie == nullptr || !movie->m_OneUse)
        return;
    if (auto* bits = dyn_cast<CDefineBitsTag>(tag))
        bits->m_JPEGData->SetEmpty();
    else if (auto* jpeg2 = dyn_cast<CDefineBitsJPEG2Tag>(tag))
        jpeg2->m_JPEGData->SetEmpty();
    else if (auto* jpeg3 = dyn_cast<CDefineBitsJPEG3Tag>(tag)) {
        jpeg3->m_JPEGData->SetEmpty();
        jpeg3->m_BitMapAlphaData->SetEmpty();
        jpeg3->m_BitMapAlphaData->m_Original.reset();
    } else if (auto* lossless = dyn_cast<CBitsLossLessTag>(tag))
        lossless->m_BitsLossLess->m_Data->SetEmpty();
}

void Report(CInterface& messages, unsigned long id, const BitmapNotes& notes, bool made)
{
    if (!made) {
        messages.SendWarning(QUENBY_BITMAP_OPENING "%lu is left out: %s.", id, Reason(notes.why).c_str());
        return;
    }
    if (!notes.why.empty())
        messages.SendWarning(QUENBY_BITMAP_OPENING "%lu is kept as it is stored: %s.", id, Reason(notes.why).c_str());
    const BitmapRepairs& repairs = notes.repairs;
    if (repairs.missingPixels > 0)
        messages.SendWarning(QUENBY_BITMAP_OPENING "%lu: its data ends early; %s transparent black.", id,
                             Str::Counted(repairs.missingPixels, "pixel is", "pixels are").c_str());
    if (repairs.damaged)
        messages.SendWarning(QUENBY_BITMAP_OPENING
                             "%lu: its data fails its zlib check; its pixels are kept as they inflate, and some "
                             "may be wrong.",
                             id);
    if (repairs.checkMissing)
        messages.SendWarning(QUENBY_BITMAP_OPENING
                             "%lu: its data lacks its zlib check; its pixels are kept as they inflate, unchecked.",
                             id);
    if (repairs.badIndexes > 0)
        messages.SendWarning(QUENBY_BITMAP_OPENING "%lu: %s past its colour table and %s the first colour.", id,
                             Str::Counted(repairs.badIndexes, "pixel names a colour", "pixels name a colour").c_str(),
                             Str::Agreeing(repairs.badIndexes, "takes", "take"));
    if (notes.missingAlpha > 0)
        messages.SendWarning(QUENBY_BITMAP_OPENING "%lu: its alpha data ends early; %s transparent.", id,
                             Str::Counted(notes.missingAlpha, "pixel is", "pixels are").c_str());
}

} // namespace

Fla::CMediaBits* CImageMigrator::Migrate(unsigned long id)
{
    CConversion& conversion = *m_Conversion;
    RavuRiza::CLibItem* item = conversion.GetModel() ? conversion.GetModel()->m_Library->FindByID(id) : nullptr;
    if (!item || item->GetType() != RavuRiza::kImageItem || !item->GetTag() || id > 0xFFFF)
        return nullptr;
    const auto key = static_cast<std::uint16_t>(id);
    if (conversion.m_BitmapPool.Contains(key))
        return conversion.m_BitmapPool.Find(key);
    BitmapNotes notes;
    Fla::CMediaData<Fla::CMediaBits>* payload = CBitmapDistiller(conversion, notes).Distill(item->GetTag());
    // Each bitmap is distilled once: the pool answers for it from here on.
    LetGoOfBytes(item->GetTag());
    Fla::CMediaBits* media = payload ? conversion.GetDocument()->m_Bits.Adopt(payload) : nullptr;
    Report(*conversion.GetInterface(), id, notes, media != nullptr);
    if (media) {
        media->m_Name = "Image " + std::to_string(id);
        const CImageTuning& options = conversion.GetTuning().image;
        if (options.createFolderForImageInLib)
            if (Fla::CFolder* home = conversion.m_FolderPool.Hire({options.GetLibFolder()}))
                media->m_Entry.m_Parent = &home->m_Entry;
    }
    conversion.m_BitmapPool.Add(key, media);
    return media;
}

} // namespace Tavro
