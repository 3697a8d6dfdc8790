/*
 * Holds the shared state of one conversion. Begin makes a fresh document and class table for a
 * model, points the folder pool at that document and clears the record of warned kinds. Migrators
 * then fill the pools and sets while the driver converts. End empties the pools, detaches the
 * folder pool and drops the document and classes. NoteUnconverted warns at most once per item
 * kind.
 */
#include "flaer/context/Conversion.h"

#include "LowCoreBase/base/Interface.h"
#include "as2/classes/AS2Definition.h"
#include "fla/document/Fla.h"
#include "flaer/model/RavuRizaSwf.h"

namespace Tavro {

CConversion::CConversion(const Tuning& tuning, CInterface* messages)
    : m_Tuning(tuning), m_Interface(messages), m_Enquirer(std::make_unique<DefaultVersionEnquirer>())
{
}

CConversion::~CConversion() = default;

int CConversion::GetSwfVersion() const
{
    // Zero until Begin has been given a model.
    return m_Model ? m_Model->m_Version : 0;
}

void CConversion::Begin(RavuRiza::CRavuRizaSwf* model)
{
    m_Model = model;
    m_Document = std::make_unique<Fla::CFla>();
    m_Document->SetInterface(m_Interface);
    m_Classes = std::make_unique<AS2::OopInfo>();
    // The folder pool reads and adds to this document's folders, so it must point at the document
    // just made.
    m_FolderPool.SetDocument(m_Document.get());
    // A new conversion warns again about kinds that an earlier conversion already reported.
    m_UnconvertedNoted.reset();
}

void CConversion::End()
{
    m_FontPool.Clear();
    m_SymbolPool.Clear();
    m_BitmapPool.Clear();
    m_SoundPool.Clear();
    m_VideoPool.Clear();
    m_StreamSoundPool.Clear();
    m_ComponentPagePool.Clear();
    m_DrawnIntoFrames.clear();
    m_MorphsAtRatios.clear();
    m_MorphClips.Clear();
    m_MorphsAsClips.clear();
    // Detached before the reset below, so the pool never points at a freed document.
    m_FolderPool.SetDocument(nullptr);
    m_Document.reset();
    m_Classes.reset();
}

void CConversion::NoteUnconverted(RavuRiza::LibItemType kind)
{
    const char* what = nullptr;
    switch (kind) {
    case RavuRiza::kMorphItem: what = "Morph shapes"; break;
    case RavuRiza::kImageItem: what = "Bitmaps"; break;
    case RavuRiza::kStreamSoundItem: what = "Stream sounds"; break;
    case RavuRiza::kSoundItem: what = "Sounds"; break;
    case RavuRiza::kVideoStreamItem: what = "Videos"; break;
    default: return; // tags the document has no place for, and fonts, which their texts convert
    }
    // A second item of the same kind returns here without a further warning.
    if (m_UnconvertedNoted.test(kind))
        return;
    m_UnconvertedNoted.set(kind);
    m_Interface->SendWarning("%s are not converted yet; the document leaves them out.", what);
}

} // namespace Tavro
