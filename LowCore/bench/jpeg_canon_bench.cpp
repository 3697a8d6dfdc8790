// Canonising the JPEG images of the corpus and of a movie of 640x480 JPEG frames made
// by an independent encoder. Reports MB/s of JPEG data, set beside a
// plain copy of the same bytes (the canoniser copies its input once and assembles its
// output in one allocation, so it should stay within a small factor of the copy).
#include "LowCore/media/Bitmaps.h"
#include "LowCore/media/JpegCanon.h"
#include "testing/helpers/BenchmarkMain.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace testing_support;

namespace {

struct JpegImages {
    std::vector<std::unique_ptr<CJPEGDataWithTableItem>> items;
    std::uint64_t bytes = 0;

    JpegImages()
    {
        TempDir dir;
        auto movies = CorpusMovies();
        const auto made = dir / "frames.swf";
        if (RunCommand({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=s=640x480:r=12:d=2", "-c:v", "mjpeg",
                        made.string()})
                .status == 0)
            movies.push_back(made);
        for (const auto& path : movies) {
            ReadMovie read(ReadBytes(path));
            if (!read.ok)
                continue;
            for (int i = 0; i < read.swf->m_Tags->GetSize(); ++i) {
                CTag* tag = read.swf->m_Tags->GetTag(i);
                CJPEGDataItem* data = nullptr;
                if (tag->GetClassID() == ID_CDefineBitsJPEG2Tag)
                    data = static_cast<CDefineBitsJPEG2Tag*>(tag)->m_JPEGData.get();
                else if (tag->GetClassID() == ID_CDefineBitsJPEG3Tag)
                    data = static_cast<CDefineBitsJPEG3Tag*>(tag)->m_JPEGData.get();
                if (data == nullptr)
                    continue;
                auto item = std::make_unique<CJPEGDataWithTableItem>(nullptr, kAnyStyle);
                item->SetData(data->GetData());
                bytes += item->m_Data->GetSize();
                items.push_back(std::move(item));
            }
        }
    }
};

const JpegImages& Images()
{
    static const JpegImages images;
    return images;
}

void Canonize(benchmark::State& state)
{
    const JpegImages& images = Images();
    for (auto _ : state)
        for (const auto& item : images.items)
            benchmark::DoNotOptimize(CanonizeJpeg(item.get()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * images.bytes));
}

void PlainCopy(benchmark::State& state)
{
    const JpegImages& images = Images();
    for (auto _ : state)
        for (const auto& item : images.items) {
            std::vector<unsigned char> copy(item->m_Data->GetSize());
            std::memcpy(copy.data(), item->m_Data->GetData(), copy.size());
            benchmark::DoNotOptimize(copy);
        }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * images.bytes));
}

} // namespace

BENCHMARK(Canonize);
BENCHMARK(PlainCopy);
int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
