#pragma once

#include "convert/VersionEnquirer.h"
#include "detectors/Registries.h"
#include "distiller/Pools.h"
#include "options/Tuning.h"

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
class CColorDefsList;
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

// Progress of a conversion, counted in timeline frames: every frame counts while it
// exists, and built ones count as done.
class CProgress {
public:
    explicit CProgress(CInterface* messages) : m_Messages(messages) {}

    void Reset();
    void FrameMade() { ++m_Total; }
    void FrameBuilt();
    void FrameGone();

    std::int32_t m_Total = 0;
    std::int32_t m_Built = 0;
    std::int32_t m_BuiltAlive = 0;

private:
    // Sends the percentage when it changed since it was last sent.
    void Send();

    CInterface* m_Messages;
    int m_LastSent = -1;
};

// One conversion from the intermediate model to a document, and the context every
// detector and migrator works in: the options, the interface, the document, the
// version negotiation and the pools of what is converted already.
class CDistiller {
public:
    CDistiller(const Tuning& tuning, CInterface* messages);
    CDistiller(const CDistiller&) = delete;
    CDistiller& operator=(const CDistiller&) = delete;
    ~CDistiller();

    // Builds the document; on success `fla` holds it and `classes` the rebuilt
    // ActionScript 2 classes (empty when there are none). A failed step has reported.
    bool Distill(RavuRiza::CRavuRizaSwf* model, std::unique_ptr<Fla::CFla>& fla, std::unique_ptr<AS2::OopInfo>& classes);

    void Init(RavuRiza::CRavuRizaSwf* model);
    bool AddPalette();
    bool ProcessHeader();
    bool ProcessTimeLine();
    bool ProcessLibrary();
    void Done();

    const Tuning& GetTuning() const { return m_Tuning; }
    CInterface* GetInterface() const { return m_Interface; }
    CTimeLineDetectorApplier& GetTimeLineApplier() { return *m_TimeLineApplier; }
    CLayerDetectorApplier& GetLayerApplier() { return *m_LayerApplier; }
    CLibItemDetectorApplier& GetLibItemApplier() { return *m_LibItemApplier; }
    CProgress& GetProgress() { return m_Progress; }
    RavuRiza::CRavuRizaSwf* GetModel() const { return m_Model; }
    Fla::CFla* GetDocument() const { return m_Document.get(); }
    AS2::OopInfo* GetClasses() const { return m_Classes.get(); }
    VersionEnquirer& GetEnquirer() { return *m_Enquirer; }
    void SetEnquirer(std::unique_ptr<VersionEnquirer> enquirer) { m_Enquirer = std::move(enquirer); }
    // The SWF version of the movie being converted.
    int GetSwfVersion() const;

    // How deep symbols may be filled inside one another: a symbol's timeline is built
    // while the timeline that places it is built.
    static constexpr int kMaxSymbolNesting = 64;
    // Converts a scene into a symbol's timeline. With kMaxSymbolNesting symbols being
    // filled already, the symbol stays empty and a warning names it: its instances are
    // still placed and show nothing.
    bool MigrateSymbol(RavuRiza::CScene& scene, Fla::CSymbol* symbol, std::uint32_t id);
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

private:
    Tuning m_Tuning;
    CInterface* m_Interface;
    std::unique_ptr<CTimeLineDetectorApplier> m_TimeLineApplier;
    std::unique_ptr<CLayerDetectorApplier> m_LayerApplier;
    std::unique_ptr<CLibItemDetectorApplier> m_LibItemApplier;
    CProgress m_Progress;
    RavuRiza::CRavuRizaSwf* m_Model = nullptr;
    std::unique_ptr<Fla::CFla> m_Document;
    std::unique_ptr<AS2::OopInfo> m_Classes;
    std::unique_ptr<VersionEnquirer> m_Enquirer;
    int m_SymbolNesting = 0;
    std::bitset<RavuRiza::kLibItemTypes> m_UnconvertedNoted;
};

// Solid colour definition i * 21 + j takes the colour of row i, column j.
void SetPalette(const Palette& palette, Fla::CColorDefsList& list);

} // namespace Tavro
