#include "vexa/extractor/details/swf/header_generator.h"

#include "vexa/tree/font.h"
#include "vexa/tree/image.h"
#include "vexa/tree/shape.h"
#include "vexa/tree/text.h"

#include "LowCore/movie/SWF.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vexa::extractor::details::swf {

font_grid font_grid::of(std::uint32_t glyphs)
{
    font_grid grid;
    if (glyphs == 0)
        return grid;
    grid.columns = static_cast<std::uint32_t>(std::ceil(std::sqrt(static_cast<double>(glyphs))));
    // The square root of a double may land one off for large counts.
    while (std::uint64_t{grid.columns} * grid.columns < glyphs)
        ++grid.columns;
    while (grid.columns > 1 && std::uint64_t{grid.columns - 1} * (grid.columns - 1) >= glyphs)
        --grid.columns;
    grid.rows = (glyphs + grid.columns - 1) / grid.columns;
    // The last row's baseline, rows x cell, is the largest offset of the text.
    const std::int32_t largest = std::numeric_limits<std::int16_t>::max();
    grid.cell = std::min<std::int32_t>(full_cell, largest / static_cast<std::int32_t>(grid.rows));
    return grid;
}

header_generator::header_generator(const CHeaderItem& movie) : m_header(movie.Copy<CHeaderItem>(nullptr, 255)) {}

header_generator::~header_generator() = default;

void header_generator::fit(tree::resource& node, bool fit_stage)
{
    if (fit_stage)
        node.accept_visitor(*this);
}

void header_generator::set_stage(std::int64_t xmin, std::int64_t xmax, std::int64_t ymin, std::int64_t ymax)
{
    // A resource of no size (an empty shape, a bitmap that does not decode) would
    // leave a stage of no size: it keeps the movie's.
    if (xmax <= xmin || ymax <= ymin)
        return;
    // A rectangle field holds at most 31 bits and its sign.
    const auto clamp = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -0x3FFFFFFF, 0x3FFFFFFF));
    };
    CRectItem& stage = *m_header->m_FrameRect;
    stage.m_Xmin = clamp(xmin);
    stage.m_Xmax = clamp(xmax);
    stage.m_Ymin = clamp(ymin);
    stage.m_Ymax = clamp(ymax);
}

void header_generator::visit(tree::shape& node)
{
    if (const CRectItem* bounds = node.get_bounds())
        set_stage(bounds->m_Xmin, bounds->m_Xmax, bounds->m_Ymin, bounds->m_Ymax);
}

void header_generator::visit(tree::morph& node)
{
    const CRectItem* start = node.get_start_bounds();
    const CRectItem* end = node.get_end_bounds();
    if (!start || !end)
        return;
    set_stage(std::min(start->m_Xmin, end->m_Xmin), std::max(start->m_Xmax, end->m_Xmax),
              std::min(start->m_Ymin, end->m_Ymin), std::max(start->m_Ymax, end->m_Ymax));
}

void header_generator::visit(tree::text& node)
{
    if (const CRectItem* bounds = node.get_bounds())
        set_stage(bounds->m_Xmin, bounds->m_Xmax, bounds->m_Ymin, bounds->m_Ymax);
}

void header_generator::visit(tree::image& node)
{
    set_stage(0, std::int64_t{node.get_width()} * 20, 0, std::int64_t{node.get_height()} * 20);
}

void header_generator::visit(tree::font& node)
{
    const font_grid grid = font_grid::of(node.get_glyphs_count());
    if (grid.columns == 0)
        return;
    set_stage(0, std::int64_t{grid.columns} * grid.cell, 0, std::int64_t{grid.rows} * grid.cell);
}

} // namespace vexa::extractor::details::swf
