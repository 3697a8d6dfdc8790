/*
 * Runs one conversion from the intermediate movie model to a document. Distill calls Init, then
 * AddPalette, ProcessHeader, ProcessTimeLine and ProcessLibrary in that order, stopping at the
 * first that fails, and calls Done on both exits. MigrateSymbol builds a symbol's timeline with a
 * fresh CTimeLine and limits how deeply such builds nest. The stops cache and the progress
 * counters are reset by Init, so each Distill call starts them afresh. CProgress turns counts of
 * made, built and removed frames into percentages for the interface.
 */
#include "flaer/distiller/Distiller.h"

#include "LowCore/movie/ValueItems.h"
#include "LowCoreBase/base/Interface.h"
#include "as2/classes/AS2Definition.h"
#include "fla/document/Fla.h"
#include "flaer/context/FrameMigrator.h"
#include "flaer/distiller/TimeLine.h"
#include "flaer/distiller/TimelineStops.h"
#include "flaer/log/LogStrings.h"
#include "flaer/model/RavuRizaSwf.h"

#include <algorithm>

namespace Tavro {

void CProgress::Reset()
{
    m_Total = 0;
    m_Built = 0;
    m_BuiltAlive = 0;
    // -1 matches no percentage, so the first percentage computed after a reset is sent.
    m_LastSent = -1;
}

void CProgress::FrameBuilt()
{
    ++m_Built;
    ++m_BuiltAlive;
    Send();
}

void CProgress::FrameGone()
{
    // A removed frame is taken first from the built frames still alive, and only when none is
    // alive does it shrink the total; m_Built and m_Total go on counting a built frame after it is
    // gone.
    if (m_BuiltAlive > 0)
        --m_BuiltAlive;
    else
        --m_Total;
    Send();
}

void CProgress::Send()
{
    const std::uint32_t total = static_cast<std::uint32_t>(m_Total);
    // No frame left to build (the detectors removed every one) is all done; frames
    // dropped before any is built leave nothing to tell but the 0 every job starts from.
    if (total != 0 && m_Built == 0)
        return;
    // Example: 3 of 8 frames built gives 300 / 8 = 37, since the unsigned division truncates.
    const int percent = total == 0 ? 100 : static_cast<std::uint8_t>(static_cast<std::uint32_t>(m_Built) * 100u / total);
    // The programs may wait on every update; unchanged figures are not sent again.
    if (percent == m_LastSent)
        return;
    m_LastSent = percent;
    m_Messages->SetPercentDone(static_cast<char>(percent));
}

CDistiller::CDistiller(const Tuning& tuning, CInterface* messages)
    : CConversion(tuning, messages),
      m_TimeLineApplier(CreateApplier<CTimeLineDetectorRegistry>()),
      m_LayerApplier(CreateApplier<CLayerDetectorRegistry>()),
      m_LibItemApplier(CreateApplier<CLibItemDetectorRegistry>()),
      m_Progress(messages)
{
    m_Tuning.script.scriptTuning.profile = tuning.profile;
}

CDistiller::~CDistiller() = default;

bool CDistiller::Distill(RavuRiza::CRavuRizaSwf* model, std::unique_ptr<Fla::CFla>& fla,
                         std::unique_ptr<AS2::OopInfo>& classes)
{
    Init(model);
    m_Interface->SendMessage(LogStrings::strStartProcessing);
    // The steps short-circuit, so a failing step skips the rest; Done still runs before returning.
    if (!AddPalette() || !ProcessHeader() || !ProcessTimeLine() || !ProcessLibrary()) {
        Done();
        return false;
    }
    fla = std::move(m_Document);
    if (m_Classes->IsEmpty())
        classes.reset();
    else
        classes = std::move(m_Classes);
    Done();
    return true;
}

void CDistiller::Init(RavuRiza::CRavuRizaSwf* model)
{
    m_Progress.Reset();
    // Stops read from an earlier model must not carry over into this conversion.
    m_TimelineStops.reset();
    Begin(model);
}

void CDistiller::Done()
{
    m_TimelineStops.reset();
    End();
}

const CTimelineStops& CDistiller::GetTimelineStops()
{
    // Built on first request from the current model, and kept until Done or the next Init.
    if (!m_TimelineStops)
        m_TimelineStops = std::make_unique<CTimelineStops>(*m_Model);
    return *m_TimelineStops;
}

bool CDistiller::AddPalette()
{
    if (!m_Tuning.fla.palette.m_Rows.empty())
        SetPalette(m_Tuning.fla.palette, m_Document->m_SolidColors);
    return true;
}

void SetPalette(const Palette& palette, Fla::CColorDefsList& list)
{
    // Example: 3 rows give 3 * kColumns definitions, and row 1, column 2 lands at index kColumns +
    // 2; every definition is reset to a default fill style before it is coloured.
    list.m_Definitions.resize(palette.m_Rows.size() * Palette::kColumns);
    for (std::size_t i = 0; i < palette.m_Rows.size(); ++i)
        for (std::size_t j = 0; j < Palette::kColumns; ++j) {
            Fla::CFillStyle& style = list.m_Definitions[i * Palette::kColumns + j].m_Style;
            style = Fla::CFillStyle();
            style.m_Color = palette.m_Rows[i][j];
        }
}

namespace {

// The document's stage is 16-bit twips wide and high.
std::int32_t StageExtent(std::int32_t min, std::int32_t max)
{
    // Subtracting in 64 bits keeps extreme bounds from overflowing. Example: min 0 and max 70000
    // clamps to 65535, and a max below min gives 0.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t(max) - min, 0, 0xFFFF));
}

} // namespace

bool CDistiller::ProcessHeader()
{
    if (!m_Document || !m_Model)
        return false;
    Fla::CFla& fla = *m_Document;
    const RavuRiza::CRavuRizaSwf& model = *m_Model;
    const std::int32_t width = StageExtent(model.m_XMin, model.m_XMax);
    const std::int32_t height = StageExtent(model.m_YMin, model.m_YMax);
    const long long frameWidth = std::int64_t(model.m_XMax) - model.m_XMin;
    const long long frameHeight = std::int64_t(model.m_YMax) - model.m_YMin;
    // A mismatch means the clamp changed a side, so the warning gives both the movie's size and
    // the stage actually used.
    if (frameWidth != width || frameHeight != height)
        m_Interface->SendWarning("The movie's frame (%lld x %lld twips) does not fit a document's stage; the stage is %d x %d twips.",
                                 frameWidth, frameHeight, width, height);
    // The stage keeps its own minimum corner, and only the far edges move.
    fla.m_Stage.m_XMax = fla.m_Stage.m_XMin + width;
    fla.m_Stage.m_YMax = fla.m_Stage.m_YMin + height;
    fla.m_FrameRate = model.m_FrameRate;
    // Without a background colour in the model, the document keeps the background it already had.
    if (const CColorItem* background = model.m_BackgroundColor)
        fla.m_Background = Fla::CColor(background->m_Red, background->m_Green, background->m_Blue, background->m_Alpha);

    const CFlaTuning& settings = m_Tuning.fla;
    fla.m_ShowRulers = settings.showRulers;
    fla.m_GridFlags = static_cast<std::uint8_t>((settings.showGrid ? Fla::CFla::ShowGrid : 0) |
                                                (settings.secondGridOption ? Fla::CFla::GridOption : 0) |
                                                (settings.snapToGrid ? Fla::CFla::SnapToGrid : 0));
    fla.m_OptionBits = static_cast<std::uint8_t>((settings.furtherOption0 ? 1 : 0) | (settings.furtherOption1 ? 2 : 0) |
                                                 (settings.furtherOption2 ? 4 : 0));
    fla.m_SecondColor = ColorFromArgb(settings.secondColor);
    fla.m_ThirdColor = ColorFromArgb(settings.thirdColor);
    fla.m_RulerUnits = settings.rulerUnits;
    fla.m_GridSnapAccuracy = settings.gridSnapAccuracy;
    fla.m_GridSetting3 = settings.thirdGridSetting;
    return true;
}

bool CDistiller::ProcessTimeLine()
{
    CTimeLine timeline(this);
    // The main scene fills the timeline of the document's first page.
    return timeline.Migrate(m_Model->m_Scene, &m_Document->GetFirstPage()->m_Timeline);
}

bool CDistiller::MigrateSymbol(RavuRiza::CScene& scene, Fla::CSymbol* symbol, std::uint32_t id)
{
    // Leaving the symbol empty is not a failure: returning true lets the timeline that places it
    // carry on.
    if (m_SymbolNesting >= kMaxSymbolNesting) {
        m_Interface->SendWarning("Symbols nest more than %d levels deep: symbol #%u is left empty.", kMaxSymbolNesting, id);
        return true;
    }
    // The guard undoes its increment on every way out of this method, so the depth counts only
    // symbols still being built.
    struct Nesting {
        int& depth;
        explicit Nesting(int& d) : depth(d) { ++depth; }
        ~Nesting() { --depth; }
    } nesting(m_SymbolNesting);
    CTimeLine timeline(this);
    return timeline.Migrate(scene, &symbol->m_Timeline);
}

bool CDistiller::ApplyItemMigrator(CFrameMigrator& migrator)
{
    return m_LibItemApplier->ApplyDetectors(migrator);
}

bool CDistiller::ProcessLibrary()
{
    // With library conversion off, the library is left alone and the step still succeeds.
    if (!m_Tuning.visibleLayer.convertLibrary)
        return true;
    const RavuRiza::CLib& library = *m_Model->m_Library;
    CFrameMigrator migrator(this);
    // Sprites and buttons first: what their timelines draw in place is then drawn
    // there, and a shape only they use does not become a symbol of its own because
    // the pass reached it before them.
    const auto holdsTimeline = [](const RavuRiza::CLibItem* item) {
        return item->GetType() == RavuRiza::kSpriteItem || item->GetType() == RavuRiza::kButtonItem;
    };
    // Each item is migrated exactly once: the first pass takes the items that hold a timeline, and
    // the second pass takes all the others.
    for (const bool containers : {true, false})
        for (std::size_t i = 0; i < library.GetSize(); ++i)
            if (holdsTimeline(library.GetItem(i)) == containers)
                migrator.Migrate(library.GetItem(i), nullptr, nullptr);
    return true;
}

} // namespace Tavro
