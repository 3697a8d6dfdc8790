#include "vexa/extractor/extract_all.h"

#include "LowCoreBase/base/AtomicFile.h"

#include "vexa/extractor/details/output.h"
#include "vexa/extractor/details/write.h"
#include "vexa/extractor/image.h"
#include "vexa/extractor/script.h"
#include "vexa/extractor/sound.h"
#include "vexa/extractor/standalone.h"
#include "vexa/extractor/text.h"
#include "vexa/extractor/video.h"
#include "vexa/progress/progress.h"
#include "vexa/tree/as/action.h"
#include "vexa/tree/button.h"
#include "vexa/tree/font.h"
#include "vexa/tree/image.h"
#include "vexa/tree/namer.h"
#include "vexa/tree/shape.h"
#include "vexa/tree/sound.h"
#include "vexa/tree/sprite.h"
#include "vexa/tree/swf.h"
#include "vexa/tree/text.h"
#include "vexa/tree/timeline.h"
#include "vexa/tree/video.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/display/Sprites.h"
#include "LowCore/media/Sounds.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/Counted.h"
#include "LowCoreBase/base/Interface.h"
#include "LowCoreBase/base/StopException.h"

#include <algorithm>

namespace vexa::extractor {

namespace {

// Hands the overall position to the job's interface as a percentage, once per change.
class interfaced_handler : public progress::handler {
public:
    explicit interfaced_handler(CInterface& interface) : m_interface(interface) {}

    // A failed job stops where it got to: the step its unwinding work counts must
    // not show as done.
    void mute() { m_muted = true; }

    void set_progress(unsigned long position) override
    {
        if (m_muted)
            return;
        const int percent = static_cast<int>((std::min<unsigned long>(position, 65536) * 100) >> 16);
        if (percent == m_last)
            return;
        m_last = percent;
        m_interface.SetPercentDone(static_cast<char>(percent));
    }

private:
    CInterface& m_interface;
    int m_last = -1;
    bool m_muted = false;
};

// The overall position of a part of the job that spans [from, to] of the whole bar.
class share_handler : public progress::handler {
public:
    share_handler(progress::handler& whole, unsigned long from, unsigned long to)
        : m_whole(whole), m_from(from), m_to(to)
    {
    }

    void set_progress(unsigned long position) override
    {
        const std::uint64_t within = std::min<unsigned long>(position, 65536);
        m_whole.set_progress(m_from + static_cast<unsigned long>((m_to - m_from) * within / 65536));
    }

private:
    progress::handler& m_whole;
    unsigned long m_from, m_to;
};

// Where the bar stands while the movie is read and its objects are gathered: a long
// movie takes seconds here before the first object is written. Reading moves the bar
// with its place in the (inflated) movie, gathering with the timeline tags walked.
constexpr unsigned long read_share = 65536 * 15 / 100;
constexpr unsigned long gather_share = 65536 * 20 / 100;

// Stops the reading and the gathering once the job is cancelled, as its base does,
// and tells how far they got.
class preparing_sink : public CStoppableSink {
public:
    preparing_sink(CInterface& job, progress::handler& whole, const CSWFStream& stream)
        : CStoppableSink(job), m_reading(whole, 0, read_share), m_gathering(whole, read_share, gather_share),
          m_stream(&stream)
    {
    }

    // The tags the gathering walks, one tick each: the movie's and every sprite's.
    void start_gathering(const CSWF& document)
    {
        m_stream = nullptr;
        m_ticks = 0;
        m_walk = 0;
        const CTagsItem* tags = document.m_Tags.get();
        for (int i = 0; tags && i < tags->GetSize(); ++i) {
            ++m_walk;
            if (const auto* sprite = dyn_cast<const CDefineSpriteTag>(tags->GetTag(i)); sprite && sprite->m_Tags)
                m_walk += static_cast<std::uint64_t>(sprite->m_Tags->GetSize());
        }
    }
    // Reports after this come from the writing of the objects.
    void stop_reporting() { m_walk = 0; }

protected:
    void OnItem() override
    {
        CStoppableSink::OnItem();
        // Every item would be too often for the job's interface.
        if ((++m_ticks & 1023) != 0)
            return;
        if (m_stream && m_stream->GetSize() > 0)
            m_reading.set_progress(
                static_cast<unsigned long>(std::uint64_t{m_stream->GetPosition()} * 65536 / m_stream->GetSize()));
        else if (m_walk > 0)
            m_gathering.set_progress(static_cast<unsigned long>(std::min(m_ticks, m_walk) * 65536 / m_walk));
    }

private:
    share_handler m_reading, m_gathering;
    const CSWFStream* m_stream;
    std::uint64_t m_ticks = 0;
    std::uint64_t m_walk = 0;
};

// The kinds of objects as a message names them.
const char* group_label(tree::resource_kind kind)
{
    static const char* const labels[tree::resource_kind_count] = {
        "Images", "Shapes", "Morphs", "Fonts", "Texts", "Sounds", "Videos", "Buttons", "Sprites", "Frames", "Scripts",
    };
    return labels[tree::index_of(kind)];
}

// Whether a kind the job extracts reads what cutting the timelines makes: frames,
// sprites (and the buttons that may place them), streaming sounds, video frames and
// frame scripts. Images, shapes, morphs, fonts and texts never do, and a long movie
// extracted for those alone keeps no frame.
tree::swf::timelines timelines_for(const format_codes& formats)
{
    using tree::resource_kind;
    for (const resource_kind kind : {resource_kind::sounds, resource_kind::video, resource_kind::buttons,
                                     resource_kind::sprites, resource_kind::frames, resource_kind::scripts})
        if (formats[tree::index_of(kind)] != skip)
            return tree::swf::timelines::cut;
    return tree::swf::timelines::skip;
}

} // namespace

const char* missing_format(tree::resource_kind kind, format code)
{
    const format_table& formats = formats_of(kind);
    return formats.writing(code) != nullptr ? nullptr : formats.unknown;
}

void add_pool_content(const tree::pool_base& pool, std::vector<tree::resource*>& out)
{
    out.insert(out.end(), pool.begin(), pool.end());
}

void add_group_resources(tree::swf& tree, tree::resource_kind kind, std::vector<tree::resource*>& out)
{
    add_pool_content(tree::get_pool(tree, kind), out);
    if (kind == tree::resource_kind::sounds)
        add_pool_content(tree::get_pool(tree, kind, true), out);
}

void send_extracting(CInterface& interface, const std::string& relative)
{
    interface.SendMessage("Extracting %s...", relative.c_str());
}

extractor::extractor(const format_codes& formats, const document_maker& documents, CInterface& interface)
    : m_formats(formats), m_documents(documents), m_interface(interface)
{
}

extractor::~extractor() = default;

void extractor::extract(const std::filesystem::path& folder, const std::vector<tree::resource*>& list,
                        progress::progress& root)
{
    m_task = std::make_unique<progress::progress>(root, static_cast<std::uint32_t>(list.size()));
    if (list.empty())
        return;
    m_output = std::make_unique<details::output>(folder);
    m_folder_made.fill(false);
    m_scripts = std::make_unique<as_extractor>(list.front()->get_swf().get_actions(), *m_output,
                                               m_formats[tree::index_of(tree::resource_kind::scripts)], m_interface);
    for (tree::resource* node : list) {
        try {
            node->accept_visitor(*this);
        } catch (const details::folder_error& refused) {
            // The group's folder: the resource is one of those not written.
            refused.report(m_interface);
            ++m_failures;
            ++m_write_failures;
            m_task->step();
        }
    }
    m_scripts->write_classes(list.front()->get_swf());
}

void extractor::enter_group(tree::resource_kind kind)
{
    if (m_group && *m_group != kind)
        m_output->forget_names_below(tree::group_namer().get_name(*m_group));
    m_group = kind;
}

OutputPath extractor::common(tree::resource_kind kind, tree::resource& node)
{
    enter_group(kind);
    const std::string group = tree::group_namer().get_name(kind);
    if (!m_folder_made[tree::index_of(kind)]) {
        m_output->make_folder(group);
        m_folder_made[tree::index_of(kind)] = true;
    }
    m_current = group + "/" + m_output->unique_stem(group, tree::namer().get_name(node));
    send_extracting(m_interface, m_current);
    return m_output->full(m_current);
}

void extractor::report(bool written, const std::string& why)
{
    if (written) {
        ++m_written;
        m_output->note_written(m_current);
        return;
    }
    ++m_failures;
    if (details::is_write_failure(why))
        ++m_write_failures;
    m_interface.SendWarning("%s was not written: %s.", m_current.c_str(), why.c_str());
}

void extractor::refuse(const std::string& why)
{
    m_task->step();
    report(false, why);
}

std::size_t extractor::get_written() const { return m_written + (m_scripts ? m_scripts->get_written() : 0); }

void extractor::remove_empty_folders() const
{
    if (m_output)
        m_output->remove_empty_folders();
}

const format_row& extractor::chosen(tree::resource_kind kind) const
{
    return *formats_of(kind).writing(m_formats[tree::index_of(kind)]);
}

void extractor::on_default(tree::resource& node, tree::resource_kind kind)
{
    on_default(node, chosen(kind), common(kind, node));
}

void extractor::on_default(tree::resource& node, const format_row& row, const OutputPath& path,
                           std::optional<std::uint32_t> own_bitmap)
{
    std::string why, left_out;
    bool written = false;
    std::vector<damaged_bitmap> damaged;
    std::vector<std::string> not_decoded;
    if (row.writes == writer::movie) {
        written = extract_swf(node, *m_task, path + row.extension, true, why, &left_out);
    } else {
        // The step is the resource's whether the conversion ends well, badly or in an
        // exception.
        struct step_after {
            progress::progress& task;
            ~step_after() { task.step(); }
        } step{*m_task};
        written =
            extract_fla(node, m_documents, path + row.extension, m_interface, why, &left_out, &damaged, &not_decoded);
    }
    report(written, why);
    if (written && !left_out.empty())
        m_interface.SendWarning("%s: %s.", m_current.c_str(), left_out.c_str());
    // A document holds a damaged bitmap as the conversion repairs it, or leaves it out,
    // and says so as the conversion does; a movie keeps the bytes as they came.
    for (const damaged_bitmap& bitmap : damaged) {
        if (own_bitmap == bitmap.id)
            m_interface.SendWarning("%s: %s.", m_current.c_str(), bitmap.note.c_str());
        else
            m_interface.SendWarning("%s holds bitmap #%u: %s.", m_current.c_str(), unsigned{bitmap.id},
                                    bitmap.note.c_str());
    }
    for (const std::string& line : not_decoded)
        m_interface.SendWarning("%s: %s", m_current.c_str(), line.c_str());
}

void extractor::visit(tree::image& node)
{
    const OutputPath path = common(tree::resource_kind::images, node);
    const format_row& row = chosen(tree::resource_kind::images);
    if (row.writes != writer::picture)
        return on_default(node, row, path, node.get_id());
    std::string why, note;
    const bool written = extract_image(node, *m_task, path, why, &note);
    report(written, why);
    if (written && !note.empty())
        m_interface.SendWarning("%s: %s.", m_current.c_str(), note.c_str());
}

void extractor::visit(tree::font& node)
{
    on_default(node, tree::resource_kind::fonts);
    // A device font leaves its drawing to the player's fonts: its movie shows nothing.
    if (node.get_glyphs_count() == 0)
        m_interface.SendWarning("%s: the font has no glyphs to show.", m_current.c_str());
}

void extractor::visit(tree::shape& node) { on_default(node, tree::resource_kind::shapes); }

void extractor::visit(tree::morph& node) { on_default(node, tree::resource_kind::morphs); }

void extractor::visit(tree::button& node) { on_default(node, tree::resource_kind::buttons); }

void extractor::visit(tree::sprite& node)
{
    // The sprite and its frames are one resource of the list, however many of its
    // files fail; one that wrote some of its files is only partly lost.
    const std::size_t failed = m_failures, refused = m_write_failures, written = m_written;
    on_sprite(node);
    if (m_failures == failed)
        return;
    const bool wrote_some = m_written != written;
    m_failures = failed + 1;
    m_write_failures = refused + (!wrote_some && m_write_failures != refused ? 1 : 0);
    if (wrote_some)
        ++m_partly_written;
}

void extractor::on_sprite(tree::sprite& node)
{
    const OutputPath path = common(tree::resource_kind::sprites, node);
    // The sprite's frames go into a folder of the sprite's name beside its file.
    const std::string folder = m_current;
    on_default(node, chosen(tree::resource_kind::sprites), path);
    const auto& list = node.get_frames();
    if (m_formats[tree::index_of(tree::resource_kind::frames)] == skip || list.empty())
        return;
    const format_row& frames = chosen(tree::resource_kind::frames);
    try {
        m_output->make_folder(folder);
    } catch (const details::folder_error& refused) {
        // The frames are the sprite's as much as its file: without them it is not
        // written whole, and the folder is the system's refusal.
        refused.report(m_interface);
        ++m_failures;
        ++m_write_failures;
        return;
    }
    m_task->set_total(m_task->get_total() + static_cast<std::uint32_t>(list.size()));
    m_task->notify_impl(m_task->get_position(), m_task->get_total());
    for (const auto& f : list) {
        m_current = folder + "/" + m_output->unique_stem(folder, tree::namer().get_name(*f));
        send_extracting(m_interface, m_current);
        on_default(*f, frames, m_output->full(m_current));
    }
}

// The frames group lists the main movie's frames; a sprite writes its own.
void extractor::visit(tree::frame& node) { on_default(node, tree::resource_kind::frames); }

void extractor::visit(tree::text& node)
{
    const OutputPath path = common(tree::resource_kind::texts, node);
    const format_row& row = chosen(tree::resource_kind::texts);
    if (row.writes != writer::text)
        return on_default(node, row, path);
    std::string why;
    const bool written = extract_text(node, *m_task, path + row.extension, format_as<text_format>(row.code), why);
    report(written, why);
}

void extractor::visit(tree::video& node)
{
    const OutputPath path = common(tree::resource_kind::video, node);
    const format_row& row = chosen(tree::resource_kind::video);
    // A stream whose frames the movie never shows (one a script fills from a file, say)
    // has no picture for any format.
    if (node.get_frames().empty())
        return refuse("the video has no frames");
    if (row.writes != writer::recoded && row.writes != writer::flv)
        return on_default(node, row, path);
    const double rate = node.get_swf().get_header().m_FrameRate.ToDouble();
    if (!(rate > 0) && !node.get_frames().empty())
        m_interface.SendWarning("%s: the movie's frame rate is 0; the video is timed at %g frames per second.",
                                m_current.c_str(), default_frame_rate);
    std::string why;
    std::vector<std::string> notes;
    const bool written = row.writes == writer::recoded
                             ? extract_video(node, *m_task, path + row.extension, row.muxer, why, &notes)
                             : extract_flv(node, *m_task, path + row.extension, why);
    for (const std::string& note : notes)
        m_interface.SendWarning("%s: the recoder reports: %s.", m_current.c_str(), note.c_str());
    report(written, why);
}

void extractor::visit(tree::event_sound& node) { on_sound(node); }

void extractor::visit(tree::streaming_sound& node) { on_sound(node); }

void extractor::on_sound(tree::sound& sound)
{
    const OutputPath path = common(tree::resource_kind::sounds, sound.cast_to_resource());
    const format_row& row = chosen(tree::resource_kind::sounds);
    const CSoundParametersItem* parameters = sound.get_parameters();
    // The document would leave such a sound out, and then hold nothing.
    if (row.writes == writer::document && parameters && m_documents.holds_sound &&
        !m_documents.holds_sound(parameters->m_Format))
        return refuse("the sound is " + SoundFormatName(parameters->m_Format) + ", which an FLA document cannot hold");
    if (row.writes != writer::recording)
        return on_default(sound.cast_to_resource(), row, path);
    std::string why;
    const bool written = extract_sound(sound, *m_task, path, why);
    report(written, why);
}

void extractor::visit(tree::as::action& node)
{
    const std::size_t failed = m_scripts->get_failures();
    const std::size_t written = m_scripts->get_written();
    enter_group(tree::resource_kind::scripts);
    m_scripts->write(node);
    // One resource of the list, however many of its files failed; one that wrote
    // some of its files is only partly lost.
    if (m_scripts->get_failures() != failed) {
        ++m_failures;
        ++(m_scripts->get_written() == written ? m_write_failures : m_partly_written);
    }
    m_task->step();
}

bool extract_all(CSWFStream* stream, const format_codes& formats, CInterface* interface,
                 const std::string& output_folder, const document_maker& documents)
{
    CInterface& sink_to = interface ? *interface : CNullInterface::Instance();
    // A file per object, into a folder per kind: each folder is reached once.
    ReusedFolders folders;
    try {
        // The sink outlives the tree: pixel data is inflated, and reports its
        // troubles, long after the movie was read. It also stops the reading and the
        // building of the tree once the job is cancelled.
        interfaced_handler handler(sink_to);
        preparing_sink sink(sink_to, handler, *stream);
        stream->SetPosition(0);
        auto document = std::make_unique<CSWF>(nullptr, 255, true);
        document->m_Sink = &sink;
        if (!document->ReadSWF(stream)) {
            const std::string why = IsLzmaMovie(stream->GetData(), stream->GetSize()) ? std::string(kLzmaNotSupported)
                                                                                       : DescribeReadFailure(sink);
            sink_to.SendWarning("%s%s.", kMovieCannotBeRead, why.c_str());
            return false;
        }
        sink.start_gathering(*document);
        // The document holds copies of what it needs: the movie's bytes would only
        // weigh on the extraction.
        *stream = CSWFStream();
        progress::null_handler_t quiet;
        progress::progress building(quiet);
        // Taken apart once the program has shown the job's end; the sink it would know
        // by then is gone.
        const CFreedAfterTheJob<tree::swf> built(
            sink_to, std::make_unique<tree::swf>(std::move(document), building, timelines_for(formats)),
            [](tree::swf& t) { t.get_document().m_Sink = nullptr; });
        tree::swf& tree = *built;
        sink.stop_reporting();

        if (formats[tree::index_of(tree::resource_kind::scripts)] != skip && tree.get_actions().clipevents_capped())
            sink_to.SendWarning("The movie shows more clip-event handlers than %zu in all; later frames list none.",
                                tree::as::action_pool::max_clipevent_scripts);
        std::vector<tree::resource*> list;
        for (std::size_t k = 0; k < tree::resource_kind_count; ++k) {
            const auto kind = static_cast<tree::resource_kind>(k);
            if (formats[k] == skip)
                continue;
            std::vector<tree::resource*> group;
            add_group_resources(tree, kind, group);
            if (group.empty())
                continue;
            if (const char* missing = missing_format(kind, formats[k])) {
                sink_to.SendWarning("%s: %s is not available yet; the group is left out.", group_label(kind),
                                    missing);
                continue;
            }
            list.insert(list.end(), group.begin(), group.end());
        }

        share_handler writing(handler, gather_share, 65536);
        progress::progress root(writing);
        std::size_t failures = 0, write_failures = 0;
        bool nothing_written = false;
        {
            extractor walker(formats, documents, sink_to);
            try {
                walker.extract(output_folder, list, root);
            } catch (...) {
                handler.mute();
                throw;
            }
            walker.remove_empty_folders();
            failures = walker.get_failures();
            write_failures = walker.get_write_failures();
            nothing_written = failures > 0 && walker.get_written() == 0;
        }
        if (failures > 0) {
            const std::string resources = Str::Counted(list.size(), "resource", "resources");
            sink_to.SendWarning("%zu of %s %s not written.", failures, resources.c_str(),
                                Str::Agreeing(failures, "was", "were"));
        }
        // Not one object written: the movie was not extracted.
        if (nothing_written) {
            if (write_failures > 0)
                sink_to.SendCriticalError("No object could be written into %s.", output_folder.c_str());
            else
                sink_to.SendCriticalError("None of the movie's objects could be written.");
            return false;
        }
        return true;
    } catch (const details::output_error& failure) {
        try {
            sink_to.SendCriticalError("%s", failure.what());
        } catch (const stop_exception&) {
            // A job cancelled meanwhile: the cancel is what it reports.
        }
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace vexa::extractor
