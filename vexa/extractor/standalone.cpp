#include "vexa/extractor/standalone.h"

#include "vexa/extractor/details/output.h"
#include "vexa/extractor/details/swf/builder.h"
#include "vexa/extractor/details/swf/collector.h"
#include "vexa/extractor/details/swf/header_generator.h"
#include "vexa/extractor/details/swf/store.h"
#include "vexa/extractor/details/write.h"
#include "vexa/extractor/documents.h"
#include "vexa/extractor/image.h"
#include "vexa/progress/progress.h"
#include "vexa/tree/swf.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/display/ControlTags.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/media/Bitmaps.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/Interface.h"
#include "as/entry/ASPipeline.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string_view>

namespace vexa::extractor {

namespace {

// The making of a one-resource document talks to no one, as a CNullInterface, but
// keeps the first error it reports as the reason of a failure, what it says of each
// damaged bitmap and of each script it wrote as the error comment, and stops where the
// job's own interface would stop for a cancel. A
// file of the document's own that could not be written (a class file, the project) is
// that reason: a document without it is not the resource. The making writes through
// the folder held open: the paths it names are put as the user named the folder.
class quiet_conversion : public CNullInterface {
public:
    quiet_conversion(CInterface& job, std::string held, std::string named)
        : m_job(job), m_held(std::move(held)), m_named(std::move(named))
    {}

    const std::string& get_error() const { return m_error; }
    // What the making said of a full disk, as a sentence of its own; empty when the disk
    // did not fill up.
    const std::string& get_disk_full() const { return m_disk_full; }
    // What the making said of each damaged bitmap, in its words.
    const std::vector<damaged_bitmap>& get_bitmaps() const { return m_bitmaps; }
    // For each script the document holds as the error comment, the bound that refused
    // it, when one did, and that it was not decoded.
    const std::vector<std::string>& get_not_decoded() const { return m_not_decoded.Lines(); }

    void SendMessage(const char*, ...) override { m_job.StopIfCancelled(); }
    void SendWarning(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        heard(format, args, false);
        va_end(args);
        m_job.StopIfCancelled();
    }
    int SendError(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        heard(format, args, true);
        va_end(args);
        m_job.StopIfCancelled();
        // Once a file of the document failed, nothing the making wrote of it stays; on a
        // full disk the job stops too.
        return m_file_failed ? 0 : 1;
    }
    void SendCriticalError(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        heard(format, args, true);
        va_end(args);
        m_job.StopIfCancelled();
    }
    void StopIfCancelled() override { m_job.StopIfCancelled(); }

private:
    void heard(const char* format, va_list args, bool reason)
    {
        // Every writer opens a full disk's line, and the line of a file or folder it could
        // not make, with these words.
        const std::string_view line(format);
        if (!reason)
            m_not_decoded.Heard(format);
        const bool full = m_disk_full.empty() && line.starts_with(QUENBY_DISK_FULL_OPENING);
        const bool failed = line.starts_with(QUENBY_CANNOT_CREATE_OPENING);
        m_file_failed = m_file_failed || full || failed;
        const bool kept = (reason || failed) && m_error.empty();
        const bool bitmap = !reason && line.starts_with(QUENBY_BITMAP_OPENING);
        if (!full && !kept && !bitmap)
            return;
        // A path as deep as the movie's classes makes a line of any length.
        va_list measured;
        va_copy(measured, args);
        const int length = std::vsnprintf(nullptr, 0, format, measured);
        va_end(measured);
        if (length < 0)
            return;
        std::string said(static_cast<std::size_t>(length), '\0');
        std::vsnprintf(said.data(), said.size() + 1, format, args);
        for (std::size_t at = said.find(m_held); at != std::string::npos; at = said.find(m_held, at + m_named.size()))
            said.replace(at, m_held.size(), m_named);
        if (full)
            m_disk_full = said;
        if (kept) {
            m_error = said;
            // The reason goes into a sentence of its own.
            if (!m_error.empty() && m_error.back() == '.')
                m_error.pop_back();
        }
        if (bitmap)
            keep_bitmap(said);
    }

    // The making names a bitmap "Bitmap #N: what." or "Bitmap #N is what."; the
    // document's line names it itself and says "what" or "it is what".
    void keep_bitmap(std::string_view said)
    {
        said.remove_prefix(std::string_view(QUENBY_BITMAP_OPENING).size());
        std::uint16_t id = 0;
        const auto [end, error] = std::from_chars(said.data(), said.data() + said.size(), id);
        if (error != std::errc())
            return;
        said.remove_prefix(static_cast<std::size_t>(end - said.data()));
        if (said.ends_with('.'))
            said.remove_suffix(1);
        m_bitmaps.push_back({id, said.starts_with(": ") ? std::string(said.substr(2)) : "it" + std::string(said)});
    }

    CInterface& m_job;
    std::string m_held;
    std::string m_named;
    std::string m_error;
    std::string m_disk_full;
    bool m_file_failed = false;
    std::vector<damaged_bitmap> m_bitmaps;
    AS::NotDecodedLines m_not_decoded;
};

// A movie marked ActionScript 3 shows what its PlaceObject tags place only through
// its code, and no writer here copies a DoABC tag: the copy loses the mark, so that a
// player shows the resource.
bool store_attributes(const CTag& attributes, details::swf::movie_out& out)
{
    constexpr std::uint32_t actionscript3 = 0x4;
    // The mark's bit in the first byte of a body kept as it was read.
    constexpr char actionscript3_bit = 0x08;
    SWFObjectPtr made;
    attributes.MakeCopy(nullptr, 255, made);
    auto* copy = dyn_cast<CTag>(made.get());
    if (!copy)
        return false;
    if (const std::string* body = copy->GetOriginalBody()) {
        std::string unmarked = *body;
        if (!unmarked.empty())
            unmarked[0] = static_cast<char>(unmarked[0] & ~actionscript3_bit);
        copy->KeepOriginalBody(unmarked.data(), unmarked.size());
    }
    // The document is made from the fields, the file from the body when one is kept:
    // both lose the mark.
    if (auto* typed = dyn_cast<CFileAttributesTag>(copy))
        typed->m_Reserved2 &= ~actionscript3;
    return out.store(*copy);
}

// Makes the resource's movie past its header into `out`: the movie's own opening
// tags, the definitions the resource needs and the frames that show it, up to its
// End tag, which is the maker's to close; `frames` is what the movie counts.
bool build_movie(tree::resource& node, progress::progress& task, const CRectItem& stage, details::swf::movie_out& out,
                 std::uint16_t& frames, std::string& why, std::string* left_out)
{
    tree::swf& tree = node.get_swf();
    bool ok = true;
    // A movie's attributes open it; the resource's movie keeps them, but for the
    // ActionScript 3 mark.
    if (const CTag* attributes = tree.get_file_attributes())
        ok = store_attributes(*attributes, out) && ok;
    if (CTag* background = tree.get_background())
        ok = out.store(*background) && ok;
    if (CTag* tables = tree.get_jpeg_tables())
        ok = out.store(*tables) && ok;
    if (!ok) {
        why = "the movie's header cannot be written";
        return false;
    }
    task.step();

    details::swf::collector collect(out, tree);
    collect.write(node);
    if (!collect.get_failure().empty()) {
        why = collect.get_failure();
        return false;
    }
    if (left_out)
        *left_out = collect.get_left_out();
    task.step();

    details::swf::builder build(out, tree, stage);
    build.build(node);
    if (!build.get_failure().empty()) {
        why = build.get_failure();
        return false;
    }
    CShowFrameTag last(nullptr, 255);
    last.m_TagCode = SwfTag::ShowFrame;
    const std::uint64_t count = std::uint64_t{build.get_frames()} + 1;
    if (count > 0xFFFF) {
        why = "it takes more frames than a movie can count";
        return false;
    }
    if (!out.store(last)) {
        why = "the movie's last frame cannot be written";
        return false;
    }
    frames = static_cast<std::uint16_t>(count);
    return true;
}

} // namespace

bool extract_swf(tree::resource& node, progress::progress& parent, CSWFStream& out, bool fit_stage, std::string& why,
                 std::string* left_out)
{
    progress::progress task(parent, 4);

    details::swf::header_generator header(node.get_swf().get_header());
    header.fit(node, fit_stage);
    bool ok = header.get_header().WriteSWF(&out);
    // The count is known once the frames are written.
    const unsigned long count_at = out.GetPosition();
    ok = out.WriteU16(0) && ok;
    if (!ok) {
        why = "the movie's header cannot be written";
        return false;
    }
    details::swf::stream_out tags(out);
    std::uint16_t frames = 0;
    if (!build_movie(node, task, *header.get_header().m_FrameRect, tags, frames, why, left_out))
        return false;
    CEndTag end(nullptr, 255);
    if (!details::swf::store_tag(end, out)) {
        why = "the movie's last frame cannot be written";
        return false;
    }
    out.SetPosition(count_at);
    out.SetBit(8);
    out.WriteU16(frames);
    task.step();

    if (!header.get_header().MakeCompleteSWF(&out)) {
        why = "the movie cannot be compressed";
        return false;
    }
    return true;
}

bool extract_swf(tree::resource& node, progress::progress& parent, const OutputPath& file, bool fit_stage,
                 std::string& why, std::string* left_out)
{
    CSWFStream movie;
    if (!extract_swf(node, parent, movie, fit_stage, why, left_out))
        return false;
    const bool written = details::write_bytes(
        std::vector<std::uint8_t>(movie.GetData(), movie.GetData() + movie.GetSize()), file, &why);
    return written;
}

bool extract_fla(tree::resource& node, const document_maker& documents, const OutputPath& file, CInterface& job,
                 std::string& why, std::string* left_out, std::vector<damaged_bitmap>* damaged,
                 std::vector<std::string>* not_decoded)
{
    if (!documents.make) {
        why = "this program makes no documents";
        return false;
    }
    // The maker takes the movie as it was built: nothing is written to be read back.
    CSWF document(nullptr, 255, true);
    {
        progress::null_handler_t quiet;
        progress::progress root(quiet);
        progress::progress task(root, 4);
        details::swf::header_generator header(node.get_swf().get_header());
        header.fit(node, true);
        document.SetHeader(&header.get_header());
        details::swf::model_out tags(document);
        std::uint16_t frames = 0;
        if (!build_movie(node, task, *header.get_header().m_FrameRect, tags, frames, why, left_out))
            return false;
        document.m_Tags->m_FrameCount = frames;
    }
    // Documents are written by path: one through the folder held open, so that the
    // document goes where the other writers would write, links or not.
    FileFailure failure;
    const auto folder = HeldFolder::Open({file.folder, file.relative.parent_path()}, &failure);
    if (!folder) {
        why = failure.reason;
        return false;
    }
    const std::string name = file.relative.filename().string();
    std::string dir = folder->PathOf("");
    quiet_conversion conversion(job, dir, (file.folder / file.relative.parent_path()).string() + "/");
    dir.pop_back();   // the maker puts its own "/" before the name
    const bool made = documents.make(document, dir, name, conversion);
    // Every later file would fail alike.
    if (!conversion.get_disk_full().empty())
        throw details::output_error(conversion.get_disk_full());
    if (made) {
        // The making has read every bitmap's pixels, and so settled how its body is.
        for (int i = 0; damaged && document.m_Tags && i < document.m_Tags->GetSize(); ++i)
            if (const auto* bitmap = dyn_cast<const CBitsLossLessTag>(document.m_Tags->GetItem(i));
                bitmap && bitmap->m_BitsLossLess)
                if (std::string note = document_note(*bitmap->m_BitsLossLess); !note.empty())
                    damaged->push_back({bitmap->m_CharacterID, std::move(note)});
        // The rest of a bitmap's damage in the making's own words; a body that ends early,
        // or whose check fails or is missing, is said above as the picture's extraction
        // says it.
        for (const damaged_bitmap& said : conversion.get_bitmaps())
            if (damaged && !said.note.starts_with("its data "))
                damaged->push_back(said);
        if (not_decoded)
            *not_decoded = conversion.get_not_decoded();
        return true;
    }
    why = conversion.get_error().empty() ? "the movie cannot be converted" : conversion.get_error();
    return false;
}

} // namespace vexa::extractor
