#include "vexa/extractor/video.h"

#include "vexa/extractor/details/output.h"
#include "vexa/extractor/details/write.h"
#include "vexa/progress/progress.h"
#include "vexa/tree/swf.h"
#include "vexa/tree/timeline.h"
#include "vexa/tree/video.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/media/Video.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/Counted.h"

#include "media/recoder/RecoderModule.h"
#include "media/recoder/RetortUrl.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace vexa::extractor {

namespace {

std::span<const std::uint8_t> data_of(const CVideoFrameTag* tag)
{
    if (!tag || !tag->m_VideoData || !tag->m_VideoData->m_Data)
        return {};
    const CSWFStream& data = *tag->m_VideoData->m_Data;
    return {data.GetData(), static_cast<std::size_t>(data.GetSize())};
}

// The codec of the stream, with the crop of VP6 streams.
Media::FlvCodec codec_of(tree::video& video)
{
    const auto* define = dyn_cast<const CDefineVideoStreamTag>(video.get_tag());
    if (!define)
        return {};
    std::vector<std::span<const std::uint8_t>> frames;
    for (const auto& [where, tag] : video.get_frames())
        frames.push_back(data_of(tag));
    return Media::FlvCodecOf(define->m_CodecID, define->m_Width, define->m_Height, frames);
}

double frame_rate_of(const tree::video& video)
{
    return Media::FlvFrameRate(video.get_swf().get_header().m_FrameRate.ToDouble());
}

// A file of the system's temporary folder, made exclusively, that is removed when this
// object goes, or when the program has to end at once.
class temporary_flv {
public:
    temporary_flv()
    {
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
        m_file = TemporaryFile::Create({ec ? std::filesystem::path("/tmp") : folder, "quenby-video.flv"}, &m_failure);
    }

    std::string path() const { return m_file ? m_file->Path() : std::string(); }

    // False, with the system's reason in `why`, when the file was not made or not written.
    bool write(const std::vector<std::uint8_t>& bytes, std::string& why)
    {
        if (m_file && std::fwrite(bytes.data(), 1, bytes.size(), m_file->File()) == bytes.size() &&
            std::fflush(m_file->File()) == 0)
            return true;
        const std::string reason = m_file ? std::strerror(errno) : m_failure.reason;
        why = "the temporary FLV file cannot be written" + (reason.empty() ? std::string() : ": " + reason);
        return false;
    }

private:
    FileFailure m_failure;
    std::unique_ptr<TemporaryFile> m_file;
};

} // namespace

bool extract_flv(tree::video& video, std::vector<std::uint8_t>& out, std::string& why)
{
    const auto& frames = video.get_frames();
    // A stream whose frames the movie never shows (one that a script fills from a
    // file, say) has no picture to write.
    if (frames.empty()) {
        why = "the video has no frames";
        return false;
    }
    out.assign(std::begin(Media::kFlvVideoHeader), std::end(Media::kFlvVideoHeader));
    const Media::FlvCodec codec = codec_of(video);
    const double rate = frame_rate_of(video);
    const tree::frame* previous = nullptr;
    std::uint64_t distance = 0;
    for (const auto& [where, tag] : frames) {
        if (previous) {
            const bool same = &where->get_timeline() == &previous->get_timeline()
                              && where->get_number() >= previous->get_number();
            distance += same ? where->get_number() - previous->get_number() : 1;
        }
        previous = where;
        if (!Media::WriteFlvVideoTag(out, codec, data_of(tag), Media::FlvTimestamp(rate, distance))) {
            why = "a frame is larger than an FLV tag holds";
            return false;
        }
    }
    return true;
}

bool extract_flv(tree::video& video, progress::progress& parent, const OutputPath& file, std::string& why)
{
    progress::progress task(parent, 2);
    std::vector<std::uint8_t> bytes;
    if (!extract_flv(video, bytes, why))
        return false;
    task.step();
    return details::write_bytes(bytes, file, &why);
}

namespace {

// The recoder's lines as the job's log takes them: each once, with how often it came.
std::vector<std::string> summarise(const RecoderReport& report)
{
    std::vector<std::string> out;
    for (const RecoderReport::Line& line : report.lines) {
        std::string text = line.text;
        // The warning ends the sentence itself.
        while (!text.empty() && (text.back() == '.' || text.back() == ' '))
            text.pop_back();
        out.push_back(line.count == 1 ? text : text + " (" + std::to_string(line.count) + " times)");
    }
    if (report.otherLines > 0)
        out.push_back("and " + Str::Counted(report.otherLines, "other line", "other lines"));
    return out;
}

} // namespace

bool extract_video(tree::video& video, progress::progress& parent, const OutputPath& file, const char* format,
                   std::string& why, std::vector<std::string>* notes)
{
    progress::progress task(parent, 3);
    std::vector<std::uint8_t> bytes;
    if (!extract_flv(video, bytes, why))
        return false;
    task.step();
    temporary_flv flv;
    if (!flv.write(bytes, why))
        return false;
    task.step();
    // The recoder writes by path: one through the folder held open, so that it writes
    // where the other writers would, links or not.
    FileFailure failure;
    const auto folder = HeldFolder::Open({file.folder, file.relative.parent_path()}, &failure);
    if (!folder) {
        why = failure.reason;
        return false;
    }
    const std::string input = FileUrlFromPath(flv.path());
    const std::string output = FileUrlFromPath(folder->PathOf(file.relative.filename().string()));
    if (output.empty()) {
        why = "the video cannot be recoded";
        return false;
    }
    RecoderReport report;
    const bool recoded = RecodeFlvWithModule(input.c_str(), output.c_str(), format, why, report);
    if (notes)
        *notes = summarise(report);
    // Every later file would fail alike.
    if (!recoded && (report.systemError == ENOSPC || report.systemError == EDQUOT))
        throw details::disk_full("\"" + file.Full().string() + "\": " + std::strerror(report.systemError));
    return recoded;
}

} // namespace vexa::extractor
