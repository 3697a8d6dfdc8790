/*
 * Converts a placement's movie filter list into document filters. DistillFilters uses each entry's
 * filter type as an index into kConverters, checks that the entry's body has the class that
 * converter expects, and only then calls it. Each converter builds an Fla::CFilter from small
 * shared steps: BlurStep for blur and quality, AngleStep for angle, distance, strength and
 * knockout, Flag for single bits and Color for optional colours. Converters append in list order,
 * so the output order follows the movie's.
 */
#include "flaer/migrators/Records.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/display/Filters.h"
#include "LowCore/movie/NumberItems.h"
#include "fla/drawing/Filter.h"

#include <array>

// The filters of a placement: one document filter per movie filter, by the movie's
// filter id. Values keep their units: blurs, distances and angles (radians) as they
// are, strengths as hundredths.
namespace Tavro {

namespace {

void BlurStep(Fla::CFilter& filter, Fixed16 blurX, Fixed16 blurY, std::uint8_t passes)
{
    filter.m_BlurX = blurX.ToDouble();
    filter.m_BlurY = blurY.ToDouble();
    // Passes are clamped to quality 1 to 3: 0 passes gives 1, 5 gives 3, 2 stays 2.
    filter.m_Quality = passes <= 1 ? 1 : passes >= 3 ? 3 : passes;
}

std::int32_t Strength(Fixed8 strength)
{
    // The cast truncates toward zero: a strength of 1.5 gives 150, and 0.999 gives 99.
    return static_cast<std::int32_t>(strength.ToDouble() * 100.0);
}

void AngleStep(Fla::CFilter& filter, Fixed16 angle, Fixed16 distance, Fixed8 strength, std::uint8_t knockout)
{
    filter.m_Angle = angle.ToDouble();
    filter.m_Distance = distance.ToDouble();
    filter.m_Strength = Strength(strength);
    // Knockout is only ever added, never cleared, so flags already on the filter survive.
    if (knockout)
        filter.m_Flags |= Fla::CFilter::Knockout;
}

void Flag(Fla::CFilter& filter, std::uint8_t bit, Fla::CFilter::Flags flag)
{
    if (bit)
        filter.m_Flags |= flag;
}

void Color(Fla::CColor& color, const std::unique_ptr<CColorItem>& item)
{
    // A missing colour item leaves the filter's default colour.
    if (item)
        DistillColor(&color, item.get());
}

Fla::CFilter DropShadow(const CFilter& swf)
{
    // The static_cast holds because DistillFilters calls this only after matching the body's class
    // id.
    const auto& f = static_cast<const CDropShadowFilter&>(swf);
    Fla::CFilter filter(Fla::DropShadowFilter);
    Color(filter.m_Color, f.m_DropShadowColor);
    BlurStep(filter, f.m_BlurX, f.m_BlurY, f.m_Passes);
    AngleStep(filter, f.m_Angle, f.m_Distance, f.m_Strength, f.m_Knockout);
    Flag(filter, f.m_InnerShadow, Fla::CFilter::Inner);
    // The document hides the object when the movie does not composite the source, so the flag is
    // the inverse of the record's bit.
    Flag(filter, !f.m_CompositeSource, Fla::CFilter::HideObject);
    return filter;
}

Fla::CFilter Blur(const CFilter& swf)
{
    const auto& f = static_cast<const CBlurFilter&>(swf);
    Fla::CFilter filter(Fla::BlurFilter);
    BlurStep(filter, f.m_BlurX, f.m_BlurY, f.m_Passes);
    return filter;
}

Fla::CFilter Glow(const CFilter& swf)
{
    const auto& f = static_cast<const CGlowFilter&>(swf);
    Fla::CFilter filter(Fla::GlowFilter);
    Color(filter.m_Color, f.m_GlowColor);
    BlurStep(filter, f.m_BlurX, f.m_BlurY, f.m_Passes);
    // A glow has no angle or distance, so only the strength part of AngleStep applies.
    filter.m_Strength = Strength(f.m_Strength);
    Flag(filter, f.m_InnerGlow, Fla::CFilter::Inner);
    Flag(filter, f.m_Knockout, Fla::CFilter::Knockout);
    return filter;
}

Fla::CFilter Bevel(const CFilter& swf)
{
    const auto& f = static_cast<const CBevelFilter&>(swf);
    Fla::CFilter filter(Fla::BevelFilter);
    // The record's first colour (the highlight) first, its second (the shadow) second.
    Color(filter.m_Color, f.m_HighlightColor);
    Color(filter.m_SecondColor, f.m_ShadowColor);
    BlurStep(filter, f.m_BlurX, f.m_BlurY, f.m_Passes);
    AngleStep(filter, f.m_Angle, f.m_Distance, f.m_Strength, f.m_Knockout);
    Flag(filter, f.m_OnTop, Fla::CFilter::OnTop);
    Flag(filter, f.m_InnerShadow, Fla::CFilter::Inner);
    return filter;
}

// Shared by both gradient filters; only the filter kind differs between them.
Fla::CFilter Gradient(const CFilter& swf, Fla::FilterKind kind)
{
    const auto& f = static_cast<const CGradientFilter&>(swf);
    Fla::CFilter filter(kind);
    BlurStep(filter, f.m_BlurX, f.m_BlurY, f.m_Passes);
    AngleStep(filter, f.m_Angle, f.m_Distance, f.m_Strength, f.m_Knockout);
    std::vector<Fla::CGradientItem> entries;
    const CSWFItemsDefineCountable* colors = f.m_GradientColors.get();
    const CSWFItemsDefineCountable* ratios = f.m_GradientRatio.get();
    // One entry per colour; a colour that is not a colour item keeps the entry's default colour,
    // and a missing or non-byte ratio keeps its default ratio.
    for (int i = 0; colors && i < colors->GetSize(); ++i) {
        Fla::CGradientItem entry;
        if (const auto* color = dyn_cast<const CColorItem>(colors->GetItem(i)))
            DistillColor(&entry.m_Color, color);
        if (const auto* ratio = ratios ? dyn_cast<const CUInt8>(ratios->GetItem(i)) : nullptr)
            entry.m_Ratio = ratio->m_Value;
        entries.push_back(entry);
    }
    filter.m_Gradient = std::move(entries);
    Flag(filter, f.m_OnTop, Fla::CFilter::OnTop);
    Flag(filter, f.m_InnerShadow, Fla::CFilter::Inner);
    return filter;
}

Fla::CFilter GradientGlow(const CFilter& swf)
{
    return Gradient(swf, Fla::GradientGlowFilter);
}

Fla::CFilter GradientBevel(const CFilter& swf)
{
    return Gradient(swf, Fla::GradientBevelFilter);
}

// Convolution and colour matrix filters have no counterpart: an empty colour
// adjustment stands in for each, so that the list keeps its length and order.
Fla::CFilter ColorAdjustment(const CFilter&)
{
    return Fla::CFilter(Fla::ColorAdjustmentFilter);
}

// Each converter knows the class the filter item holds for its id.
struct Converter {
    int classId;
    Fla::CFilter (*convert)(const CFilter&);
};

// The index is the movie's filter type: type 0 uses the first converter, type 7 the last.
constexpr std::array<Converter, 8> kConverters = {{
    {ID_CDropShadowFilter, &DropShadow},
    {ID_CBlurFilter, &Blur},
    {ID_CGlowFilter, &Glow},
    {ID_CBevelFilter, &Bevel},
    {ID_CGradientGlowFilter, &GradientGlow},
    {ID_CConvolutionFilter, &ColorAdjustment},
    {ID_CColorMatrixFilter, &ColorAdjustment},
    {ID_CGradientBevelFilter, &GradientBevel},
}};

} // namespace

void DistillFilters(std::vector<Fla::CFilter>& filters, const CFilterListItem* list)
{
    // `list` must not be null; it is read without a check.
    filters.reserve(filters.size() + static_cast<std::size_t>(list->GetSize()));
    for (int i = 0; i < list->GetSize(); ++i) {
        const auto* entry = dyn_cast<const CFilterItem>(list->GetItem(i));
        // A negative type or one of 8 or more has no converter and is skipped.
        if (!entry || entry->m_FilterType < 0 || static_cast<std::size_t>(entry->m_FilterType) >= kConverters.size())
            continue;
        const Converter& converter = kConverters[static_cast<std::size_t>(entry->m_FilterType)];
        // A filter the movie's bytes did not give a body of its kind is left out.
        if (!entry->m_Filter || entry->m_Filter->GetClassID() != converter.classId)
            continue;
        // The class-id check above is what makes each converter's static_cast valid.
        filters.push_back(converter.convert(*entry->m_Filter));
    }
}

} // namespace Tavro
