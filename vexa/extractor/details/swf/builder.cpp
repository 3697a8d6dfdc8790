/*
 * Writes the display tags that show one resource of the parsed movie in a movie of its own,
 * through the movie_out sink. build dispatches through the visitor to one visit method per kind of
 * resource, which places it or copies the tags it needs, with ShowFrame tags between its frames.
 * emit sets the code of a tag made here and hands it to store, which writes through m_out and
 * keeps the first failure. Once m_failure is set, no later tag reaches m_out, and the morph,
 * streaming sound and video loops stop. m_frames counts the ShowFrame tags written.
 */
#include "vexa/extractor/details/swf/builder.h"

#include "vexa/extractor/details/swf/header_generator.h"
#include "vexa/extractor/details/swf/store.h"
#include "vexa/tree/as/action.h"
#include "vexa/tree/button.h"
#include "vexa/tree/font.h"
#include "vexa/tree/image.h"
#include "vexa/tree/shape.h"
#include "vexa/tree/sound.h"
#include "vexa/tree/sprite.h"
#include "vexa/tree/swf.h"
#include "vexa/tree/text.h"
#include "vexa/tree/timeline.h"
#include "vexa/tree/video.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/media/Sounds.h"
#include "LowCore/media/Video.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/shapes/Shapes.h"
#include "LowCore/text/Texts.h"

#include <algorithm>

namespace vexa::extractor::details::swf {

namespace {

// place() and the morph both use this depth; a video goes one below it, at 0.
constexpr std::uint16_t placed_depth = 1;
constexpr std::uint16_t video_depth = 0;
// Twips per pixel.
constexpr std::int64_t twips = 20;
// The longest edge one straight-edge record holds: its deltas are at most 17-bit
// signed numbers.
constexpr std::int64_t longest_edge = 0xFFFF;

// The id of a character the builder adds beside the resource `id` it shows.
std::uint16_t companion_id(std::uint32_t id)
{
    // Example: id 7 gives 8 and 0xFFFE gives 0xFFFF; an id of 0xFFFF or more gives 1, since adding
    // 1 would not fit in 16 bits.
    return id >= 0xFFFF ? 1 : static_cast<std::uint16_t>(id + 1);
}

// Straight edges that go `dx`, `dy` (one of them 0) in pieces each record can hold.
void add_edges(CShapeItem& records, std::int64_t dx, std::int64_t dy)
{
    // Example: dy = 140000 becomes records of 65535, 65535 and 8930. With one of dx, dy at 0,
    // every record is horizontal or vertical.
    while (dx != 0 || dy != 0) {
        const std::int64_t stepx = std::clamp(dx, -longest_edge, longest_edge);
        const std::int64_t stepy = std::clamp(dy, -longest_edge, longest_edge);
        auto* edge = static_cast<CStraightedEdgeRecordItem*>(records.Add(1));
        edge->m_DeltaX = static_cast<std::int32_t>(stepx);
        edge->m_DeltaY = static_cast<std::int32_t>(stepy);
        dx -= stepx;
        dy -= stepy;
    }
}

} // namespace

void builder::emit(CTag& tag, std::uint16_t code)
{
    tag.m_TagCode = code;
    tag.m_IsLong = false;
    store(tag);
}

void builder::store(CTag& tag)
{
    // Only the first failure is kept. After it nothing more is passed to m_out, so every later
    // call does nothing.
    if (m_failure.empty() && !m_out.store(tag))
        m_failure = "a tag that shows it cannot be written";
}

void builder::show_frame()
{
    CShowFrameTag tag(nullptr, 255);
    emit(tag, SwfTag::ShowFrame);
    ++m_frames;
}

void builder::place(std::uint32_t id, std::int32_t x, std::int32_t y)
{
    // A version-1 PlaceObject whose matrix only translates; the id is cut to 16 bits.
    CPlaceObjectTag tag(nullptr, 255);
    tag.m_CharacterID = static_cast<std::uint16_t>(id);
    tag.m_Depth = placed_depth;
    tag.m_Matrix->m_TranslateX = x;
    tag.m_Matrix->m_TranslateY = y;
    emit(tag, SwfTag::PlaceObject);
}

void builder::move_to_ratio(std::uint16_t depth, std::uint16_t ratio)
{
    // Moves the character already at `depth` to a new ratio without naming it again: m_Move is set
    // and no character is given.
    CPlaceObject2Tag tag(nullptr, 255);
    tag.m_Move = 1;
    tag.m_Depth = depth;
    tag.m_HasRatio = 1;
    tag.m_Ratio = ratio;
    emit(tag, SwfTag::PlaceObject2);
}

void builder::place_as_shown(std::uint32_t depth, std::uint32_t id, const tree::placeobject& shown)
{
    CSWF* document = &m_tree.get_document();
    // Kind 0 is written as a plain PlaceObject with matrix and colour transform. Any other kind is
    // written as a PlaceObject2, or as a PlaceObject3 when the shown record has PlaceObject3
    // fields.
    if (shown.get_kind() == 0) {
        CPlaceObjectTag tag(document, 255);
        tag.m_CharacterID = static_cast<std::uint16_t>(id);
        tag.m_Depth = static_cast<std::uint16_t>(depth);
        if (const MatrixFields* matrix = shown.get_matrix())
            static_cast<MatrixFields&>(*tag.m_Matrix) = *matrix;
        tag.SetColorTransform(shown.get_color_transform());
        emit(tag, SwfTag::PlaceObject);
        return;
    }
    const CPlaceObject3Tag* place3 = shown.get_place3();
    // The PlaceObject3Tag is made when place3 is present, so that its extra fields can be set
    // through the cast further down.
    std::unique_ptr<CPlaceObject2Tag> tag = place3 ? std::make_unique<CPlaceObject3Tag>(document, 255)
                                                   : std::make_unique<CPlaceObject2Tag>(document, 255);
    tag->m_HasCharacter = 1;
    tag->m_CharacterID = static_cast<std::uint16_t>(id);
    tag->m_Depth = static_cast<std::uint16_t>(depth);
    tag->SetMatrix(shown.get_matrix());
    tag->SetColorTransform(shown.get_color_transform());
    if (tag->GetColorTransform() && !tag->GetColorTransform()->m_HasAlpha) {
        // A PlaceObject's transform has no alpha terms: the alpha stays as it is.
        CCXFormItem& cxform = *tag->GetColorTransform();
        // With multiply terms written, 256 multiplies alpha by one; the add term of 0 adds
        // nothing.
        cxform.m_AlphaMultTerm = cxform.GetHasMultTerms() ? 256 : 1;
        cxform.m_AlphaAddTerm = 0;
        cxform.m_HasAlpha = true;
    }
    // `none` marks a field the shown record does not set, and such fields stay unset here.
    if (shown.get_ratio() != tree::placeobject::none) {
        tag->m_HasRatio = 1;
        tag->m_Ratio = static_cast<std::uint16_t>(shown.get_ratio());
    }
    if (const std::string name = shown.get_name(); !name.empty()) {
        tag->SetHasName(true);
        tag->GetName()->SetStr(name);
    }
    if (shown.get_clip_depth() != tree::placeobject::none) {
        tag->m_HasClipDepth = 1;
        tag->m_ClipDepth = static_cast<std::uint16_t>(shown.get_clip_depth());
    }
    if (const CPlaceObject2Tag* events = shown.get_clip_actions())
        tag->SetClipActions(events->GetClipActions());
    if (place3) {
        auto& extras = static_cast<CPlaceObject3Tag&>(*tag);
        extras.m_HasCacheAsBitmap = place3->m_HasCacheAsBitmap;
        extras.m_BitmapCache = place3->m_BitmapCache;
        extras.m_HasBlendMode = place3->m_HasBlendMode;
        extras.m_BlendMode = place3->m_BlendMode;
        extras.SetFilterList(place3->m_FilterList.get());
        extras.m_HasVisible = place3->m_HasVisible;
        extras.m_Visible = place3->m_Visible;
        extras.SetBackgroundColor(place3->m_BackgroundColor.get());
        emit(*tag, SwfTag::PlaceObject3);
        return;
    }
    emit(*tag, SwfTag::PlaceObject2);
}

int builder::background() const
{
    const CSetBackGroundColorTag* tag = m_tree.get_background();
    // Returns -1 both when there is no background tag and when the tag has no colour.
    return tag && tag->m_Color ? tag->m_Color->GetColor() : -1;
}

void builder::visit(tree::shape& node) { place(node.get_id(), 0, 0); }

void builder::visit(tree::text& node) { place(node.get_id(), 0, 0); }

void builder::visit(tree::sprite& node)
{
    // Example: a stage of 0..11000 by 0..8000 twips places the sprite at 5500, 4000.
    place(node.get_id(), (m_stage.m_Xmin + m_stage.m_Xmax) / 2, (m_stage.m_Ymin + m_stage.m_Ymax) / 2);
}

void builder::visit(tree::button& node)
{
    place(node.get_id(), (m_stage.m_Xmin + m_stage.m_Xmax) / 2, (m_stage.m_Ymin + m_stage.m_Ymax) / 2);
}

void builder::visit(tree::morph& node)
{
    CPlaceObject2Tag first(nullptr, 255);
    first.m_HasCharacter = 1;
    first.SetID(static_cast<std::uint16_t>(node.get_id()));
    first.m_Depth = placed_depth;
    emit(first, SwfTag::PlaceObject2);
    // Ratio 0 in the first frame, steps of 256 after it, the end shape in the last.
    for (std::uint32_t k = 1; k <= 256 && m_failure.empty(); ++k) {
        show_frame();
        // k = 1 gives 256 and k = 255 gives 65280; k = 256 gives 65536, which is cut to 65535.
        // Each move follows a ShowFrame, so the last one shows in the closing frame.
        move_to_ratio(placed_depth, static_cast<std::uint16_t>(std::min<std::uint32_t>(k * 256, 0xFFFF)));
    }
}

void builder::visit(tree::event_sound& node)
{
    CStartSoundTag tag(nullptr, 255);
    tag.m_SoundID = static_cast<std::uint16_t>(node.get_id());
    emit(tag, SwfTag::StartSound);
}

void builder::visit(tree::streaming_sound& node)
{
    const CTagsItem* tags = node.get_timeline().get_tags();
    // No frames or no tag list: nothing is written.
    if (node.get_timeline().get_frames().empty() || !tags)
        return;
    // The movie's closing ShowFrame stands for the list's last tag.
    for (int i = 0; i + 1 < tags->GetSize() && m_failure.empty(); ++i) {
        CTag* tag = tags->GetTag(i);
        // Only the stream's head and block tags and its frame ends are kept, so each block stays
        // in the frame it was in.
        switch (tag->m_TagCode) {
        case SwfTag::SoundStreamHead:
        case SwfTag::SoundStreamHead2:
        case SwfTag::SoundStreamBlock: store(*tag); break;
        case SwfTag::ShowFrame: show_frame(); break;
        default: break;
        }
    }
}

void builder::visit(tree::video& node)
{
    const auto& frames = node.get_frames();
    if (frames.empty())
        return;
    // The ratio names the frame of the stream that players show: the VideoFrame's own
    // number, which runs on as the stream does, not as the frames of the movie do.
    CPlaceObject2Tag first(nullptr, 255);
    first.m_HasCharacter = 1;
    first.SetID(static_cast<std::uint16_t>(node.get_id()));
    first.m_Depth = video_depth;
    // When the first number is 0, the ratio is left out.
    if (const std::uint16_t number = frames.front().second->m_FrameNum; number != 0) {
        first.m_HasRatio = 1;
        first.m_Ratio = number;
    }
    emit(first, SwfTag::PlaceObject2);
    for (std::size_t i = 0; i < frames.size() && m_failure.empty(); ++i) {
        store(*frames[i].second);
        if (i + 1 == frames.size())
            break;
        const tree::frame* here = frames[i].first;
        const tree::frame* next = frames[i + 1].first;
        // On one timeline there is one ShowFrame per frame between the two. Example: frames 3 and
        // 6 give 3. A next frame that is not later gives 0, which puts its VideoFrame in the same
        // frame. Frames on different timelines are one frame apart.
        std::uint32_t gap = 1;
        if (&here->get_timeline() == &next->get_timeline())
            gap = next->get_number() > here->get_number() ? next->get_number() - here->get_number() : 0;
        for (std::uint32_t k = 0; k < gap && m_failure.empty(); ++k)
            show_frame();
        // Comes after the ShowFrames, so the next VideoFrame shows in the frame it belongs to.
        move_to_ratio(video_depth, frames[i + 1].second->m_FrameNum);
    }
}

void builder::visit(tree::frame& node)
{
    // Each depth once, as the frame shows it: its record of place tags would make
    // every frame's movie as long as the timeline before it.
    for (const auto& placement : node.get_placements())
        place_as_shown(placement.get_depth(), placement.get_placed()->get_id(), *placement.get_placeobject());
    // The frame's scripts are copied as the movie has them.
    if (const tree::as::frame_action* action = node.get_action())
        for (const auto& script : action->get_scripts())
            store(script->get_tag());
    // The sounds the frame starts, as it starts them, so that its movie plays them too.
    for (const auto& [sound, info] : node.get_started_sounds()) {
        CStartSoundTag tag(nullptr, 255);
        tag.m_SoundID = static_cast<std::uint16_t>(sound->get_id());
        // Keeps the frame's own sound info, so the sound plays as the frame plays it.
        tag.SetSoundInfo(info);
        emit(tag, SwfTag::StartSound);
    }
}

void builder::visit(tree::image& node)
{
    // Example: a 100 by 50 pixel image gives 2000 by 1000 twips.
    const std::int64_t width = std::int64_t{node.get_width()} * twips;
    const std::int64_t height = std::int64_t{node.get_height()} * twips;
    CDefineShapeTag shape(nullptr, 255);
    shape.m_ShapeId = companion_id(node.get_id());
    shape.m_ShapeBounds->m_Xmax = static_cast<std::int32_t>(width);
    shape.m_ShapeBounds->m_Ymax = static_cast<std::int32_t>(height);

    CShapeWithStyleItem& styles = *shape.m_ShapeWithStyle;
    auto* fill = static_cast<CFillStyleItem*>(styles.m_FillStyles->Add(0));
    fill->SetFillStyle(0x41);
    auto* bitmap = static_cast<CFillBitMapItem*>(fill->m_FillStyleObject.get());
    bitmap->m_BitmapId = static_cast<std::uint16_t>(node.get_id());
    // Scaling the bitmap by 20 makes each of its pixels cover 20 twips, matching the rectangle's
    // size.
    bitmap->m_BitmapMatrix->m_ScaleX = Fixed16::Whole(twips);
    bitmap->m_BitmapMatrix->m_ScaleY = Fixed16::Whole(twips);
    auto* line = static_cast<CLineStyleItem*>(styles.m_LineStyles->Add(0));
    line->m_Width = 0;
    // With no background, the line keeps the colour it was made with.
    if (const int rgb = background(); rgb >= 0)
        line->m_Color->SetColor(rgb);

    CShapeItem& records = *styles.m_ShapeRecords;
    auto* start = static_cast<CStyleChangeRecordItem*>(records.Add(0));
    // Style indexes count from 1: both 1s pick the fill and line styles just added. No move deltas
    // are set.
    start->m_StateMoveTo = 1;
    start->m_StateFillStyle0 = 1;
    start->m_FillStyle0 = 1;
    start->m_StateLineStyle = 1;
    start->m_LineStyle = 1;
    // Starting at the origin, the edges go down the left side, right along the bottom, up the
    // right side and back left, closing the rectangle.
    add_edges(records, 0, height);
    add_edges(records, width, 0);
    add_edges(records, 0, -height);
    add_edges(records, -width, 0);
    emit(shape, SwfTag::DefineShape);
    place(shape.m_ShapeId, 0, 0);
}

void builder::visit(tree::font& node)
{
    const std::uint32_t glyphs = node.get_glyphs_count();
    const font_grid grid = font_grid::of(glyphs);
    // A grid with no columns writes nothing, so the movie shows no text.
    if (grid.columns == 0)
        return;
    CDefineTextTag text(nullptr, 255);
    text.m_CharacterId = companion_id(node.get_id());
    text.m_TextBounds->m_Xmax = static_cast<std::int32_t>(grid.columns * grid.cell);
    text.m_TextBounds->m_Ymax = static_cast<std::int32_t>(grid.rows * grid.cell);
    // Light glyphs on a dark background; dark ones on a light background, and on
    // none, where players show white. Dark is what looks dark: a luma below half.
    const int rgb = background();
    // The weights 299, 587 and 114 add up to 1000, so half of 255 is 127500. Example: a background
    // of 0x000080 has 128 in the low byte, taken as red; 299 * 128 = 38272 is below 127500, so it
    // counts as dark.
    const bool dark = rgb >= 0 && 299 * (rgb & 0xFF) + 587 * ((rgb >> 8) & 0xFF) + 114 * ((rgb >> 16) & 0xFF) < 127500;

    CTextRecordsItem& records = *text.m_TextRecords;
    std::uint32_t next = 0;
    for (std::uint32_t row = 0; row < grid.rows; ++row) {
        // The last row takes what is left. Example: 10 glyphs in 4 columns give rows of 4, 4 and
        // 2.
        const std::uint32_t count = std::min(grid.columns, glyphs - next);
        auto style = std::make_unique<CTextRecordType1Item>(nullptr, text.GetItemStyle());
        style->m_StyleFlagsHasFont = 1;
        style->m_FontId = static_cast<std::uint16_t>(node.get_id());
        style->m_TextHeight = static_cast<std::uint16_t>(grid.cell);
        style->SetStyleFlagHasColor(true);
        style->m_TextColor->SetColor(dark ? 0xFFFFFF : 0);
        // The offset puts the row's baseline one cell below its top: row 0 at one cell, row 1 at
        // two.
        style->SetYOffset(static_cast<short>((row + 1) * grid.cell));
        // Every row starts at its own offset (a record without one goes on where the
        // last glyph ended); the last row, shorter than the others, is centred.
        style->m_StyleFlagsHasXOffset = 1;
        // Example: 4 columns, 2 glyphs and a cell of 100 give an offset of 100, one cell in from
        // each side.
        style->m_XOffset = static_cast<std::int16_t>((grid.columns - count) * grid.cell / 2);
        records.Append(std::move(style));
        auto run = std::make_unique<CTextRecordType0Item>(nullptr, text.GetItemStyle());
        for (std::uint32_t k = 0; k < count; ++k, ++next) {
            auto* entry = static_cast<CGlyphEntryItem*>(run->Add(0));
            // `next` runs on across the rows, so each glyph of the font appears once, in index
            // order.
            entry->m_GlyphIndex = next;
            entry->m_GlyphAdvance = grid.advance();
        }
        records.Append(std::move(run));
    }
    emit(text, SwfTag::DefineText);
    // The text is placed at the origin, with the id it was defined under.
    place(text.m_CharacterId, 0, 0);
}

} // namespace vexa::extractor::details::swf
