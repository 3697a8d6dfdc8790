#pragma once

#include "flaer/context/Conversion.h"
#include "flaer/distiller/Registries.h"

#include <cstdint>
#include <memory>

class CInterface;

namespace AS2 {
class OopInfo;
}

namespace Fla {
class CColorDefsList;
class CFla;
class CSymbol;
}

namespace RavuRiza {
class CRavuRizaSwf;
class CScene;
}

namespace Tavro {

class CTimelineStops;

// Progress of a conversion, counted in timeline frames: every frame counts while it
// exists, and built ones count as done.
class CProgress {
public:
    explicit CProgress(CInterface* messages) : m_Messages(messages) {}

    void Reset();
    void FrameMade() { ++m_Total; }
    // `count` frames about to be made count as made from now on...
    void FramesForeseen(std::size_t count) { m_Total += static_cast<std::int32_t>(count); }
    // ...and once made, they count once.
    void ForeseenFramesMade(std::size_t count) { m_Total -= static_cast<std::int32_t>(count); }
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

// The driver of one conversion from the intermediate model to a document: it walks
// the header, the timelines (layers parsed, detectors applied, migrators run) and the
// library, and is the context every migrator works in.
class CDistiller : public CConversion {
public:
    CDistiller(const Tuning& tuning, CInterface* messages);
    ~CDistiller() override;

    // Builds the document; on success `fla` holds it and `classes` the rebuilt
    // ActionScript 2 classes (empty when there are none). A failed step has reported.
    bool Distill(RavuRiza::CRavuRizaSwf* model, std::unique_ptr<Fla::CFla>& fla, std::unique_ptr<AS2::OopInfo>& classes);

    void Init(RavuRiza::CRavuRizaSwf* model);
    bool AddPalette();
    bool ProcessHeader();
    bool ProcessTimeLine();
    bool ProcessLibrary();
    void Done();

    CTimeLineDetectorApplier& GetTimeLineApplier() { return *m_TimeLineApplier; }
    CLayerDetectorApplier& GetLayerApplier() { return *m_LayerApplier; }
    CLibItemDetectorApplier& GetLibItemApplier() { return *m_LibItemApplier; }
    CProgress& GetProgress() { return m_Progress; }

    // How deep symbols may be filled inside one another: a symbol's timeline is built
    // while the timeline that places it is built.
    static constexpr int kMaxSymbolNesting = 64;
    // With kMaxSymbolNesting symbols being filled already, the symbol stays empty.
    bool MigrateSymbol(RavuRiza::CScene& scene, Fla::CSymbol* symbol, std::uint32_t id) override;
    bool ApplyItemMigrator(CFrameMigrator& migrator) override;
    // Where the movie's scripts may stop its timelines, read from them when first asked.
    const CTimelineStops& GetTimelineStops();

private:
    std::unique_ptr<CTimeLineDetectorApplier> m_TimeLineApplier;
    std::unique_ptr<CLayerDetectorApplier> m_LayerApplier;
    std::unique_ptr<CLibItemDetectorApplier> m_LibItemApplier;
    CProgress m_Progress;
    int m_SymbolNesting = 0;
    std::unique_ptr<CTimelineStops> m_TimelineStops;
};

// Solid colour definition i * 21 + j takes the colour of row i, column j.
void SetPalette(const Palette& palette, Fla::CColorDefsList& list);

} // namespace Tavro
