#pragma once

#include "LowCoreBase/base/Interface.h"
#include "fla/Factory.h"
#include "fla/FlaStream.h"
#include "fla/common/IdentifierGenerator.h"
#include "fla/component/SwfPage.h"
#include "fla/document/Page.h"
#include "fla/drawing/ColorDef.h"
#include "fla/media/MediaFactory.h"
#include "fla/timeline/Folder.h"

#include <cstdint>
#include <string>

namespace Fla {

// The root of a document: it owns every page, symbol, media item and folder, holds the
// document settings and palettes, and saves the whole as a compound file.
class CFla : public CObject {
public:
    enum GridFlags : std::uint8_t { ShowGrid = 0x01, GridOption = 0x02, SnapToGrid = 0x04 };

    // One page, the default palettes and the default settings.
    CFla();
    CFla(const CFla&) = delete;
    CFla& operator=(const CFla&) = delete;
    ~CFla() override;

    // What becomes of the timelines of pages and symbols once their streams are written:
    // kept, or freed at once, for a document saved once and then thrown away, which is
    // then never held twice, as objects and as the bytes being written.
    enum class Timelines { Keep, Release };
    // Writes the compound file to `out`. False when the file cannot be written or the
    // document holds more than the format can number; GetSaveError says why.
    bool Save(::CStream* out, CStream::Version version, Timelines timelines = Timelines::Keep);
    const std::string& GetSaveError() const { return m_SaveError; }

    // Numbers the streams and gives every library entry its id.
    void Renumerate();

    // The body of "Contents".
    void Write(CStream& out) const override;
    void WritePropsForMX(CStream& out) const;
    void WritePropsForMX2004(CStream& out) const;

    // Where warnings about the saved document go (nothing is said by default).
    void SetInterface(CInterface* messages);
    CIdentifierGenerator& GetIdentifiers() { return m_Identifiers; }

    CPage* GetFirstPage() const { return m_FirstPage; }

    void MakeDefaultSolidPalette();
    void MakeDefaultGradientPalette();

private:
    // Before the factories, whose items draw identifiers from it.
    CIdentifierGenerator m_Identifiers;

public:
    CFactory<CSymbol> m_Symbols;
    CFactory<CPage> m_Pages;
    CBitsFactory m_Bits{m_Identifiers};
    CSoundFactory m_Sounds{m_Identifiers};
    CVideoFactory m_Videos{m_Identifiers};
    // Component pages; a version-1 document cannot hold them and is saved without.
    CSwfPageFactory m_SwfPages{m_Identifiers};
    CFactory<CFolder> m_Folders;

    CColorDefsList m_SolidColors;
    CColorDefsList m_GradientColors;
    CColor m_Background{255, 255, 255, 255};
    CColor m_SecondColor{192, 192, 192, 255};
    CColor m_ThirdColor{0, 0, 0, 255};
    CRectangle m_Stage{0, 11000, 0, 8000};
    float m_FrameRate = 12.0f;
    std::int32_t m_RulerUnits = 5;
    bool m_ShowRulers = false;
    std::int32_t m_GridSnapAccuracy = 2;
    std::uint8_t m_GridFlags = 0;
    std::int32_t m_GridSetting3 = 2;
    std::uint8_t m_OptionBits = 0;          // bits 0 to 2
    std::uint8_t m_PlayerVersion = 6;
    std::uint8_t m_ActionScriptVersion = 1;
    std::string m_ClassPath;

private:
    // The media items written at a version: component pages only from version 2 on.
    std::size_t GetMediaCount(CStream::Version version) const;
    bool CheckCapacity(CStream::Version version);
    bool Fail(std::string reason);

    CPage* m_FirstPage;
    CInterface* m_Messages;
    std::string m_SaveError;
};

} // namespace Fla
