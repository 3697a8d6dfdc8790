#pragma once

#include "vexa/tree/kinds.h"
#include "vexa/tree/pool.h"
#include "vexa/tree/timeline.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CAssetItem;
class CSWF;
class CHeaderItem;
class CJPEGTablesTag;
class CSetBackGroundColorTag;
class CTag;

namespace progress {
class progress;
}

namespace vexa {

namespace details {
// Decodes UTF-8 into wide text; ill-formed bytes become U+FFFD.
std::wstring utf8_to_wide(const std::string& narrow);
} // namespace details

namespace tree {

class image;
class font;
class event_sound;
class placeable;
class shape;
class morph;
class text;
class video;
class button;
class sprite;
class identified;
class reach;
namespace as {
class action_pool;
}

// The resource tree of one movie. It owns the document it is built from and every
// node.
class swf {
public:
    // The most objects all frames of a movie show together, whether their characters
    // are defined or not; a crafted movie could otherwise make every frame list, or
    // walk, thousands of placements. Frames past the cap list none.
    static constexpr std::uint64_t max_placements = std::uint64_t{1} << 21;

    // Whether the timelines are cut into frames: a job that reads no frame, no sprite,
    // button, sound, video or script, needs none of what the cutting makes.
    enum class timelines : bool { skip, cut };

    // Takes the document over and builds the tree as a subtask of two steps of
    // `parent`. Skipped timelines have no frames; their tags are walked all the same,
    // so that the document's receiver hears of every one as the cutting tells it.
    swf(std::unique_ptr<CSWF> document, progress::progress& parent, timelines cutting = timelines::cut);
    swf(const swf&) = delete;
    swf& operator=(const swf&) = delete;
    ~swf();

    CSWF& get_document() const { return *m_document; }
    CHeaderItem& get_header() const;
    int get_version() const;
    // Text stored in the movie, decoded by the rules of its version.
    std::wstring to_wide(const std::string& bytes) const;

    const pool<image>& get_images() const { return m_images; }
    const pool<font>& get_fonts() const { return m_fonts; }
    const pool<event_sound>& get_event_sounds() const { return m_event_sounds; }
    const pool<placeable>& get_placeables() const { return m_placeables; }
    const pool<shape>& get_shapes() const { return m_shapes; }
    const pool<morph>& get_morphs() const { return m_morphs; }
    const pool<text>& get_texts() const { return m_texts; }
    const pool<video>& get_videos() const { return m_videos; }
    const pool<button>& get_buttons() const { return m_buttons; }
    const pool<sprite>& get_sprites() const { return m_sprites; }
    streaming_sound_pool& get_streaming_sounds() { return m_streaming_sounds; }
    as::action_pool& get_actions() const { return *m_actions; }

    // The movie's last SetBackgroundColor and JPEGTables tags, or null.
    CSetBackGroundColorTag* get_background() const { return m_background; }
    CJPEGTablesTag* get_jpeg_tables() const { return m_jpeg_tables; }
    // The movie's first FileAttributes tag, or null: every one-resource movie opens
    // with it, so it is found once, not once a resource.
    CTag* get_file_attributes() const { return m_file_attributes; }
    timeline& get_main_timeline() const { return *m_main; }

    // A DoInitAction of the main timeline with the sprite it initialises, defined
    // before it; `frame` is the number of the main frame that holds it, `order` its
    // place among the main timeline's tags.
    struct initclip_tag {
        std::uint32_t frame;
        std::uint32_t order;
        CTag* tag;
        sprite* initialised;
    };
    // A name that an ExportAssets of the main timeline gives a character: the tag, the
    // name's place in it, and where the tag stands as for init clips.
    struct export_name {
        std::uint32_t frame;
        std::uint32_t order;
        CTag* tag;
        std::uint32_t index;
    };
    // The init-clip scripts that define a movie's classes, the first of each sprite, in
    // the movie's order: what the scripts of a frame find defined when they run.
    const std::vector<initclip_tag>& get_initclips() const { return m_initclips; }
    // The exported names of a character, in the movie's order.
    const std::vector<export_name>& get_export_names(std::uint32_t id) const;
    // A character that a script may attach by name from `frame`, the number of the
    // main frame that first exports a name of it.
    struct exported_character {
        std::uint32_t frame;
        std::uint32_t id;
    };
    // Each character with a name exported, once, in the movie's order.
    const std::vector<exported_character>& get_exported_characters() const { return m_exported_characters; }
    // The number of the main frame that holds a sprite's definition.
    std::uint32_t get_main_frame(const sprite& node) const;

    // The name an ExportAssets gives, as the movie stores it.
    std::string get_name(const export_name& name) const;
    // What the movie's scripts may reach by name, made on first use.
    reach& get_reach();

    // What the one-resource movies of a job carry beside what they show, over the job:
    // the bytes of the classes and symbols their scripts reach, how many of those left
    // out the warnings have named, and each tag's bytes as written, measured once.
    struct carried {
        std::uint64_t bytes = 0;
        std::uint64_t named = 0;
        std::unordered_map<const CTag*, std::uint64_t> sizes;
    };
    // The most bytes the movies of a job carry together: a movie that attaches a large
    // symbol in every one of thousands of frames would otherwise write it once a frame.
    static constexpr std::uint64_t max_carried_bytes = std::uint64_t{256} << 20;
    // The most classes and symbols left out that the warnings of a job name; past them
    // they are counted, so that a crafted movie that reaches thousands in each of
    // thousands of frames does not fill the log.
    static constexpr std::uint64_t max_named_left_out = std::uint64_t{1} << 16;
    carried& get_carried() { return m_carried; }

    // Counts one more placement; false once the movie has placed more than it may.
    bool count_placement();
    bool placements_capped() const { return m_placements > max_placements; }

private:
    // `frame`: the number of the main frame that holds the tag; `order`: its place
    // among the main timeline's tags.
    void add_tag(CTag* tag, std::uint32_t frame, std::uint32_t order);
    void add_export_name(const CAssetItem& asset, const export_name& name);
    void cut(timeline& t);
    // The movie's background, attributes and shared JPEG tables.
    void keep_setting(CTag* tag);
    template <class T>
    T& adopt(std::unique_ptr<T> node);
    // Lists a node that frames and buttons can place in its kind's pool too.
    template <class Pool, class T>
    void place_in(Pool& kind, T& node);

    std::unique_ptr<CSWF> m_document;
    std::vector<std::unique_ptr<identified>> m_owned;
    pool<image> m_images;
    pool<font> m_fonts;
    pool<event_sound> m_event_sounds;
    pool<placeable> m_placeables;
    pool<shape> m_shapes;
    pool<morph> m_morphs;
    pool<text> m_texts;
    pool<video> m_videos;
    pool<button> m_buttons;
    pool<sprite> m_sprites;
    streaming_sound_pool m_streaming_sounds;
    std::unique_ptr<as::action_pool> m_actions;
    CSetBackGroundColorTag* m_background = nullptr;
    CJPEGTablesTag* m_jpeg_tables = nullptr;
    CTag* m_file_attributes = nullptr;
    std::vector<initclip_tag> m_initclips;
    std::unordered_map<std::uint32_t, std::vector<export_name>> m_export_names;
    std::vector<exported_character> m_exported_characters;
    // The sprites with an init clip listed, and each character id with a name exported,
    // joined to the name.
    std::unordered_set<const sprite*> m_initialised;
    std::unordered_set<std::string> m_exported;
    std::unique_ptr<reach> m_reach;
    carried m_carried;
    std::unordered_map<const sprite*, std::uint32_t> m_sprite_frames;
    std::uint64_t m_placements = 0;
    timelines m_cutting;
    std::unique_ptr<timeline> m_main;
};

// The pool of one export group: the streaming sounds rather than the event sounds
// when `streaming` is set. Throws std::logic_error for a kind outside the groups.
const pool_base& get_pool(swf& tree, resource_kind kind, bool streaming = false);

} // namespace tree
} // namespace vexa
