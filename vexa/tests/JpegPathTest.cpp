#include "media/codecs/JpegHelpers.h"

#include "LowCore/media/Bitmaps.h"
#include "LowCore/media/JpegCanon.h"
#include "testing/helpers/RasterImage.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

using namespace testing_support;

// The one way from a JPEG bitmap of a movie to its pixels (the object model's canonical
// stream, then the media decoder), over the corpus movies: our pixels equal what djpeg
// reads from the same canonical stream, for DefineBits with the movie's tables and for
// DefineBitsJPEG2 and 3.
TEST(JpegPath, CorpusBitmapsDecodeAsDjpegReadsThem)
{
    if (!RequireTool("djpeg", "libjpeg-turbo-progs"))
        return;
    int decoded = 0;
    for (const auto& path : CorpusMovies()) {
        ReadMovie movie(ReadBytes(path));
        if (!movie.ok)
            continue;
        CJPEGDataItem* tables = nullptr;
        for (int i = 0; i < movie.swf->m_Tags->GetSize(); ++i) {
            CTag* tag = movie.swf->m_Tags->GetTag(i);
            CJPEGDataItem* image = nullptr;
            switch (tag->GetClassID()) {
            case ID_CJPEGTablesTag:
                tables = static_cast<CJPEGTablesTag*>(tag)->m_JPEGData.get();
                continue;
            case ID_CDefineBitsTag:
                image = static_cast<CDefineBitsTag*>(tag)->m_JPEGData.get();
                break;
            case ID_CDefineBitsJPEG2Tag:
                image = static_cast<CDefineBitsJPEG2Tag*>(tag)->m_JPEGData.get();
                break;
            case ID_CDefineBitsJPEG3Tag:
                image = static_cast<CDefineBitsJPEG3Tag*>(tag)->m_JPEGData.get();
                break;
            default:
                continue;
            }
            if (GetEmbeddedImageFormat(image) != EmbeddedImageFormat::Jpeg)
                continue;
            SCOPED_TRACE(path.string() + " tag " + std::to_string(i));
            const bool withTables = tag->GetClassID() == ID_CDefineBitsTag;
            const Bytes canonical = withTables ? CanonizeJpeg(tables, image) : CanonizeJpeg(image);
            imaging::Exif exif;
            const auto bitmap = GetJpeg(canonical, exif);
            ASSERT_NE(bitmap, nullptr);
            EXPECT_EQ(Mismatches(*bitmap, Djpeg(canonical)), 0u);
            ++decoded;
        }
    }
    EXPECT_GE(decoded, 3);
    std::printf("%d corpus JPEG bitmaps decoded\n", decoded);
}
