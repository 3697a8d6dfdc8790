/*
 * Runs one migration of a placed item. Migrate stores the item, placement and frame on the
 * migrator, has the conversion run the matching detector, and notes the kind when no detector took
 * it. It then resets every per-call field, so nothing reaches the next item.
 * CLibItemDetectorApplier keeps one detector per kind in a fixed array, with the unknown kind's
 * slot as fallback.
 */
#include "flaer/context/FrameMigrator.h"

#include "flaer/context/Conversion.h"

namespace Tavro {

bool CFrameMigrator::Migrate(RavuRiza::CLibItem* item, RavuRiza::CPlaceObject* placement, Fla::CPicFrame* frame)
{
    m_Item = item;
    m_PlaceObject = placement;
    m_Frame = frame;
    const bool result = m_Conversion->ApplyItemMigrator(*this);
    // A null item has no kind, so nothing is noted.
    if (!result && item)
        m_Conversion->NoteUnconverted(item->GetType());
    m_Item = nullptr;
    m_PlaceObject = nullptr;
    m_Frame = nullptr;
    // Detectors set these morph fields during the call; here they return to -1 and false.
    m_MorphRatio = -1;
    m_MorphLastRatio = -1;
    m_MorphStopsShort = false;
    return result;
}

bool CFrameMigrator::CanInsertToFrame() const
{
    return m_Frame && Tavro::CanInsertToFrame(m_Conversion, m_Item, m_Frame->GetTweenType());
}

bool CanInsertToFrame(CConversion*, RavuRiza::CLibItem* item, Fla::TweenType tween)
{
    return tween != Fla::MotionTween && item && item->HasCharacterId() && item->m_ExportName.empty();
}

bool CLibItemDetectorApplier::AddDetector(RavuRiza::LibItemType key, std::unique_ptr<Detector> detector)
{
    // A filled slot keeps its first detector.
    if (key < 0 || static_cast<std::size_t>(key) >= m_Slots.size() || m_Slots[key])
        return false;
    m_Slots[key] = std::move(detector);
    return true;
}

bool CLibItemDetectorApplier::ApplyDetectors(CFrameMigrator& migrator)
{
    Detector* detector = nullptr;
    // With no item, or no detector for its kind, the unknown kind's slot is used.
    if (migrator.m_Item && m_Slots[migrator.m_Item->GetType()])
        detector = m_Slots[migrator.m_Item->GetType()].get();
    else
        detector = m_Slots[RavuRiza::kUnknownItem].get();
    if (!detector)
        return false;
    (*detector)(migrator);
    return true;
}

} // namespace Tavro
