#pragma once

#include "vexa/tree/visitor.h"

#include <cstdint>
#include <memory>

class CHeaderItem;
class CRectItem;

namespace vexa::extractor::details::swf {

// How a font's glyphs are laid out in its movie: a grid of square cells, as many
// columns as rows or one more. A text's offsets are signed 16-bit numbers, so a font
// of many glyphs gets cells smaller than the usual 1024 twips, small enough for its
// last row to stay inside them.
struct font_grid {
    std::uint32_t columns = 0;
    std::uint32_t rows = 0;
    std::int32_t cell = 0;   // twips, the text height of the glyphs

    static constexpr std::int32_t full_cell = 1024;
    static font_grid of(std::uint32_t glyphs);
    // The space between the starts of two glyphs of a row.
    std::int32_t advance() const { return cell + cell / 16; }
};

// The header of a movie of one resource: the movie's compression, version and frame
// rate, and a stage that fits the resource.
class header_generator : public tree::visitor {
public:
    explicit header_generator(const CHeaderItem& movie);
    ~header_generator() override;

    // Lets `node` fit the stage; with `fit_stage` clear the movie's stage stays.
    void fit(tree::resource& node, bool fit_stage);
    CHeaderItem& get_header() const { return *m_header; }

    using tree::visitor::visit;
    void visit(tree::shape& node) override;
    void visit(tree::morph& node) override;
    void visit(tree::text& node) override;
    void visit(tree::image& node) override;
    void visit(tree::font& node) override;

private:
    void set_stage(std::int64_t xmin, std::int64_t xmax, std::int64_t ymin, std::int64_t ymax);

    std::unique_ptr<CHeaderItem> m_header;
};

} // namespace vexa::extractor::details::swf
