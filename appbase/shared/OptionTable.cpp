/*
 * Builds the main program's option table once and looks keys up in it. Each entry pairs a key with
 * the kind its value must have and its default; four helpers, one per kind, make the entries. No
 * helper makes Colour entries, so this table has no colour option. The vector's order is the order
 * in which checkOptions fills missing defaults, and FindOptionKey returns pointers into it.
 */
#include "appbase/shared/OptionTable.h"

namespace app {

namespace {

using platform::plist::Value;

// Boolean entry; the default is stored as a boolean Value.
OptionKey B(const char* key, bool v)
{
    return {key, OptionKind::Boolean, Value(v)};
}
// Integer entry; the int default is stored as an integer Value.
OptionKey I(const char* key, int v)
{
    return {key, OptionKind::Integer, Value(v)};
}
OptionKey R(const char* key, double v)
{
    return {key, OptionKind::Real, Value(v)};
}
OptionKey T(const char* key, const char* v)
{
    return {key, OptionKind::Text, Value(v)};
}

} // namespace

// A function-local static is built on the first call and initialised only once, even with
// concurrent callers. The references and pointers handed out therefore stay valid for the
// program's whole run. The two motion percentages come to about 16 and exactly 25.
const std::vector<OptionKey>& ConvertOptionKeys()
{
    // The two percentages are the motion defaults over their maxima: 0.005 / 0.03125 and
    // 1.0 / 4.0 of 100, computed in single precision.
    static const std::vector<OptionKey> keys = {
        I("destSwfVersion", 1),
        I("fileType", 0),
        B(kOpenFlaKey, true),
        B("textToLibrary", false),
        B("tryAnsi", false),
        I("staticTextMode", 1),
        I("staticTextBoxExpansion", 20),
        B("shapeToLibrary", false),
        B("morphToLibrary", false),
        I("morphAlgorithm", 2),
        B("motionEnabled", true),
        R("allowedDeviation", static_cast<double>(0.005f / 0.03125f * 100.0f)),
        R("lengthFactor", static_cast<double>(1.0f / 4.0f * 100.0f)),
        I("argToRegBinding", 1),
        B("useProperty", false),
        B("as2Enabled", true),
        B("useTabs", false),
        I("tabSize", 4),
        B("bracesOnNextLine", true),
        B("bracesForSingleStatement", true),
        B("normalizeIf", true),
        B("showRulers", false),
        I("rulerUnits", 5),
        B("showGrid", false),
        B("snapToGrid", false),
        I("gridSnapAccuracy", 1),
        T(kPalettePathKey, ""),
        B("createFolderForFontInLib", true),
        T("folderNameForFontInLib", "Fonts"),
        B("createFolderForTextInLib", true),
        T("folderNameForTextInLib", "Texts"),
        B("createFolderForShapeInLib", true),
        T("folderNameForShapeInLib", "Shapes"),
        B("createFolderForImageInLib", true),
        T("folderNameForImageInLib", "Images"),
        B("createFolderForSoundInLib", true),
        T("folderNameForSoundInLib", "Sounds"),
        B("createFolderForMorphInLib", true),
        T("folderNameForMorphInLib", "Morphs"),
        B("createFolderForButtonInLib", true),
        T("folderNameForButtonInLib", "Buttons"),
        B("createFolderForSpriteInLib", true),
        T("folderNameForSpriteInLib", "Sprites"),
        B("joinClipLayers", true),
        T("clipLayerName", "Mask layer"),
        B("createFolderForVisibleLayers", false),
        T("folderNameForVisibleLayers", "Visible layers"),
        T("layerNameForVisibleLayers", "Layer"),
        B("createFolderForScript", true),
        T("folderNameForScript", "Scripts"),
        T("layerNameForScript", "Script layer"),
        T("initLayerNameForScript", "#initclip"),
        T("compoundShapeLayerName", "Shape sublayer"),
        B("createFolderForSound", false),
        T("folderNameForSound", "Sounds"),
        T("layerNameForSound", "Sound layer"),
        T("layerNameForFrameLabel", "Label layer"),
        B("createFolderForMorph", false),
        T("folderNameForMorph", "Morphs"),
    };
    return keys;
}

// Linear, case-sensitive search by string comparison, so "OpenFLA" is not found; returns null for
// keys outside the table.
const OptionKey* FindOptionKey(const std::string& key)
{
    for (const OptionKey& k : ConvertOptionKeys())
        if (key == k.key)
            return &k;
    return nullptr;
}

} // namespace app
