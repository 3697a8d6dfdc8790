/*
 * Reads, writes, copies and describes each bitmap filter body, and the filter item that pairs a
 * FilterID byte with one of them. A CFilterItem reads the byte, maps it through FilterClassOfType
 * to a class, gets an empty filter from NewInstance and lets that filter read its own body.
 * Writing emits the byte from m_FilterType and then the body. Colour members and lists are created
 * on first read, and colours are switched to style 4 before each read or write, so they are RGBA.
 * Every counted list must hold exactly the count its body states, on read and on write.
 */
#include "display/Filters.h"

#include "core/Describe.h"
#include "core/ModelSupport.h"
#include "movie/NumberItems.h"
#include "core/ObjectFactory.h"
#include "core/SWFStream.h"


namespace {

// The colour matrix body carries no count on the stream: it is always 20 floats, four rows of
// five.
constexpr int kColorMatrixEntries = 20;

// Creates a colour member on first read.
void EnsureColor(std::unique_ptr<CColorItem>& color, CSWFObject* parent)
{
    // An existing colour, such as one installed by a setter, is kept; only a missing one is
    // created, with style 4.
    if (!color)
        color = std::make_unique<CColorItem>(parent, 4);
}

void EnsureList(std::unique_ptr<CSWFItemsDefineCountable>& list, CSWFObject* parent, unsigned char style, int itemClass)
{
    if (!list)
        list = std::make_unique<CSWFItemsDefineCountable>(parent, style);
    // Set on every call, even for a list installed by a setter, so the list reads items of the
    // class the filter needs: colours, ratio bytes or floats.
    list->m_DefaultClassID = itemClass;
}

// Reads `count` items into a list of a given count; a list that ran short or has an
// item that did not read fails.
bool ReadCounted(CSWFItemsDefineCountable* list, CSWFStream* s, unsigned long count)
{
    // The count is set first so the list reads exactly that many items; a length that ends short
    // of it, such as 2 of 3 gradient colours, fails the read even when ReadSWF itself succeeded.
    list->SetCount(count);
    return list->ReadSWF(s) && !list->ItemReadFailed() && list->GetCount() == count;
}

// Writes a list whose length the filter writes elsewhere; a length that disagrees
// with that field would give a body that reads differently.
bool WriteCounted(const CSWFObject* owner, CSWFItemsDefineCountable* list, CSWFStream* s, unsigned long count)
{
    if (list == nullptr)
        return false;
    // Reported at level 4 with the list's actual length as the value. For m_NumColors 3 with two
    // ratios, the list writes nothing and the write fails.
    if (list->GetCount() != count) {
        owner->Report(kItemWriteFailed, static_cast<int>(list->GetCount()), 4, "%s",
                      "list length differs from its count field");
        return false;
    }
    return list->WriteSWF(s);
}

bool WriteColor(CColorItem* color, CSWFStream* s)
{
    // A missing colour fails the write; no default colour is written in its place.
    if (color == nullptr)
        return false;
    // Style 4 is forced on every write, so a colour installed with another style still goes out as
    // RGBA, matching what ReadColor expects.
    color->SetItemStyle(4);
    return color->WriteSWF(s);
}

bool ReadColor(CColorItem* color, CSWFStream* s)
{
    // Reading forces style 4 too, so the colour reads as RGBA whatever style it held.
    color->SetItemStyle(4);
    return color->ReadSWF(s);
}

// Bevel and both gradient filters end with the same parameters.
template <class F>
void ReadBevelParameters(F& f, CSWFStream* s)
{
    // Fixed order: four Fixed values, a Fixed8 strength, four flags, then the pass count.
    f.m_BlurX = s->GetFixed();
    f.m_BlurY = s->GetFixed();
    f.m_Angle = s->GetFixed();
    f.m_Distance = s->GetFixed();
    f.m_Strength = s->GetFixed8();
    f.m_InnerShadow = Model::ReadFlag(s);
    f.m_Knockout = Model::ReadFlag(s);
    f.m_CompositeSource = Model::ReadFlag(s);
    f.m_OnTop = Model::ReadFlag(s);
    // Only 4 bits here, against 5 in drop shadow and glow, because the fourth flag m_OnTop takes
    // the other bit of the byte.
    f.m_Passes = static_cast<std::uint8_t>(s->GetU(4));
}

template <class F>
bool WriteBevelParameters(const F& f, CSWFStream* s)
{
    // Same order as ReadBevelParameters; && stops at the first failing write and leaves the later
    // fields unwritten.
    return s->WriteFixed(f.m_BlurX) && s->WriteFixed(f.m_BlurY) && s->WriteFixed(f.m_Angle)
        && s->WriteFixed(f.m_Distance) && s->WriteFixed8(f.m_Strength) && Model::WriteFlag(s, f.m_InnerShadow)
        && Model::WriteFlag(s, f.m_Knockout) && Model::WriteFlag(s, f.m_CompositeSource)
        && Model::WriteFlag(s, f.m_OnTop) && Model::WriteUnsigned(&f, s, f.m_Passes, 4, "value");
}

// Shared by bevel and both gradient filters, since all three keep these fields under the same
// names.
template <class F>
void CopyBevelParameters(const F& from, F& to)
{
    to.m_BlurX = from.m_BlurX;
    to.m_BlurY = from.m_BlurY;
    to.m_Angle = from.m_Angle;
    to.m_Distance = from.m_Distance;
    to.m_Strength = from.m_Strength;
    to.m_InnerShadow = from.m_InnerShadow;
    to.m_Knockout = from.m_Knockout;
    to.m_CompositeSource = from.m_CompositeSource;
    to.m_OnTop = from.m_OnTop;
    to.m_Passes = from.m_Passes;
}

template <class F>
void DescribeBevelParameters(const F& f, CObjectDescriber& d)
{
    d.Field("blur x", f.m_BlurX);
    d.Field("blur y", f.m_BlurY);
    d.Field("angle", f.m_Angle);
    d.Field("distance", f.m_Distance);
    d.Field("strength", f.m_Strength);
    // The flags and the pass count are widened to int64 so Field takes them as numbers, not as
    // 8-bit characters.
    d.Field("inner shadow", static_cast<std::int64_t>(f.m_InnerShadow));
    d.Field("knockout", static_cast<std::int64_t>(f.m_Knockout));
    d.Field("composite source", static_cast<std::int64_t>(f.m_CompositeSource));
    d.Field("on top", static_cast<std::int64_t>(f.m_OnTop));
    d.Field("passes", static_cast<std::int64_t>(f.m_Passes));
}

int FilterClassOfType(int type)
{
    // Indexed by FilterID: 0 is drop shadow and 7 is gradient bevel, the same order as
    // CFilterItem::TFilterType.
    static const int classes[] = {ID_CDropShadowFilter, ID_CBlurFilter, ID_CGlowFilter, ID_CBevelFilter,
                                  ID_CGradientGlowFilter, ID_CConvolutionFilter, ID_CColorMatrixFilter,
                                  ID_CGradientBevelFilter};
    // Any other value, such as None (-1) or 8, maps to ID_Unknown, which callers treat as a bad
    // type.
    return (type >= 0 && type <= 7) ? classes[type] : ID_Unknown;
}

} // namespace

// Drop shadow.

bool CDropShadowFilter::ReadSWF(CSWFStream* s)
{
    // The colour comes first in the body, so it is created and read before any number.
    EnsureColor(m_DropShadowColor, m_Parent);
    if (!ReadColor(m_DropShadowColor.get(), s))
        return false;
    m_BlurX = s->GetFixed();
    m_BlurY = s->GetFixed();
    m_Angle = s->GetFixed();
    m_Distance = s->GetFixed();
    m_Strength = s->GetFixed8();
    m_InnerShadow = Model::ReadFlag(s);
    m_Knockout = Model::ReadFlag(s);
    m_CompositeSource = Model::ReadFlag(s);
    // Five bits of passes after the three flags complete the last byte.
    m_Passes = static_cast<std::uint8_t>(s->GetU(5));
    return Model::Clean(s);
}

bool CDropShadowFilter::WriteSWF(CSWFStream* s)
{
    // Writes field for field in the order ReadSWF reads; a missing colour fails the whole write.
    return WriteColor(m_DropShadowColor.get(), s) && s->WriteFixed(m_BlurX) && s->WriteFixed(m_BlurY)
        && s->WriteFixed(m_Angle) && s->WriteFixed(m_Distance) && s->WriteFixed8(m_Strength)
        && Model::WriteFlag(s, m_InnerShadow) && Model::WriteFlag(s, m_Knockout)
        && Model::WriteFlag(s, m_CompositeSource) && Model::WriteUnsigned(this, s, m_Passes, 5, "value") && Model::Clean(s);
}

void CDropShadowFilter::SetDropShadowColor(const CColorItem* color)
{
    Model::InstallCopy(m_DropShadowColor, color, m_Parent, 4);
}

void CDropShadowFilter::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    // The fields are set only when CopyAs produced an object; the colour goes through the setter
    // like any caller's colour.
    if (auto* c = CopyAs<CFilter>(this, parent, style, out)) {
        c->SetDropShadowColor(m_DropShadowColor.get());
        c->m_BlurX = m_BlurX;
        c->m_BlurY = m_BlurY;
        c->m_Angle = m_Angle;
        c->m_Distance = m_Distance;
        c->m_Strength = m_Strength;
        c->m_InnerShadow = m_InnerShadow;
        c->m_Knockout = m_Knockout;
        c->m_CompositeSource = m_CompositeSource;
        c->m_Passes = m_Passes;
    }
}

void CDropShadowFilter::Describe(CObjectDescriber& d) const
{
    d.Child("color", m_DropShadowColor.get());
    d.Field("blur x", m_BlurX);
    d.Field("blur y", m_BlurY);
    d.Field("angle", m_Angle);
    d.Field("distance", m_Distance);
    d.Field("strength", m_Strength);
    d.Field("inner shadow", static_cast<std::int64_t>(m_InnerShadow));
    d.Field("knockout", static_cast<std::int64_t>(m_Knockout));
    d.Field("composite source", static_cast<std::int64_t>(m_CompositeSource));
    d.Field("passes", static_cast<std::int64_t>(m_Passes));
}

// Blur.

bool CBlurFilter::ReadSWF(CSWFStream* s)
{
    // Blur has no colour: two blur values, then 5 bits of passes and 3 reserved bits that fill the
    // byte.
    m_BlurX = s->GetFixed();
    m_BlurY = s->GetFixed();
    m_Passes = static_cast<std::uint8_t>(s->GetU(5));
    unsigned long reserved = 0;
    // Fails the read when CheckReserved returns false; otherwise the value is kept so that a write
    // gives the same bits back.
    if (!CheckReserved(this, s, 3, &reserved, 0))
        return false;
    m_Reserved = static_cast<std::uint32_t>(reserved);
    return Model::Clean(s);
}

bool CBlurFilter::WriteSWF(CSWFStream* s)
{
    // The reserved bits are written back as stored, so nonzero bits read from a body go out again.
    return s->WriteFixed(m_BlurX) && s->WriteFixed(m_BlurY) && Model::WriteUnsigned(this, s, m_Passes, 5, "value")
        && Model::WriteUnsigned(this, s, m_Reserved, 3, "value") && Model::Clean(s);
}

void CBlurFilter::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CFilter>(this, parent, style, out)) {
        c->m_BlurX = m_BlurX;
        c->m_BlurY = m_BlurY;
        c->m_Passes = m_Passes;
        c->m_Reserved = m_Reserved;
    }
}

void CBlurFilter::Describe(CObjectDescriber& d) const
{
    d.Field("blur x", m_BlurX);
    d.Field("blur y", m_BlurY);
    d.Field("passes", static_cast<std::int64_t>(m_Passes));
    // Reserved bits are shown only when nonzero.
    if (m_Reserved)
        d.Field("reserved", static_cast<std::int64_t>(m_Reserved));
}

// Glow.

bool CGlowFilter::ReadSWF(CSWFStream* s)
{
    // Glow is drop shadow without angle and distance: colour, two blur values, strength, three
    // flags and 5 bits of passes.
    EnsureColor(m_GlowColor, m_Parent);
    if (!ReadColor(m_GlowColor.get(), s))
        return false;
    m_BlurX = s->GetFixed();
    m_BlurY = s->GetFixed();
    m_Strength = s->GetFixed8();
    m_InnerGlow = Model::ReadFlag(s);
    m_Knockout = Model::ReadFlag(s);
    m_CompositeSource = Model::ReadFlag(s);
    m_Passes = static_cast<std::uint8_t>(s->GetU(5));
    return Model::Clean(s);
}

bool CGlowFilter::WriteSWF(CSWFStream* s)
{
    return WriteColor(m_GlowColor.get(), s) && s->WriteFixed(m_BlurX) && s->WriteFixed(m_BlurY)
        && s->WriteFixed8(m_Strength) && Model::WriteFlag(s, m_InnerGlow) && Model::WriteFlag(s, m_Knockout)
        && Model::WriteFlag(s, m_CompositeSource) && Model::WriteUnsigned(this, s, m_Passes, 5, "value") && Model::Clean(s);
}

void CGlowFilter::SetGlowColor(const CColorItem* color)
{
    Model::InstallCopy(m_GlowColor, color, m_Parent, 4);
}

void CGlowFilter::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CFilter>(this, parent, style, out)) {
        c->SetGlowColor(m_GlowColor.get());
        c->m_BlurX = m_BlurX;
        c->m_BlurY = m_BlurY;
        c->m_Strength = m_Strength;
        c->m_InnerGlow = m_InnerGlow;
        c->m_Knockout = m_Knockout;
        c->m_CompositeSource = m_CompositeSource;
        c->m_Passes = m_Passes;
    }
}

void CGlowFilter::Describe(CObjectDescriber& d) const
{
    d.Child("color", m_GlowColor.get());
    d.Field("blur x", m_BlurX);
    d.Field("blur y", m_BlurY);
    d.Field("strength", m_Strength);
    d.Field("inner glow", static_cast<std::int64_t>(m_InnerGlow));
    d.Field("knockout", static_cast<std::int64_t>(m_Knockout));
    d.Field("composite source", static_cast<std::int64_t>(m_CompositeSource));
    d.Field("passes", static_cast<std::int64_t>(m_Passes));
}

// Bevel. The body holds the highlight colour first and the shadow colour second: the
// published format description names them the other way round, but players light the
// bevel with the first colour and shade it with the second.

bool CBevelFilter::ReadSWF(CSWFStream* s)
{
    EnsureColor(m_ShadowColor, m_Parent);
    EnsureColor(m_HighlightColor, m_Parent);
    // Highlight is read before shadow, as the note above explains; swapping the two calls would
    // swap the colours on every read.
    if (!ReadColor(m_HighlightColor.get(), s) || !ReadColor(m_ShadowColor.get(), s))
        return false;
    ReadBevelParameters(*this, s);
    return Model::Clean(s);
}

bool CBevelFilter::WriteSWF(CSWFStream* s)
{
    // Keeps the highlight-then-shadow order of ReadSWF, so a body read and written back keeps its
    // colours in place.
    return WriteColor(m_HighlightColor.get(), s) && WriteColor(m_ShadowColor.get(), s)
        && WriteBevelParameters(*this, s) && Model::Clean(s);
}

void CBevelFilter::SetShadowColor(const CColorItem* color)
{
    Model::InstallCopy(m_ShadowColor, color, m_Parent, 4);
}

void CBevelFilter::SetHighlightColor(const CColorItem* color)
{
    Model::InstallCopy(m_HighlightColor, color, m_Parent, 4);
}

void CBevelFilter::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CFilter>(this, parent, style, out)) {
        c->SetShadowColor(m_ShadowColor.get());
        c->SetHighlightColor(m_HighlightColor.get());
        CopyBevelParameters(*this, *c);
    }
}

void CBevelFilter::Describe(CObjectDescriber& d) const
{
    d.Child("highlight color", m_HighlightColor.get());
    d.Child("shadow color", m_ShadowColor.get());
    DescribeBevelParameters(*this, d);
}

// Gradient glow and gradient bevel.

bool CGradientFilter::ReadSWF(CSWFStream* s)
{
    EnsureList(m_GradientColors, m_Parent, 4, ID_CColorItem);
    // Needed besides EnsureList's style, because an existing list keeps whatever style it was
    // installed with.
    m_GradientColors->SetItemStyle(4);
    // Ratios are single bytes, one per colour.
    EnsureList(m_GradientRatio, m_Parent, m_ItemStyle, ID_CUInt8);
    // One count byte governs both lists: m_NumColors 3 reads three RGBA colours, then three ratio
    // bytes.
    m_NumColors = s->GetU8();
    if (!Model::Clean(s) || !ReadCounted(m_GradientColors.get(), s, m_NumColors)
        || !ReadCounted(m_GradientRatio.get(), s, m_NumColors))
        return false;
    ReadBevelParameters(*this, s);
    return Model::Clean(s);
}

bool CGradientFilter::WriteSWF(CSWFStream* s)
{
    // A missing colour list is left for WriteCounted, which fails after the count byte is written.
    if (m_GradientColors)
        m_GradientColors->SetItemStyle(4);
    // The count byte comes from m_NumColors, and each list must match it or the write fails with a
    // report.
    return s->WriteU8(m_NumColors) && WriteCounted(this, m_GradientColors.get(), s, m_NumColors)
        && WriteCounted(this, m_GradientRatio.get(), s, m_NumColors) && WriteBevelParameters(*this, s) && Model::Clean(s);
}

void CGradientFilter::SetColors(const CSWFItemsDefineCountable* colors)
{
    Model::InstallCopy(m_GradientColors, colors, m_Parent, 4);
}

void CGradientFilter::SetRatios(const CSWFItemsDefineCountable* ratios)
{
    Model::InstallCopy(m_GradientRatio, ratios, m_Parent, 4);
}

void CGradientFilter::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CFilter>(this, parent, style, out)) {
        // The count is copied together with the lists so the copy keeps count and lists agreeing
        // as in the source.
        c->m_NumColors = m_NumColors;
        c->SetColors(m_GradientColors.get());
        c->SetRatios(m_GradientRatio.get());
        CopyBevelParameters(*this, *c);
    }
}

void CGradientFilter::Describe(CObjectDescriber& d) const
{
    d.Field("colors", static_cast<std::int64_t>(m_NumColors));
    d.Child("gradient colors", m_GradientColors.get());
    d.Child("gradient ratios", m_GradientRatio.get());
    DescribeBevelParameters(*this, d);
}

// Convolution.

bool CConvolutionFilter::ReadSWF(CSWFStream* s)
{
    // Matrix entries are floats; the list is created with this filter's item style.
    EnsureList(m_Matrix, m_Parent, m_ItemStyle, ID_CFloat);
    EnsureColor(m_DefaultColor, m_Parent);
    // Width and height bytes, then divisor and bias floats, then width times height matrix floats.
    m_MatrixX = s->GetU8();
    m_MatrixY = s->GetU8();
    m_Divisor = s->GetFloat();
    m_Bias = s->GetFloat();
    // The entry count is computed as unsigned: 3 by 3 gives 9, and the largest, 255 by 255, gives
    // 65025.
    if (!Model::Clean(s) || !ReadCounted(m_Matrix.get(), s, unsigned{m_MatrixX} * m_MatrixY)
        || !ReadColor(m_DefaultColor.get(), s))
        return false;
    unsigned long reserved = 0;
    // Six reserved bits and the clamp and preserve-alpha flags make up the final byte.
    if (!CheckReserved(this, s, 6, &reserved, 0))
        return false;
    m_Reserved = static_cast<std::uint32_t>(reserved);
    m_Clamp = Model::ReadFlag(s);
    m_PreserveAlpha = Model::ReadFlag(s);
    return Model::Clean(s);
}

bool CConvolutionFilter::WriteSWF(CSWFStream* s)
{
    // WriteCounted fails when the matrix length is not m_MatrixX times m_MatrixY, such as a
    // 9-entry list under a 3 by 4 header.
    return s->WriteU8(m_MatrixX) && s->WriteU8(m_MatrixY) && s->WriteFloat(m_Divisor) && s->WriteFloat(m_Bias)
        && WriteCounted(this, m_Matrix.get(), s, unsigned{m_MatrixX} * m_MatrixY)
        && WriteColor(m_DefaultColor.get(), s) && Model::WriteUnsigned(this, s, m_Reserved, 6, "value")
        && Model::WriteFlag(s, m_Clamp) && Model::WriteFlag(s, m_PreserveAlpha) && Model::Clean(s);
}

void CConvolutionFilter::SetMatrix(const CSWFItemsDefineCountable* matrix)
{
    Model::InstallCopy(m_Matrix, matrix, m_Parent, 4);
}

void CConvolutionFilter::SetDefaultColor(const CColorItem* color)
{
    Model::InstallCopy(m_DefaultColor, color, m_Parent, 4);
}

void CConvolutionFilter::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CFilter>(this, parent, style, out)) {
        // The dimensions are copied along with the matrix, so the copy's header and list agree.
        c->m_MatrixX = m_MatrixX;
        c->m_MatrixY = m_MatrixY;
        c->m_Divisor = m_Divisor;
        c->m_Bias = m_Bias;
        c->SetMatrix(m_Matrix.get());
        c->SetDefaultColor(m_DefaultColor.get());
        c->m_Reserved = m_Reserved;
        c->m_Clamp = m_Clamp;
        c->m_PreserveAlpha = m_PreserveAlpha;
    }
}

void CConvolutionFilter::Describe(CObjectDescriber& d) const
{
    d.Field("matrix x", static_cast<std::int64_t>(m_MatrixX));
    d.Field("matrix y", static_cast<std::int64_t>(m_MatrixY));
    d.Field("divisor", static_cast<double>(m_Divisor));
    d.Field("bias", static_cast<double>(m_Bias));
    d.Child("matrix", m_Matrix.get());
    d.Child("default color", m_DefaultColor.get());
    if (m_Reserved)
        d.Field("reserved", static_cast<std::int64_t>(m_Reserved));
    d.Field("clamp", static_cast<std::int64_t>(m_Clamp));
    d.Field("preserve alpha", static_cast<std::int64_t>(m_PreserveAlpha));
}

// Colour matrix.

bool CColorMatrixFilter::ReadSWF(CSWFStream* s)
{
    EnsureList(m_Matrix, m_Parent, m_ItemStyle, ID_CFloat);
    // The body is only this fixed-length list, with no header or trailing bits.
    return ReadCounted(m_Matrix.get(), s, kColorMatrixEntries);
}

bool CColorMatrixFilter::WriteSWF(CSWFStream* s)
{
    // A list of any length other than 20 is reported and not written.
    return WriteCounted(this, m_Matrix.get(), s, kColorMatrixEntries);
}

void CColorMatrixFilter::SetMatrix(const CSWFItemsDefineCountable* matrix)
{
    Model::InstallCopy(m_Matrix, matrix, m_Parent, 4);
}

void CColorMatrixFilter::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CFilter>(this, parent, style, out))
        c->SetMatrix(m_Matrix.get());
}

void CColorMatrixFilter::Describe(CObjectDescriber& d) const
{
    d.Child("matrix", m_Matrix.get());
}

// The filter item and the list.

void CFilterItem::SetFilterType(int type)
{
    // Type 6, for example, becomes an empty colour matrix filter; a type outside 0 to 7 is
    // reported at level 7 and leaves both type and filter as they were.
    const int classId = FilterClassOfType(type);
    if (classId == ID_Unknown) {
        Report(kBadValue, 0, 7, "Filter");
        return;
    }
    // Built by the factory under this item's parent with style 4; if no creator is registered for
    // the class, nothing changes.
    SWFObjectPtr filter = NewInstance(classId, m_Parent, 4);
    if (!filter)
        return;
    // Every class FilterClassOfType names derives from CFilter, so the cast holds; the previous
    // filter is destroyed here.
    m_Filter.reset(static_cast<CFilter*>(filter.release()));
    // The type is set only after the filter is in place, so a failed creation leaves type and
    // filter still matching.
    m_FilterType = type;
}

void CFilterItem::SetFilterObject(const CFilter* filter)
{
    // Null is ignored, and so is the filter this item already holds.
    if (filter == nullptr || filter == m_Filter.get())
        return;
    // The item keeps its own copy, made under its parent with style 4; if copying fails, the
    // current filter stays.
    std::unique_ptr<CFilter> copy = filter->Copy<CFilter>(m_Parent, 4);
    if (!copy)
        return;
    // The type comes from matching the copy's class id against all eight types; a class matching
    // none leaves m_FilterType as it was.
    for (int type = DropShadow; type <= GradientBevel; ++type)
        if (FilterClassOfType(type) == copy->GetClassID())
            m_FilterType = type;
    m_Filter = std::move(copy);
}

bool CFilterItem::ReadSWF(CSWFStream* s)
{
    // The sink hears of each filter before any of its bytes are read.
    if (CSWFMessageSink* sink = GetSink())
        sink->OnFilter();
    std::uint8_t id = 0;
    // A stream that has no id byte left fails the item.
    if (!s->ReadU8(&id))
        return false;
    // An unknown FilterID fails the item: reading another filter's body from the
    // bytes that follow would only misparse them.
    if (FilterClassOfType(id) == ID_Unknown) {
        Report(kBadValue, 0, 7, "Filter");
        return false;
    }
    // Replaces any filter held before with an empty one of the id's class, which then reads the
    // body.
    SetFilterType(id);
    // Fails when the item is left with no filter.
    if (!m_Filter)
        return false;
    // Style 4 again, so the body's colours read as RGBA.
    m_Filter->SetItemStyle(4);
    return m_Filter->ReadSWF(s);
}

bool CFilterItem::WriteSWF(CSWFStream* s)
{
    if (CSWFMessageSink* sink = GetSink())
        sink->OnFilter();
    // An item never given a type (m_FilterType None) fails here, so no out-of-range id byte is
    // written.
    if (!m_Filter || FilterClassOfType(m_FilterType) == ID_Unknown)
        return false;
    m_Filter->SetItemStyle(4);
    // The id byte comes from m_FilterType, not from the filter's class, so the two must match for
    // the body to read back as the same filter.
    return s->WriteU8(static_cast<std::uint8_t>(m_FilterType)) && m_Filter->WriteSWF(s);
}

void CFilterItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        // Setting the type first gives the copy a filter of the right class even when this item
        // has none; SetFilterObject then replaces it with a copy of the actual filter.
        c->SetFilterType(m_FilterType);
        c->SetFilterObject(m_Filter.get());
    }
}

void CFilterItem::Describe(CObjectDescriber& d) const
{
    d.Field("filter type", static_cast<std::int64_t>(m_FilterType));
    d.Child("filter", m_Filter.get());
}

CFilterListItem::CFilterListItem(CSWFObject* parent, unsigned char style) : CSWFItemsByteCount(parent, style)
{
    // Each entry of the list is read as a filter item carrying its own FilterID.
    m_DefaultClassID = ID_CFilterItem;
}
