/*
 * Builds the movie model from a parsed SWF document. Load runs ReadHeader before FillModel because
 * the library is created with the header's version. FillModel then records the JPEG tables and
 * background colour and fills the main scene.
 */
#include "flaer/model/RavuRizaSwf.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/TagTable.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/movie/SWF.h"

namespace RavuRiza {

bool CRavuRizaSwf::Load(CSWF* swf)
{
    ReadHeader(swf);
    FillModel(swf);
    return true;
}

void CRavuRizaSwf::ReadHeader(CSWF* swf)
{
    const CHeaderItem* header = swf->m_Header.get();
    if (!header)
        return;
    if (const CRectItem* rect = header->m_FrameRect.get()) {
        m_XMin = rect->m_Xmin;
        m_XMax = rect->m_Xmax;
        m_YMin = rect->m_Ymin;
        m_YMax = rect->m_Ymax;
    }
    // The frame rate's fixed-point value is narrowed to float. Without a header, the defaults
    // declared in the class stay.
    m_FrameRate = static_cast<float>(header->m_FrameRate.ToDouble());
    m_Compressed = header->m_Compressed ? 1 : 0;
    m_Version = header->m_Version;
}

void CRavuRizaSwf::FillModel(CSWF* swf)
{
    // Without a header the version is still 0 here, and names are decoded for that version.
    m_Library = std::make_unique<CLib>(m_Version, m_Messages);
    const CTagsItem* tags = swf->m_Tags.get();
    if (!tags)
        return;
    for (int i = 0; i < tags->GetSize(); ++i) {
        CTag* tag = tags->GetTag(i);
        if (tag->GetClassID() == ID_CUnKnownTag)
            continue;
        // A later tag of the same kind overwrites an earlier one, so the last JPEGTables and the
        // last background colour win.
        if (tag->m_TagCode == SwfTag::JPEGTables)
            m_JpegTables = tag;
        else if (tag->m_TagCode == SwfTag::SetBackgroundColor)
            if (auto* background = dyn_cast<CSetBackGroundColorTag>(tag))
                m_BackgroundColor = background->m_Color.get();
    }
    FillScene(m_Scene, *m_Library, tags, false);
}

} // namespace RavuRiza
