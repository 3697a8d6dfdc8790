/*
 * Turns a stored option dictionary into a Tavro::Tuning record. configureTuning walks the model's
 * known keys in their given order, finds each in the dictionary and hands the value to a setter
 * from a fixed key-to-field table; the palette key instead reads a PNG file into the record. The
 * small converters read each value through NumberValue or AsString, falling back to 0 or an empty
 * text when the value has neither. Keys missing from the dictionary leave the record's field as
 * the caller passed it in.
 */
#include "appbase/shared/OptionModel.h"

#include "flaer/options/Tuning.h"

#include "LowCoreBase/base/Str.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <map>

namespace app {

using platform::plist::Dictionary;
using platform::plist::Value;

namespace {

// Any nonzero number is true, so 0.5 gives true; a value with no number reads as 0 and so false.
bool Flag(const Value& v)
{
    return v.NumberValue().value_or(0) != 0;
}

// Truncates toward zero: 3.9 gives 3, -3.9 gives -3, and 1e20 first clamps to 9.2e18, just inside
// the range of long long.
long long Integer(const Value& v)
{
    const double n = v.NumberValue().value_or(0);
    // Out-of-range reals would make the conversion undefined; they clamp first.
    return static_cast<long long>(std::clamp(std::trunc(n), -9.2e18, 9.2e18));
}

// Narrowed to float; a value without a number gives 0.0f.
float Real(const Value& v)
{
    return static_cast<float>(v.NumberValue().value_or(0));
}

// Texts of the record are 7-bit: accents are dropped and other characters become '?'.
std::string Text(const Value& v)
{
    // A value that is not a text gives an empty string rather than a failure.
    return v.AsString() ? Str::ConvertUtf8ToSystem(*v.AsString()) : std::string();
}

// Maps the stored choice code to the version the record takes: 0 stays 0, codes 2 through 6 give 4
// through 8, and every other code, 1 and negatives among them, gives 1.
std::int32_t DestinationVersion(long long code)
{
    switch (code) {
    case 0: return 0;
    case 2: return 4;
    case 3: return 5;
    case 4: return 6;
    case 5: return 7;
    case 6: return 8;
    default: return 1;
    }
}

using Setter = std::function<void(Tavro::Tuning&, const Value&)>;

// Where each key goes in the record; the palette is read on its own.
const std::map<std::string, Setter>& Setters()
{
    using T = Tavro::Tuning;
    // Built once, on the first call, and shared by every later call. The masks keep only low bits:
    // staticTextMode and morphAlgorithm keep four bits, so 18 becomes 2, and tabSize keeps eight,
    // so 300 becomes 44. A key the model knows but this table lacks never reaches the record.
    static const std::map<std::string, Setter> setters = {
        {"destSwfVersion", [](T& t, const Value& v) { t.fla.destSwfVersion = DestinationVersion(Integer(v)); }},
        {"fileType", [](T& t, const Value& v) { t.fla.fileType = static_cast<std::int32_t>(Integer(v)); }},
        {"textToLibrary", [](T& t, const Value& v) { t.text.textToLibrary = Flag(v); }},
        {"tryAnsi", [](T& t, const Value& v) { t.text.tryAnsi = Flag(v); }},
        {"staticTextMode", [](T& t, const Value& v) { t.text.staticTextMode = Integer(v) & 0x0F; }},
        {"staticTextBoxExpansion",
         [](T& t, const Value& v) { t.text.staticTextBoxExpansion = static_cast<std::int32_t>(Integer(v)); }},
        {"shapeToLibrary", [](T& t, const Value& v) { t.shape.shapeToLibrary = Flag(v); }},
        {"morphToLibrary", [](T& t, const Value& v) { t.morph.morphToLibrary = Flag(v); }},
        {"morphAlgorithm", [](T& t, const Value& v) { t.morph.morphAlgorithm = Integer(v) & 0x0F; }},
        {"motionEnabled", [](T& t, const Value& v) { t.motion.motionEnabled = Flag(v); }},
        {"allowedDeviation",
         [](T& t, const Value& v) {
             // The stored value is a percentage of the engine's maximum: 50 gives MAX_DEVIATION /
             // 2, and 0 gives 0.
             t.motion.allowedDeviation = Real(v) * Tavro::CMotionTuning::MAX_DEVIATION / 100.0f;
         }},
        {"lengthFactor",
         [](T& t, const Value& v) {
             // The same percentage scaling against MAX_LENGTH_FACTOR: 25 gives a quarter of it.
             t.motion.lengthFactor = Real(v) * Tavro::CMotionTuning::MAX_LENGTH_FACTOR / 100.0f;
         }},
        {"argToRegBinding",
         [](T& t, const Value& v) {
             t.script.scriptTuning.decoding.argToRegBinding = static_cast<std::int32_t>(Integer(v));
         }},
        {"useProperty", [](T& t, const Value& v) { t.script.scriptTuning.decoding.useProperty = Flag(v); }},
        {"as2Enabled", [](T& t, const Value& v) { t.script.scriptTuning.decoding.as2Enabled = Flag(v); }},
        {"useTabs", [](T& t, const Value& v) { t.script.scriptTuning.look.useTabs = Flag(v); }},
        {"tabSize", [](T& t, const Value& v) { t.script.scriptTuning.look.tabSize = Integer(v) & 0xFF; }},
        {"bracesOnNextLine", [](T& t, const Value& v) { t.script.scriptTuning.look.bracesOnNextLine = Flag(v); }},
        {"bracesForSingleStatement",
         [](T& t, const Value& v) { t.script.scriptTuning.look.bracesForSingleStatement = Flag(v); }},
        {"normalizeIf",
         [](T& t, const Value& v) {
             // One option sets both normalisation flags, so loops and functions always take the
             // same value.
             t.script.scriptTuning.decoding.normalizeIfInLoops = Flag(v);
             t.script.scriptTuning.decoding.normalizeIfInFunctions = Flag(v);
         }},
        {"showRulers", [](T& t, const Value& v) { t.fla.showRulers = Flag(v); }},
        {"rulerUnits", [](T& t, const Value& v) { t.fla.rulerUnits = static_cast<std::int32_t>(Integer(v)); }},
        {"showGrid", [](T& t, const Value& v) { t.fla.showGrid = Flag(v); }},
        {"snapToGrid", [](T& t, const Value& v) { t.fla.snapToGrid = Flag(v); }},
        {"gridSnapAccuracy",
         [](T& t, const Value& v) { t.fla.gridSnapAccuracy = static_cast<std::int32_t>(Integer(v)); }},
        {"createFolderForFontInLib", [](T& t, const Value& v) { t.font.createFolderForFontInLib = Flag(v); }},
        {"folderNameForFontInLib", [](T& t, const Value& v) { t.font.folderNameForFontInLib = Text(v); }},
        {"createFolderForTextInLib", [](T& t, const Value& v) { t.text.createFolderForTextInLib = Flag(v); }},
        {"folderNameForTextInLib", [](T& t, const Value& v) { t.text.folderNameForTextInLib = Text(v); }},
        {"createFolderForShapeInLib", [](T& t, const Value& v) { t.shape.createFolderForShapeInLib = Flag(v); }},
        {"folderNameForShapeInLib", [](T& t, const Value& v) { t.shape.folderNameForShapeInLib = Text(v); }},
        {"createFolderForImageInLib", [](T& t, const Value& v) { t.image.createFolderForImageInLib = Flag(v); }},
        {"folderNameForImageInLib", [](T& t, const Value& v) { t.image.folderNameForImageInLib = Text(v); }},
        {"createFolderForSoundInLib", [](T& t, const Value& v) { t.sound.createFolderForSoundInLib = Flag(v); }},
        {"folderNameForSoundInLib", [](T& t, const Value& v) { t.sound.folderNameForSoundInLib = Text(v); }},
        {"createFolderForMorphInLib", [](T& t, const Value& v) { t.morph.createFolderForMorphInLib = Flag(v); }},
        {"folderNameForMorphInLib", [](T& t, const Value& v) { t.morph.folderNameForMorphInLib = Text(v); }},
        {"createFolderForButtonInLib", [](T& t, const Value& v) { t.button.createFolderForButtonInLib = Flag(v); }},
        {"folderNameForButtonInLib", [](T& t, const Value& v) { t.button.folderNameForButtonInLib = Text(v); }},
        {"createFolderForSpriteInLib", [](T& t, const Value& v) { t.sprite.createFolderForSpriteInLib = Flag(v); }},
        {"folderNameForSpriteInLib", [](T& t, const Value& v) { t.sprite.folderNameForSpriteInLib = Text(v); }},
        {"joinClipLayers", [](T& t, const Value& v) { t.clipLayer.joinClipLayers = Flag(v); }},
        {"clipLayerName", [](T& t, const Value& v) { t.clipLayer.clipLayerName = Text(v); }},
        {"createFolderForVisibleLayers",
         [](T& t, const Value& v) { t.visibleLayer.createFolderForVisibleLayers = Flag(v); }},
        {"folderNameForVisibleLayers",
         [](T& t, const Value& v) { t.visibleLayer.folderNameForVisibleLayers = Text(v); }},
        {"layerNameForVisibleLayers", [](T& t, const Value& v) { t.visibleLayer.layerNameForVisibleLayers = Text(v); }},
        {"createFolderForScript", [](T& t, const Value& v) { t.script.createFolderForScript = Flag(v); }},
        {"folderNameForScript", [](T& t, const Value& v) { t.script.folderNameForScript = Text(v); }},
        {"layerNameForScript", [](T& t, const Value& v) { t.script.layerNameForScript = Text(v); }},
        {"initLayerNameForScript", [](T& t, const Value& v) { t.script.initLayerNameForScript = Text(v); }},
        {"compoundShapeLayerName", [](T& t, const Value& v) { t.shape.compoundShapeLayerName = Text(v); }},
        {"createFolderForSound", [](T& t, const Value& v) { t.sound.createFolderForSound = Flag(v); }},
        {"folderNameForSound", [](T& t, const Value& v) { t.sound.folderNameForSound = Text(v); }},
        {"layerNameForSound", [](T& t, const Value& v) { t.sound.layerNameForSound = Text(v); }},
        {"layerNameForFrameLabel", [](T& t, const Value& v) { t.frameLabel.layerNameForFrameLabel = Text(v); }},
        {"createFolderForMorph", [](T& t, const Value& v) { t.morph.createFolderForMorph = Flag(v); }},
        {"folderNameForMorph", [](T& t, const Value& v) { t.morph.folderNameForMorph = Text(v); }},
    };
    return setters;
}

// The palette named by the option; empty (the document keeps its own) when the file
// cannot be used.
Tavro::Palette ReadPalette(const std::string& path, std::vector<std::string>& warnings)
{
    Tavro::Palette palette;
    // An empty path (the option unset, or stored as something other than a text) means no palette
    // and gives no warning.
    if (path.empty())
        return palette;
    std::error_code ec;
    // Passing `ec` keeps is_regular_file from throwing; a missing path and a folder both land in
    // this branch.
    if (!std::filesystem::is_regular_file(path, ec)) {
        warnings.push_back("The palette " + path + " is not a file; the document keeps its own palette.");
        return palette;
    }
    const auto size = std::filesystem::file_size(path, ec);
    // file_size sets `ec` on failure and clears it on success, so this test sees only its own
    // error; the size cap keeps a huge file from being read whole into memory.
    if (ec || size > OptionModel::kMaxPaletteBytes) {
        warnings.push_back("The palette " + path + " is too large; the document keeps its own palette.");
        return palette;
    }
    std::ifstream in(path, std::ios::binary);
    // The buffer has exactly the size checked above, so a file that shrank since then fails the
    // read instead of being parsed short.
    std::vector<char> bytes(static_cast<std::size_t>(size));
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) ||
        !Tavro::PaletteMaker::Make(palette, bytes.data(), bytes.size())) {
        warnings.push_back("The palette " + path + " is not a PNG image it can use; the document keeps its own palette.");
        // Clearing the rows leaves the same empty palette as the other failures, whatever Make
        // left in it.
        palette.m_Rows.clear();
    }
    return palette;
}

} // namespace

// Applies `options` to `tuning` in the order of `keys`, not the dictionary's order; false only
// when there is no dictionary, and true even when palette warnings were added.
bool OptionModel::configureTuning(const Dictionary* options, const std::vector<OptionKey>& keys,
                                  Tavro::Tuning& tuning, std::vector<std::string>& warnings)
{
    if (options == nullptr)
        return false;
    const auto& setters = Setters();
    // Only keys listed in `keys` are read; dictionary entries outside that list are ignored.
    for (const OptionKey& k : keys) {
        const Value* v = options->Find(k.key);
        if (v == nullptr)
            continue;
        // The palette is checked before the table because it needs a file read and the warnings
        // list, which the setters' signature does not carry.
        if (k.key == std::string(kPalettePathKey)) {
            tuning.fla.palette = ReadPalette(v->AsString() ? *v->AsString() : std::string(), warnings);
            continue;
        }
        // A key the model lists but the table lacks is skipped without a warning.
        if (const auto s = setters.find(k.key); s != setters.end())
            s->second(tuning, *v);
    }
    return true;
}

bool OptionModel::configureTuning(Tavro::Tuning* tuning, std::vector<std::string>& warnings) const
{
    // A null record gives false before any option is read; otherwise the model's own dictionary
    // and keys are applied.
    return tuning != nullptr && configureTuning(&m_Options, m_Keys, *tuning, warnings);
}

} // namespace app
