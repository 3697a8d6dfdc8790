#pragma once

#include "fla/common/IdentifierGenerator.h"
#include "fla/component/SwfNode.h"
#include "fla/drawing/Basics.h"
#include "fla/media/Media.h"
#include "fla/media/PngMediaBitsData.h"
#include "fla/timeline/SwfFile.h"
#include "fla/timeline/SwfParameter.h"

#include <memory>
#include <string>
#include <vector>

namespace Fla {

class CSwfPage;

// The payload of a component page: its stream stays empty.
class CEmptyMediaSwfData : public CMediaData<CSwfPage> {
public:
    static constexpr MediaSwfDataType kKey = MediaSwfEmpty;

    static std::unique_ptr<CMediaData<CSwfPage>> Create(const CMediaData<CSwfPage>* prototype);

    void Write(CStream&) const override {}
    void Adopt(CSwfPage&) override {}
};

// A compiled clip of a component package in the library: its compiled files, icon,
// parameters and description. Only documents of authoring version 7 and later hold one.
class CSwfPage : public CMedia {
public:
    CSwfPage(CMediaDataObject* payload, CIdentifierGenerator& identifiers);

    void Write(CStream& out) const override;
    const CMfcClass& GetClass() const override { return m_MfcClass; }

    static const CMfcClass m_MfcClass;

    // A new parameter at the end of the list, with an identifier of the document's.
    // References to earlier parameters may not survive the call.
    CSwfParameter& AddParameter();

    std::vector<CSwfParameter> m_Parameters;
    std::string m_Tooltip;
    CSwfFile m_Implementation;
    CSwfFile m_LivePreview;
    CSwfFile m_CustomUI;
    std::string m_ClassName;
    std::string m_Source;     // the component's description as the package has it
    std::string m_PageId;     // also the item's name and its linkage identifier
    CRectangle m_MovieBounds;
    CSwfNode m_Node;
    CPngMediaBitsData m_Icon;

private:
    // The bitmap item written ahead of the icon; it has no stream of its own.
    CMediaBits m_IconItem{nullptr};
    CIdentifierGenerator& m_Identifiers;
};

} // namespace Fla
