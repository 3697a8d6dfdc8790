/*
 * Fills a creator table with the bitmap, sound, video, button, sprite, display-list, filter and
 * control tag classes, each keyed by its class ID constant, so objects of these classes can be
 * made from an ID. RegisterCoreClasses and RegisterVectorClasses fill the same kind of table with
 * the other classes. The tag list turns a record's code into one of these IDs through
 * TagClassOfCode, then asks CreateItem for an object of that ID.
 */
#include "LowCore/media/Bitmaps.h"
#include "display/Buttons.h"
#include "display/ControlTags.h"
#include "display/DisplayList.h"
#include "display/Filters.h"
#include "core/ObjectFactory.h"
#include "LowCore/media/Sounds.h"
#include "display/Sprites.h"
#include "LowCore/media/Video.h"

void RegisterMediaClasses(CreatorTable& t)
{
    // Bitmaps.
    t.Add<CJPEGDataItem>(ID_CJPEGDataItem);
    t.Add<CJPEGDataWithTableItem>(ID_CJPEGDataWithTableItem);
    t.Add<CBitsLossLessItem>(ID_CBitsLossLessItem);
    // TagClassOfCode returns these bitmap tag classes for codes 6, 8, 21, 35, 20 and 36. No code
    // maps to CBitsLossLessTag or to the data items above, so they are reached only by ID.
    t.Add<CDefineBitsTag>(ID_CDefineBitsTag);
    t.Add<CJPEGTablesTag>(ID_CJPEGTablesTag);
    t.Add<CDefineBitsJPEG2Tag>(ID_CDefineBitsJPEG2Tag);
    t.Add<CDefineBitsJPEG3Tag>(ID_CDefineBitsJPEG3Tag);
    t.Add<CBitsLossLessTag>(ID_CBitsLossLessTag);
    t.Add<CDefineBitsLossLessTag>(ID_CDefineBitsLossLessTag);
    t.Add<CDefineBitsLossLess2Tag>(ID_CDefineBitsLossLess2Tag);

    // Sounds and video.
    t.Add<CDefineSoundTag>(ID_CDefineSoundTag);
    t.Add<CStartSoundTag>(ID_CStartSoundTag);
    // TagClassOfCode never returns CDefineSoundStreamHeadTag; codes 18 and 45 go to the two
    // stream-head classes below it.
    t.Add<CDefineSoundStreamHeadTag>(ID_CDefineSoundStreamHeadTag);
    t.Add<CSoundStreamHeadTag>(ID_CSoundStreamHeadTag);
    t.Add<CSoundStreamHead2Tag>(ID_CSoundStreamHead2Tag);
    t.Add<CSoundStreamBlockTag>(ID_CSoundStreamBlockTag);
    t.Add<CAudioDataItem>(ID_CAudioDataItem);
    t.Add<CSoundParametersItem>(ID_CSoundParametersItem);
    t.Add<CPlayBackParametersItem>(ID_CPlayBackParametersItem);
    t.Add<CSoundDataItem>(ID_CSoundDataItem);
    t.Add<CSoundInfoItem>(ID_CSoundInfoItem);
    t.Add<CSoundEnvelopeItem>(ID_CSoundEnvelopeItem);
    t.Add<CSoundEnvelopeRecordsItem>(ID_CSoundEnvelopeRecordsItem);
    t.Add<CDefineVideoStreamTag>(ID_CDefineVideoStreamTag);
    t.Add<CVideoFrameTag>(ID_CVideoFrameTag);

    // Buttons and sprites.
    t.Add<CButtonRecord>(ID_CButtonRecord);
    t.Add<CButtonRecordsItem>(ID_CButtonRecordsItem);
    t.Add<CDefineButtonTag>(ID_CDefineButtonTag);
    t.Add<CDefineButton2Tag>(ID_CDefineButton2Tag);
    t.Add<CDefineButtonCXFormTag>(ID_CDefineButtonCXFormTag);
    t.Add<CDefineButtonSoundTag>(ID_CDefineButtonSoundTag);
    // Code 39 maps to CDefineSpriteTag. Code 39 is not in AllowedInSprite, so a tag list with
    // m_ControlTags set keeps it as an unknown tag.
    t.Add<CDefineSpriteTag>(ID_CDefineSpriteTag);

    // Display list and frame tags.
    t.Add<CPlaceObjectTag>(ID_CPlaceObjectTag);
    t.Add<CPlaceObject2Tag>(ID_CPlaceObject2Tag);
    t.Add<CPlaceObject3Tag>(ID_CPlaceObject3Tag);
    // Codes 5 and 28 reach the two remove classes, and AllowedInSprite accepts both.
    t.Add<CReMoveObjectTag>(ID_CReMoveObjectTag);
    t.Add<CReMoveObject2Tag>(ID_CReMoveObject2Tag);
    t.Add<CFrameLabelTag>(ID_CFrameLabelTag);
    t.Add<CFreeCharacterTag>(ID_CFreeCharacterTag);
    t.Add<CSetBackGroundColorTag>(ID_CSetBackGroundColorTag);

    // Filters.
    t.Add<CFilterListItem>(ID_CFilterListItem);
    t.Add<CFilterItem>(ID_CFilterItem);
    // No tag code maps to any filter class, so filters are only ever built by ID.
    t.Add<CDropShadowFilter>(ID_CDropShadowFilter);
    t.Add<CBlurFilter>(ID_CBlurFilter);
    t.Add<CGlowFilter>(ID_CGlowFilter);
    t.Add<CBevelFilter>(ID_CBevelFilter);
    t.Add<CGradientGlowFilter>(ID_CGradientGlowFilter);
    t.Add<CConvolutionFilter>(ID_CConvolutionFilter);
    t.Add<CColorMatrixFilter>(ID_CColorMatrixFilter);
    t.Add<CGradientBevelFilter>(ID_CGradientBevelFilter);

    // Control, asset and metadata tags.
    t.Add<CProtectTag>(ID_CProtectTag);
    t.Add<CEnableDebuggerTag>(ID_CEnableDebuggerTag);
    t.Add<CEnableDebugger2Tag>(ID_CEnableDebugger2Tag);
    t.Add<CAssetTag>(ID_CAssetTag);
    t.Add<CExportAssetsTag>(ID_CExportAssetsTag);
    t.Add<CImportAssetsTag>(ID_CImportAssetsTag);
    t.Add<CImportAssets2Tag>(ID_CImportAssets2Tag);
    t.Add<CAssetsItem>(ID_CAssetsItem);
    t.Add<CAssetItem>(ID_CAssetItem);
    t.Add<CFileAttributesTag>(ID_CFileAttributesTag);
    t.Add<CMetadataTag>(ID_CMetadataTag);
    // Codes 65, 72, 76 and 82 reach CScriptLimitsTag, CDoAbcTag, CSymbolClassTag and CDoAbc2Tag
    // only outside EngineProfile::Converter. In that profile GetTagClass keeps them as unknown
    // tags even though they are registered here.
    t.Add<CScriptLimitsTag>(ID_CScriptLimitsTag);
    t.Add<CSetTabIndex>(ID_CSetTabIndex);
    t.Add<CSymbolClassTag>(ID_CSymbolClassTag);
    t.Add<CIdNameMapItem>(ID_CIdNameMapItem);
    t.Add<CIdNameRecordItem>(ID_CIdNameRecordItem);
    t.Add<CDoAbcTag>(ID_CDoAbcTag);
    t.Add<CDoAbc2Tag>(ID_CDoAbc2Tag);
    t.Add<CDefineScalingGridTag>(ID_CDefineScalingGridTag);
}
