/*
 * Builds the bitmap filters that PlaceObject3 and button records carry, and copies them in and
 * out. FilterClassOfType turns a FilterID byte from 0 to 7 into the class that reads that filter's
 * body. CFilterItem uses it three ways: on read, the byte picks the class, then the new filter
 * reads its own body; on write, the byte goes out before the body; on copy, the type comes first
 * and the body second. Every member and filter made here gets item style 4, so its colours carry
 * alpha.
 */
#include "LowCore/display/Filters.h"

#include "LowCore/core/Describe.h"
#include "LowCore/core/ModelSupport.h"
#include "LowCore/core/ObjectFactory.h"
#include "LowCore/core/SWFStream.h"

namespace {

int FilterClassOfType(int type)
{
    // The order follows TFilterType, so FilterID 3 gives ID_CBevelFilter and 4 gives
    // ID_CGradientGlowFilter.
    static const int classes[] = {ID_CDropShadowFilter, ID_CBlurFilter, ID_CGlowFilter, ID_CBevelFilter,
                                  ID_CGradientGlowFilter, ID_CConvolutionFilter, ID_CColorMatrixFilter,
                                  ID_CGradientBevelFilter};
    // A negative ID or one above 7 gives ID_Unknown.
    return (type >= 0 && type <= 7) ? classes[type] : ID_Unknown;
}

} // namespace

// The setters copy a member in under the filters' item style.

void CDropShadowFilter::SetDropShadowColor(const CColorItem* color)
{
    Model::InstallCopy(m_DropShadowColor, color, m_Parent, 4);
}

void CGlowFilter::SetGlowColor(const CColorItem* color)
{
    Model::InstallCopy(m_GlowColor, color, m_Parent, 4);
}

void CBevelFilter::SetShadowColor(const CColorItem* color)
{
    Model::InstallCopy(m_ShadowColor, color, m_Parent, 4);
}

void CBevelFilter::SetHighlightColor(const CColorItem* color)
{
    Model::InstallCopy(m_HighlightColor, color, m_Parent, 4);
}

void CGradientFilter::SetColors(const CSWFItemsDefineCountable* colors)
{
    Model::InstallCopy(m_GradientColors, colors, m_Parent, 4);
}

void CGradientFilter::SetRatios(const CSWFItemsDefineCountable* ratios)
{
    Model::InstallCopy(m_GradientRatio, ratios, m_Parent, 4);
}

void CConvolutionFilter::SetMatrix(const CSWFItemsDefineCountable* matrix)
{
    Model::InstallCopy(m_Matrix, matrix, m_Parent, 4);
}

void CConvolutionFilter::SetDefaultColor(const CColorItem* color)
{
    Model::InstallCopy(m_DefaultColor, color, m_Parent, 4);
}

void CColorMatrixFilter::SetMatrix(const CSWFItemsDefineCountable* matrix)
{
    Model::InstallCopy(m_Matrix, matrix, m_Parent, 4);
}

// The filter item and the list.

void CFilterItem::SetFilterType(int type)
{
    const int classId = FilterClassOfType(type);
    if (classId == ID_Unknown) {
        Report(kBadValue, 0, 7, "Filter");
        return;
    }
    // m_Filter and m_FilterType change only after the instance is made, so a failed creation
    // leaves the item as it was.
    SWFObjectPtr filter = NewInstance(classId, m_Parent, 4);
    if (!filter)
        return;
    m_Filter.reset(static_cast<CFilter*>(filter.release()));
    m_FilterType = type;
}

void CFilterItem::SetFilterObject(const CFilter* filter)
{
    // Null, or the held filter itself, changes nothing.
    if (filter == nullptr || filter == m_Filter.get())
        return;
    std::unique_ptr<CFilter> copy = filter->Copy<CFilter>(m_Parent, 4);
    if (!copy)
        return;
    // The type comes from the copy's class. A class outside the eight keeps the old m_FilterType
    // while the filter is still replaced.
    for (int type = DropShadow; type <= GradientBevel; ++type)
        if (FilterClassOfType(type) == copy->GetClassID())
            m_FilterType = type;
    m_Filter = std::move(copy);
}

bool CFilterItem::ReadSWF(CSWFStream* s)
{
    if (CSWFMessageSink* sink = GetSink())
        sink->OnFilter();
    std::uint8_t id = 0;
    if (!s->ReadU8(&id))
        return false;
    // An unknown FilterID fails the item: reading another filter's body from the
    // bytes that follow would only misparse them.
    if (FilterClassOfType(id) == ID_Unknown) {
        Report(kBadValue, 0, 7, "Filter");
        return false;
    }
    SetFilterType(id);
    // SetFilterType can leave m_Filter empty when it cannot create the class.
    if (!m_Filter)
        return false;
    m_Filter->SetItemStyle(4);
    return m_Filter->ReadSWF(s);
}

bool CFilterItem::WriteSWF(CSWFStream* s)
{
    if (CSWFMessageSink* sink = GetSink())
        sink->OnFilter();
    // An item whose type is still None, or that has no filter, writes nothing and fails.
    if (!m_Filter || FilterClassOfType(m_FilterType) == ID_Unknown)
        return false;
    m_Filter->SetItemStyle(4);
    return s->WriteU8(static_cast<std::uint8_t>(m_FilterType)) && m_Filter->WriteSWF(s);
}

void CFilterItem::MakeCopy(CSWFObject* parent, unsigned char style, SWFObjectPtr& out) const
{
    if (auto* c = CopyAs<CSWFItem>(this, parent, style, out)) {
        // The type makes an empty filter of the right class first. The filter copy then replaces
        // it, so a source without a filter still gets one.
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
    // Entries read without a class of their own become filter items.
    m_DefaultClassID = ID_CFilterItem;
}
