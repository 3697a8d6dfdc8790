#pragma once

#include <cstdint>
#include <span>

// The codes of the SWF tags the object model knows. Every engine names a tag by
// these, never by its number.
namespace SwfTag {
enum Code : std::uint16_t {
    End = 0,
    ShowFrame = 1,
    DefineShape = 2,
    FreeCharacter = 3,
    PlaceObject = 4,
    RemoveObject = 5,
    DefineBits = 6,
    DefineButton = 7,
    JPEGTables = 8,
    SetBackgroundColor = 9,
    DefineFont = 10,
    DefineText = 11,
    DoAction = 12,
    DefineFontInfo = 13,
    DefineSound = 14,
    StartSound = 15,
    DefineButtonSound = 17,
    SoundStreamHead = 18,
    SoundStreamBlock = 19,
    DefineBitsLossless = 20,
    DefineBitsJPEG2 = 21,
    DefineShape2 = 22,
    DefineButtonCxform = 23,
    Protect = 24,
    PlaceObject2 = 26,
    RemoveObject2 = 28,
    DefineShape3 = 32,
    DefineText2 = 33,
    DefineButton2 = 34,
    DefineBitsJPEG3 = 35,
    DefineBitsLossless2 = 36,
    DefineEditText = 37,
    DefineSprite = 39,
    FrameLabel = 43,
    SoundStreamHead2 = 45,
    DefineMorphShape = 46,
    DefineFont2 = 48,
    ExportAssets = 56,
    ImportAssets = 57,
    EnableDebugger = 58,
    DoInitAction = 59,
    DefineVideoStream = 60,
    VideoFrame = 61,
    DefineFontInfo2 = 62,
    EnableDebugger2 = 64,
    ScriptLimits = 65,
    SetTabIndex = 66,
    FileAttributes = 69,
    PlaceObject3 = 70,
    ImportAssets2 = 71,
    DoABC = 72,
    DefineFontAlignZones = 73,
    CSMTextSettings = 74,
    DefineFont3 = 75,
    SymbolClass = 76,
    Metadata = 77,
    DefineScalingGrid = 78,
    DoABC2 = 82,
    DefineShape4 = 83,
    DefineMorphShape2 = 84,
};
} // namespace SwfTag

// What a tag does in a movie.
enum class TagKind : std::uint8_t {
    Definition,   // defines a character, or adds to the definition of one
    Display,      // a step of a timeline: frames, the display list, labels, timeline sounds
    Control,      // about the movie as a whole: its end, background, assets, attributes
    Action,       // scripts
};

// How a tag stands to the character id it carries (CTag::GetCharacterId).
enum class CharacterRole : std::uint8_t {
    None,
    Defines,
    Uses,     // places, removes, starts or adds to a character defined by another tag
};

// The kind of object a tag makes, or adds to when another tag makes it: the library
// of a conversion and the resource tree of an extraction gather tags by it.
enum class TagFamily : std::uint8_t {
    // Neither gathers it as part of an object: frames, placements, started sounds,
    // the movie's settings, shared JPEG tables, hints for drawing, ActionScript 3.
    Other,
    Shape,
    Morph,
    Bitmap,
    Font,     // glyph outlines, and the names, codes and zones added to them
    Text,     // static and edit texts
    Sound,    // event sounds
    Stream,   // a timeline's streamed sound, head and blocks
    Video,    // a video stream and its frames
    Button,   // buttons, and the sounds and colour transforms added to them
    Sprite,
    Script,   // ActionScript 1 and 2: frame and initialisation actions
    Label,    // frame labels
};

// One tag code of the model.
struct TagInfo {
    SwfTag::Code code;
    const char* name;
    int classId;                 // the class the tag list reads it into
    TagKind kind;
    CharacterRole character;
    std::uint8_t firstVersion;   // the movie version that introduced it
    bool inSprite;               // a sprite's own tag list keeps its class
    TagFamily family;
};

// Every code of the model, in ascending order.
std::span<const TagInfo> GetTagTable();
// The entry of a code, or null for a code the model reads as raw bytes.
const TagInfo* FindTagInfo(std::uint16_t code);
// The family of a code; Other for a code the model reads as raw bytes.
TagFamily FamilyOf(std::uint16_t code);
