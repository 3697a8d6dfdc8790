/*
 * Describes every SWF tag code the model knows in one constant table, one row per code, holding
 * its name, the class the tag list reads it into, its kind, how it relates to a character id, the
 * movie version that introduced it, whether a sprite's own list keeps its class, and its family.
 * The rows must stay sorted by code, and a compile-time check enforces this. GetTagTable hands out
 * the whole table, FindTagInfo finds one row by binary search, and FamilyOf reduces that lookup to
 * a family. Two codes may share a class: DefineFont3 is read by the DefineFont2 class.
 */
#include "LowCore/core/TagTable.h"

#include "LowCore/core/ClassIds.h"

#include <algorithm>
#include <array>

namespace {

using enum TagKind;
using enum CharacterRole;
using enum TagFamily;
using namespace SwfTag;

// Named values for the inSprite column, so each row shows where its class is kept. A kSprite row's
// class is kept in a sprite's own tag list, and a kMovie row's class is not.
constexpr bool kSprite = true;
constexpr bool kMovie = false;

// The versions are those of the movies that first carried each tag.
constexpr TagInfo kTags[] = {
    {End, "End", ID_CEndTag, Control, None, 1, kSprite, Other},
    {ShowFrame, "ShowFrame", ID_CShowFrameTag, Display, None, 1, kSprite, Other},
    {DefineShape, "DefineShape", ID_CDefineShapeTag, Definition, Defines, 1, kMovie, Shape},
    {FreeCharacter, "FreeCharacter", ID_CFreeCharacterTag, Control, None, 1, kMovie, Other},
    {PlaceObject, "PlaceObject", ID_CPlaceObjectTag, Display, Uses, 1, kSprite, Other},
    {RemoveObject, "RemoveObject", ID_CReMoveObjectTag, Display, Uses, 1, kSprite, Other},
    {DefineBits, "DefineBits", ID_CDefineBitsTag, Definition, Defines, 1, kMovie, Bitmap},
    {DefineButton, "DefineButton", ID_CDefineButtonTag, Definition, Defines, 1, kMovie, Button},
    {JPEGTables, "JPEGTables", ID_CJPEGTablesTag, Definition, None, 1, kMovie, Other},
    {SetBackgroundColor, "SetBackgroundColor", ID_CSetBackGroundColorTag, Control, None, 1, kMovie, Other},
    {DefineFont, "DefineFont", ID_CDefineFontTag, Definition, Defines, 1, kMovie, Font},
    {DefineText, "DefineText", ID_CDefineTextTag, Definition, Defines, 1, kMovie, Text},
    {DoAction, "DoAction", ID_CDoActionTag, Action, None, 3, kSprite, Script},
    {DefineFontInfo, "DefineFontInfo", ID_CDefineFontInfoTag, Definition, Uses, 1, kMovie, Font},
    {DefineSound, "DefineSound", ID_CDefineSoundTag, Definition, Defines, 1, kMovie, Sound},
    {StartSound, "StartSound", ID_CStartSoundTag, Display, Uses, 1, kSprite, Other},
    {DefineButtonSound, "DefineButtonSound", ID_CDefineButtonSoundTag, Definition, Uses, 2, kMovie, Button},
    {SoundStreamHead, "SoundStreamHead", ID_CSoundStreamHeadTag, Display, None, 1, kSprite, Stream},
    {SoundStreamBlock, "SoundStreamBlock", ID_CSoundStreamBlockTag, Display, None, 1, kSprite, Stream},
    {DefineBitsLossless, "DefineBitsLossless", ID_CDefineBitsLossLessTag, Definition, Defines, 2, kMovie, Bitmap},
    {DefineBitsJPEG2, "DefineBitsJPEG2", ID_CDefineBitsJPEG2Tag, Definition, Defines, 2, kMovie, Bitmap},
    {DefineShape2, "DefineShape2", ID_CDefineShape2Tag, Definition, Defines, 2, kMovie, Shape},
    {DefineButtonCxform, "DefineButtonCxform", ID_CDefineButtonCXFormTag, Definition, Uses, 2, kMovie, Button},
    {Protect, "Protect", ID_CProtectTag, Control, None, 2, kMovie, Other},
    {PlaceObject2, "PlaceObject2", ID_CPlaceObject2Tag, Display, Uses, 3, kSprite, Other},
    {RemoveObject2, "RemoveObject2", ID_CReMoveObject2Tag, Display, None, 3, kSprite, Other},
    {DefineShape3, "DefineShape3", ID_CDefineShape3Tag, Definition, Defines, 3, kMovie, Shape},
    {DefineText2, "DefineText2", ID_CDefineText2Tag, Definition, Defines, 3, kMovie, Text},
    {DefineButton2, "DefineButton2", ID_CDefineButton2Tag, Definition, Defines, 3, kMovie, Button},
    {DefineBitsJPEG3, "DefineBitsJPEG3", ID_CDefineBitsJPEG3Tag, Definition, Defines, 3, kMovie, Bitmap},
    {DefineBitsLossless2, "DefineBitsLossless2", ID_CDefineBitsLossLess2Tag, Definition, Defines, 3, kMovie, Bitmap},
    {DefineEditText, "DefineEditText", ID_CDefineEditTextTag, Definition, Defines, 4, kMovie, Text},
    {DefineSprite, "DefineSprite", ID_CDefineSpriteTag, Definition, Defines, 3, kMovie, Sprite},
    {FrameLabel, "FrameLabel", ID_CFrameLabelTag, Display, None, 3, kSprite, Label},
    {SoundStreamHead2, "SoundStreamHead2", ID_CSoundStreamHead2Tag, Display, None, 3, kSprite, Stream},
    {DefineMorphShape, "DefineMorphShape", ID_CDefineMorphShapeTag, Definition, Defines, 3, kMovie, Morph},
    {DefineFont2, "DefineFont2", ID_CDefineFont2Tag, Definition, Defines, 3, kMovie, Font},
    {ExportAssets, "ExportAssets", ID_CExportAssetsTag, Control, None, 5, kMovie, Other},
    {ImportAssets, "ImportAssets", ID_CImportAssetsTag, Control, None, 5, kMovie, Other},
    {EnableDebugger, "EnableDebugger", ID_CEnableDebuggerTag, Control, None, 5, kMovie, Other},
    {DoInitAction, "DoInitAction", ID_CDoInitActionsTag, Action, Uses, 6, kMovie, Script},
    {DefineVideoStream, "DefineVideoStream", ID_CDefineVideoStreamTag, Definition, Defines, 6, kMovie, Video},
    {VideoFrame, "VideoFrame", ID_CVideoFrameTag, Display, Uses, 6, kSprite, Video},
    {DefineFontInfo2, "DefineFontInfo2", ID_CDefineFontInfo2Tag, Definition, Uses, 6, kMovie, Font},
    {EnableDebugger2, "EnableDebugger2", ID_CEnableDebugger2Tag, Control, None, 6, kMovie, Other},
    {ScriptLimits, "ScriptLimits", ID_CScriptLimitsTag, Control, None, 7, kMovie, Other},
    {SetTabIndex, "SetTabIndex", ID_CSetTabIndex, Display, None, 7, kSprite, Other},
    {FileAttributes, "FileAttributes", ID_CFileAttributesTag, Control, None, 8, kMovie, Other},
    {PlaceObject3, "PlaceObject3", ID_CPlaceObject3Tag, Display, Uses, 8, kSprite, Other},
    {ImportAssets2, "ImportAssets2", ID_CImportAssets2Tag, Control, None, 8, kMovie, Other},
    {DoABC, "DoABC", ID_CDoAbcTag, Action, None, 9, kMovie, Other},
    {DefineFontAlignZones, "DefineFontAlignZones", ID_CDefineFontAlignZonesTag, Definition, Uses, 8, kMovie, Font},
    {CSMTextSettings, "CSMTextSettings", ID_CCSMTextSettings, Definition, Uses, 8, kMovie, Other},
    // DefineFont3 is read by the DefineFont2 class; the code tells them apart.
    {DefineFont3, "DefineFont3", ID_CDefineFont2Tag, Definition, Defines, 8, kMovie, Font},
    {SymbolClass, "SymbolClass", ID_CSymbolClassTag, Control, None, 9, kMovie, Other},
    {Metadata, "Metadata", ID_CMetadataTag, Control, None, 1, kMovie, Other},
    {DefineScalingGrid, "DefineScalingGrid", ID_CDefineScalingGridTag, Definition, Uses, 8, kMovie, Other},
    {DoABC2, "DoABC2", ID_CDoAbc2Tag, Action, None, 9, kMovie, Other},
    {DefineShape4, "DefineShape4", ID_CDefineShape4Tag, Definition, Defines, 8, kMovie, Shape},
    {DefineMorphShape2, "DefineMorphShape2", ID_CDefineMorphShape2Tag, Definition, Defines, 8, kMovie, Morph},
};

// Requires every code to be strictly greater than the one before it, so a duplicate code fails the
// check just as a misplaced row does.
constexpr bool Ascending()
{
    // Compares each row with its predecessor. A table of zero or one rows passes.
    for (std::size_t i = 1; i < std::size(kTags); ++i)
        if (kTags[i - 1].code >= kTags[i].code)
            return false;
    return true;
}
// std::lower_bound in FindTagInfo depends on this order. Without the check, a row out of place
// would make lookups miss without any error. For example, moving DoABC (72) below
// DefineFontAlignZones (73) makes the pair 73 >= 72 return false and stops the build.
static_assert(Ascending(), "the tag table is searched by halves");

} // namespace

// Returns a view of the static array, so the span stays valid for the whole run and nothing is
// copied.
std::span<const TagInfo> GetTagTable()
{
    return kTags;
}

// Binary search for the first row whose code is not below the one asked for. Asking for 16, which
// has no row, lands on DefineButtonSound (17), so the equality test below returns null.
const TagInfo* FindTagInfo(std::uint16_t code)
{
    const auto* found = std::lower_bound(std::begin(kTags), std::end(kTags), code,
                                         [](const TagInfo& info, std::uint16_t c) { return info.code < c; });
    // A code above the last row (84) lands on the end, and a code that falls in a gap lands on a
    // different row. Both cases yield null.
    return found != std::end(kTags) && found->code == code ? found : nullptr;
}

// Callers cannot tell an unknown code from a known code of family Other by this result.
// FindTagInfo tells them apart.
TagFamily FamilyOf(std::uint16_t code)
{
    const TagInfo* info = FindTagInfo(code);
    return info ? info->family : TagFamily::Other;
}
