/*
 * Defines a component page's empty payload and registers its creator with the media factory. It
 * also writes the page's record: the media head, tooltip, class name, three compiled files,
 * parameters, description, icon, identifier, bounds and node tree. Several fields are added or
 * changed by stream version.
 */
#include "fla/component/SwfPage.h"

#include "fla/media/MediaFactory.h"

namespace Fla {

const CMfcClass CSwfPage::m_MfcClass{"CSwfPage", 1};

std::unique_ptr<CMediaData<CSwfPage>> CEmptyMediaSwfData::Create(const CMediaData<CSwfPage>* prototype)
{
    // Builds the empty payload through CreatePayload from the given prototype.
    return CreatePayload<CEmptyMediaSwfData>(prototype);
}

void RegisterCreators(CParametrizedFactory<CMediaData<CSwfPage>, MediaSwfDataType>::CreatorRegistrator& registry)
{
    // Registering under kKey lets the factory build this payload when that key is asked for.
    registry.RegisterCreator(CEmptyMediaSwfData::kKey, &CEmptyMediaSwfData::Create);
}

CSwfPage::CSwfPage(CMediaDataObject* payload, CIdentifierGenerator& identifiers)
    : CMedia(payload), m_Identifiers(identifiers)
{
}

CSwfParameter& CSwfPage::AddParameter()
{
    // emplace_back may reallocate the vector, which is why earlier references can be lost. The new
    // parameter takes the document's generator, so its identifier comes from the shared sequence.
    return m_Parameters.emplace_back(m_Identifiers);
}

void CSwfPage::Write(CStream& out) const
{
    // The records of a page exist from version 2 on; the document never writes one
    // into a version-1 file, and a direct caller gets the version-2 form.
    const CStream::Version version = out.GetVersion();
    CMedia::Write(out);
    out.WriteByte(out.ByVersion<std::uint8_t>(5, 5, 6, 7));
    out.WriteLong(1);
    out.WriteWidePascalString(m_Tooltip);
    out.WriteLong(0);
    out.WriteLong(1);
    out.WriteLong(0);
    out.WriteWidePascalString(m_ClassName);
    m_Implementation.Write(out);
    m_LivePreview.Write(out);
    m_CustomUI.Write(out);
    out.WriteWidePascalString("");
    out.WriteByte(2);
    WriteParameters(m_Parameters, out);
    out.WriteLong(0);
    out.WriteWideActionsString(m_Source);
    out.WriteLong(0);
    out.WriteLong(1);
    // The icon's bitmap item record comes first, then the icon's pixel payload.
    m_IconItem.Write(out);
    m_Icon.Write(out);
    // Versions 3 and 4 add a long here, and version 4 adds a further block.
    if (version >= CStream::Version3)
        out.WriteLong(0);
    if (version == CStream::Version4) {
        out.WriteLong(1);
        out.WriteWidePascalString("");
        out.WriteLong(0);
        out.WriteLong(0);
    }
    out.WriteByte(out.ByVersion<std::uint8_t>(3, 3, 4, 5));
    out.WriteWidePascalString(m_PageId);
    m_MovieBounds.WriteBoundBox(out);
    m_Node.Write(out);
    // Version 3 ends with 7, 0, 2 and version 4 with 7, 9, 3, 0 and an empty string; versions 1
    // and 2 end at the node tree.
    if (version == CStream::Version3) {
        for (std::uint32_t value : {7u, 0u, 2u})
            out.WriteLong(value);
    } else if (version == CStream::Version4) {
        for (std::uint32_t value : {7u, 9u, 3u, 0u})
            out.WriteLong(value);
        out.WriteWidePascalString("");
    }
}

} // namespace Fla
