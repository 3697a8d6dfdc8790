#pragma once

#include "flaer/context/Pools.h"
#include "flaer/context/VersionEnquirer.h"
#include "flaer/model/Library.h"
#include "flaer/options/Tuning.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

class CInterface;

namespace AS2 {
class OopInfo;
}

namespace Fla {
class CFla;
class CMediaBits;
class CMediaSound;
class CMediaVideoStream;
class CSwfPage;
class CSymbol;
}

namespace RavuRiza {
class CRavuRizaSwf;
class CScene;
class CStreamSoundLibItem;
}

namespace Tavro {

class CFrameMigrator;

// What a migrator sees of the conversion it works for: the options, the messages, the
// movie's version, the document being built with what is converted into it already,
// the version negotiation, and the two ways back into the driver (the timeline of a
// symbol, and the migrator of another item). The driver (CDistiller) makes it.
class CConversion {
public:
    CConversion(const Tuning& tuning, CInterface* messages);
    CConversion(const CConversion&) = delete;
    CConversion& operator=(const CConversion&) = delete;
    virtual ~CConversion();

    const Tuning& GetTuning() const { return m_Tuning; }
    CInterface* GetInterface() const { return m_Interface; }
    RavuRiza::CRavuRizaSwf* GetModel() const { return m_Model; }
    Fla::CFla* GetDocument() const { return m_Document.get(); }
    AS2::OopInfo* GetClasses() const { return m_Classes.get(); }
    VersionEnquirer& GetEnquirer() { return *m_Enquirer; }
    void SetEnquirer(std::unique_ptr<VersionEnquirer> enquirer) { m_Enquirer = std::move(enquirer); }
    // The SWF version of the movie being converted.
    int GetSwfVersion() const;

    // Converts a scene into a symbol's timeline. Symbols nested too deep stay empty,
    // with a warning naming them: their instances are still placed and show nothing.
    virtual bool MigrateSymbol(RavuRiza::CScene& scene, Fla::CSymbol* symbol, std::uint32_t id) = 0;
    // Runs the migrator of the item's kind (CFrameMigrator::Migrate is the way in);
    // false when no migrator takes that kind.
    virtual bool ApplyItemMigrator(CFrameMigrator& migrator) = 0;
    // Says once per kind that items of this kind are not converted, so a document
    // that lacks them never passes for a complete one.
    void NoteUnconverted(RavuRiza::LibItemType kind);

    CFontPool m_FontPool;
    CPool<std::uint16_t, Fla::CSymbol*> m_SymbolPool;
    CFolderPool m_FolderPool;
    CPool<std::uint16_t, Fla::CMediaBits*> m_BitmapPool;
    CPool<std::uint16_t, Fla::CMediaSound*> m_SoundPool;
    CPool<std::uint16_t, Fla::CMediaVideoStream*> m_VideoPool;
    CPool<RavuRiza::CStreamSoundLibItem*, Fla::CMediaSound*> m_StreamSoundPool;
    CPool<std::uint16_t, Fla::CSwfPage*> m_ComponentPagePool;
    // Export names of library items that belong to recognised components.
    std::set<std::string> m_SkippedExportNames;
    // Shapes and morphs drawn straight into a frame, by character id: the library pass
    // leaves them out, since the document holds them already.
    std::set<std::uint16_t> m_DrawnIntoFrames;
    // Morphs the log has said are shown at their own ratios, by character id.
    std::set<std::uint16_t> m_MorphsAtRatios;
    // The clips that show a placed morph as the movie shows it, by character id, the
    // first and the last ratio the clip shows and its length in frames: a clip of one
    // frame holds one ratio, a longer one tweens evenly from the first to the last.
    using MorphClip = std::array<std::uint16_t, 4>;
    CPool<MorphClip, Fla::CSymbol*> m_MorphClips;
    // Morphs the log has said are shown as clips of their ratios, by character id.
    std::set<std::uint16_t> m_MorphsAsClips;

protected:
    // A fresh document for `model`, and empty pools.
    void Begin(RavuRiza::CRavuRizaSwf* model);
    // Empties the pools and drops what was not handed out.
    void End();

    Tuning m_Tuning;
    CInterface* m_Interface;
    RavuRiza::CRavuRizaSwf* m_Model = nullptr;
    std::unique_ptr<Fla::CFla> m_Document;
    std::unique_ptr<AS2::OopInfo> m_Classes;

private:
    std::unique_ptr<VersionEnquirer> m_Enquirer;
    std::bitset<RavuRiza::kLibItemTypes> m_UnconvertedNoted;
};

} // namespace Tavro
