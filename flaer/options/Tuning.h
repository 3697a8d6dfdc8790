#pragma once

#include "LowCoreBase/base/EngineProfile.h"
#include "as/support/ASTuning.h"
#include "fla/drawing/Basics.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CStream;

// The options of one conversion. The programs start from the defaults and overwrite
// what their option panels offer; the conversion keeps its own copy for the whole run.
namespace Tavro {

// Colour swatches for the document: rows of 21 colours.
class Palette {
public:
    static constexpr std::size_t kColumns = 21;
    using PrivatePalette = std::array<Fla::CColor, kColumns>;   // a new row is transparent black

    std::vector<PrivatePalette> m_Rows;
};

// The colour of a 0xAARRGGBB value.
Fla::CColor ColorFromArgb(std::uint32_t argb);

// Builds a palette from a PNG image: one row per pixel row (at most 128), one colour
// per pixel column (at most 21).
class PaletteMaker {
public:
    static constexpr std::size_t kMaxRows = 128;

    // False for data that does not decode, or decodes to a depth other than 16, 24
    // or 32 bits a pixel (the palette is already resized then).
    static bool Make(Palette& palette, const void* data, unsigned long size);
    // Reads `stream` from its position to its end.
    static bool Make(Palette& palette, CStream* stream);
};

class CClipLayerTuning {
public:
    static constexpr const char* DEFAULT_LAYER_NAME = "Clip Layer";

    std::string clipLayerName = DEFAULT_LAYER_NAME;
    bool joinClipLayers = false;
};

// Document settings copied into the new document, and the version to save.
class CFlaTuning {
public:
    std::int32_t rulerUnits = 5;
    std::int32_t gridSnapAccuracy = 1;
    std::int32_t thirdGridSetting = 1;
    std::uint32_t thirdColor = 0;       // 0xAARRGGBB
    std::uint32_t secondColor = 0;      // 0xAARRGGBB
    Palette palette;
    // 0: the conversion chooses; 1 to 4: authoring versions 6 to 9, raised only when
    // the user agrees.
    std::int32_t fileType = 0;
    // 0: automatic; 1: the authoring version of the saved file; else that player version.
    std::int32_t destSwfVersion = 0;
    bool showRulers = false;
    bool secondGridOption = false;
    bool showGrid = false;
    bool snapToGrid = false;
    bool furtherOption0 = false;
    bool furtherOption1 = false;
    bool furtherOption2 = false;
};

class CFontTuning {
public:
    static constexpr const char* DEFAULT_LIB_FOLDER = "Fonts";

    std::string GetLibFolder() const { return folderNameForFontInLib; }

    std::string folderNameForFontInLib = DEFAULT_LIB_FOLDER;
    bool createFolderForFontInLib = true;
};

// Limits of motion-tween detection.
class CMotionTuning {
public:
    static constexpr float DEFAULT_DEVIATION = 0.005f;
    static constexpr float MAX_DEVIATION = 0.03125f;
    static constexpr float DEFAULT_LENGTH_FACTOR = 1.0f;
    static constexpr float MAX_LENGTH_FACTOR = 4.0f;

    float allowedDeviation = DEFAULT_DEVIATION;
    float lengthFactor = DEFAULT_LENGTH_FACTOR;
    bool motionEnabled = true;
};

class CScriptTuning {
public:
    static constexpr const char* DEFAULT_FOLDER_NAME = "Scripts";
    static constexpr const char* DEFAULT_LAYER_NAME = "Script";
    static constexpr const char* DEFAULT_INIT_LAYER_NAME = "Initclip Script";

    std::string folderNameForScript = DEFAULT_FOLDER_NAME;
    std::string layerNameForScript = DEFAULT_LAYER_NAME;
    std::string initLayerNameForScript = DEFAULT_INIT_LAYER_NAME;
    // Its decompile switch gates every script; its look also formats the class files.
    AS::Tuning scriptTuning;
    bool createFolderForScript = false;
    // Also convert the standard "mx" classes a movie carries.
    bool convertStandardClasses = false;
};

class CTextTuning {
public:
    static constexpr const char* DEFAULT_LIB_FOLDER = "Texts";

    std::string GetLibFolder() const { return folderNameForTextInLib; }

    std::string folderNameForTextInLib = DEFAULT_LIB_FOLDER;
    std::int32_t staticTextBoxExpansion = 20;
    std::uint8_t staticTextMode = 1;    // 4 bits
    bool textToLibrary = false;
    bool tryAnsi = false;
    bool createFolderForTextInLib = true;
    bool textEnabled = true;
};

class CShapeTuning {
public:
    static constexpr const char* DEFAULT_LIB_FOLDER = "Shapes";
    static constexpr const char* DEFAULT_LAYER_NAME = "Shape Sublayer";

    std::string GetLibFolder() const { return folderNameForShapeInLib; }

    std::string folderNameForShapeInLib = DEFAULT_LIB_FOLDER;
    std::string compoundShapeLayerName = DEFAULT_LAYER_NAME;
    bool shapeToLibrary = false;
    bool createFolderForShapeInLib = true;
    bool shapesEnabled = true;
};

class CImageTuning {
public:
    static constexpr const char* DEFAULT_LIB_FOLDER = "Images";

    std::string GetLibFolder() const { return folderNameForImageInLib; }

    std::string folderNameForImageInLib = DEFAULT_LIB_FOLDER;
    bool createFolderForImageInLib = true;
};

class CFrameLabelTuning {
public:
    static constexpr const char* DEFAULT_LAYER_NAME = "Labels Layer";

    std::string GetLayerName() const { return layerNameForFrameLabel; }

    std::string layerNameForFrameLabel = DEFAULT_LAYER_NAME;
};

class CSoundTuning {
public:
    static constexpr const char* DEFAULT_LAYER_NAME = "Sounds Layer";
    static constexpr const char* DEFAULT_LIB_FOLDER = "Sounds";
    static constexpr const char* DEFAULT_FOLDER_NAME = "Sounds";

    std::string GetLayerName() const { return layerNameForSound; }
    std::string GetLibFolder() const { return folderNameForSoundInLib; }
    std::string GetFolderName() const { return folderNameForSound; }

    std::string layerNameForSound = DEFAULT_LAYER_NAME;
    std::string folderNameForSoundInLib = DEFAULT_LIB_FOLDER;
    std::string folderNameForSound = DEFAULT_FOLDER_NAME;
    bool createFolderForSoundInLib = true;
    bool createFolderForSound = false;
    bool soundsEnabled = true;
    bool streamSoundsEnabled = true;
};

class CVideoTuning {
public:
    static constexpr const char* DEFAULT_LIB_FOLDER = "Video";

    std::string folderNameForVideoInLib = DEFAULT_LIB_FOLDER;
    bool videoEnabled = true;
};

class CMorphTuning {
public:
    static constexpr const char* DEFAULT_LIB_FOLDER = "Morphs";
    static constexpr const char* DEFAULT_FOLDER_NAME = "Morphs";

    std::string GetLibFolder() const { return folderNameForMorphInLib; }

    std::string folderNameForMorphInLib = DEFAULT_LIB_FOLDER;
    std::string folderNameForMorph = DEFAULT_FOLDER_NAME;
    std::uint8_t morphAlgorithm = 2;    // 4 bits
    bool createFolderForMorph = false;
    bool morphToLibrary = false;
    bool createFolderForMorphInLib = true;
    bool morphsEnabled = true;
};

class CButtonTuning {
public:
    static constexpr const char* DEFAULT_LIB_FOLDER = "Buttons";

    std::string GetLibFolder() const { return folderNameForButtonInLib; }

    std::string folderNameForButtonInLib = DEFAULT_LIB_FOLDER;
    bool createFolderForButtonInLib = true;
    bool buttonsEnabled = true;
};

class CSpriteTuning {
public:
    static constexpr const char* DEFAULT_LIB_FOLDER = "Sprites";

    std::string GetLibFolder() const { return folderNameForSpriteInLib; }

    std::string folderNameForSpriteInLib = DEFAULT_LIB_FOLDER;
    bool createFolderForSpriteInLib = true;
    bool spritesEnabled = true;
};

class CComponentTuning {
public:
    static constexpr const char* DEFAULT_LIB_FOLDER = "Components";

    std::string folderNameForComponentInLib = DEFAULT_LIB_FOLDER;
    bool componentsEnabled = true;
    // Library items that belong to a recognised component are not converted alone.
    bool skipComponentParts = true;
};

class CVisibleLayerTuning {
public:
    static constexpr const char* DEFAULT_FOLDER_NAME = "Visible Layers";
    static constexpr const char* DEFAULT_LAYER_NAME = "Layer";

    std::string GetLayerName() const { return layerNameForVisibleLayers; }
    std::string GetFolderName() const { return folderNameForVisibleLayers; }

    std::string folderNameForVisibleLayers = DEFAULT_FOLDER_NAME;
    std::string layerNameForVisibleLayers = DEFAULT_LAYER_NAME;
    bool createFolderForVisibleLayers = false;
    // Repair the tag structure of the movie before converting it.
    bool normalizeTags = false;
    // The layers of placed objects go into the document's timelines.
    bool buildVisibleLayers = true;
    // After the timeline, every library item of the movie is converted.
    bool convertLibrary = true;
};

// A plain value: copies are deep and independent.
class Tuning {
public:
    // The build of the engines the conversion behaves as; the conversion hands it on to
    // the decompiler's options of its own copy.
    EngineProfile profile = EngineProfile::Main;
    CClipLayerTuning clipLayer;
    CFlaTuning fla;
    CFontTuning font;
    CMotionTuning motion;
    CScriptTuning script;
    CTextTuning text;
    CShapeTuning shape;
    CImageTuning image;
    CFrameLabelTuning frameLabel;
    CSoundTuning sound;
    CVideoTuning video;
    CMorphTuning morph;
    CButtonTuning button;
    CSpriteTuning sprite;
    CComponentTuning component;
    CVisibleLayerTuning visibleLayer;
};

} // namespace Tavro
