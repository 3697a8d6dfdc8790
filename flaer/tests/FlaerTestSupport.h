#pragma once

#include "LowCore/display/DisplayList.h"
#include "LowCore/shapes/MorphShapes.h"
#include "LowCore/shapes/Shapes.h"
#include "LowCoreBase/base/Interface.h"
#include "as2/classes/AS2Definition.h"
#include "fla/document/Fla.h"
#include "fla/timeline/PicLayer.h"
#include "flaer/model/RavuRizaSwf.h"
#include "flaer/options/Tuning.h"
#include "testing/helpers/SwfTestSupport.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace flaer_testing {

using testing_support::Bytes;

// Keeps every call an engine makes, as text, and answers questions and errors as told.
class CRecordingInterface : public CInterface {
public:
    struct Line {
        std::string kind;     // "message", "warning", "error", "question", "critical"
        std::string format;   // the format as sent
        std::string text;     // formatted
        std::size_t percents; // progress updates received before this line
    };

    void SetPercentDone(char percent) override;
    void SendMessage(const char* format, ...) override;
    void SendWarning(const char* format, ...) override;
    int SendError(const char* format, ...) override;
    void AskUser(AskUserMessage& answer, const char* format, ...) override;
    void SendCriticalError(const char* format, ...) override;

    std::vector<std::string> Texts(const std::string& kind) const;
    std::string All() const;

    std::vector<Line> m_Lines;
    std::vector<int> m_Percents;
    int m_ErrorAnswer = 1;
    // Answers to the questions, in turn; yes (the preset 3 left alone) when they run out.
    std::vector<std::uint16_t> m_Answers;
    std::size_t m_Asked = 0;
};

// Builds a small movie tag by tag from the object model's own writers.
class MovieBuilder {
public:
    explicit MovieBuilder(std::uint8_t version = 6);

    MovieBuilder& Shape(std::uint16_t id);
    MovieBuilder& Sprite(std::uint16_t id, const std::vector<testing_support::TagRecord>& tags);
    // PlaceObject2; a translation of INT32_MIN means no matrix.
    MovieBuilder& Place(std::uint16_t depth, std::uint16_t id, std::int32_t x = 0, const char* name = nullptr);
    MovieBuilder& Move(std::uint16_t depth, std::int32_t x);
    MovieBuilder& Ratio(std::uint16_t depth, std::uint16_t ratio);
    MovieBuilder& Mask(std::uint16_t depth, std::uint16_t id, std::uint16_t clipDepth);
    MovieBuilder& PlaceWithFilters(std::uint16_t depth, std::uint16_t id);
    MovieBuilder& Remove(std::uint16_t depth);
    MovieBuilder& Show(int frames = 1);
    MovieBuilder& Stop();   // a DoAction with one Stop action
    MovieBuilder& Label(const std::string& name);
    MovieBuilder& Background(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    MovieBuilder& Export(std::uint16_t id, const std::string& name, bool import = false);
    MovieBuilder& Tag(std::uint16_t code, const Bytes& body);

    Bytes Build() const;
    // The movie read back, with the given frame rectangle (twips) and rate.
    std::unique_ptr<testing_support::ReadMovie> Read(std::int32_t width = 11000, std::int32_t height = 8000,
                                                     float rate = 12.0f) const;

    std::vector<testing_support::TagRecord> m_Tags;

private:
    std::uint8_t m_Version;
};

// Builds a shape tag through the object model: styles, then records in order.
// `Styles` and `NewStyles` start style-change records; the fill and line calls after
// `NewStyles` go into that record's new arrays.
class ShapeBuilder {
public:
    // DefineShape, DefineShape2, DefineShape3 or DefineShape4 by `version`.
    explicit ShapeBuilder(int version = 3, std::uint16_t id = 1);

    ShapeBuilder& Solid(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha = 255);
    // 0x10, 0x12 or 0x13, with two records; `focal` for 0x13.
    ShapeBuilder& Gradient(std::uint8_t type, float focal = 0);
    ShapeBuilder& Bitmap(std::uint8_t type, std::uint16_t bitmapId);
    ShapeBuilder& Fill(std::uint8_t type);   // an empty payload of any type byte
    // A line; from DefineShape4 on with caps, join and an optional solid fill.
    ShapeBuilder& Line(std::uint16_t width, std::uint8_t startCap = 0, std::uint8_t endCap = 0, std::uint8_t join = 0,
                       bool fill = false);
    // A style-change record; a negative index leaves that style as it is.
    ShapeBuilder& Styles(int fill0, int fill1, int line);
    ShapeBuilder& NewStyles();
    ShapeBuilder& MoveTo(std::int32_t x, std::int32_t y);
    ShapeBuilder& Edge(std::int32_t dx, std::int32_t dy);
    ShapeBuilder& Curve(std::int32_t cx, std::int32_t cy, std::int32_t ax, std::int32_t ay);

    CShapeTag& Tag() { return *m_Tag; }
    // The tag's code and body as the object model writes them.
    testing_support::TagRecord Record() const;

private:
    CStyleChangeRecordItem* Change();
    CFillStyleArrayItem& Fills();
    CLineStyleArrayItem& Lines();

    std::unique_ptr<CShapeTag> m_Tag;
    int m_Version;
    CStyleChangeRecordItem* m_NewStyles = nullptr;
};

// Builds a morph shape through the object model: paired styles, then the records of
// the start outline (side 0) and of the end outline (side 1).
class MorphBuilder {
public:
    // DefineMorphShape, or DefineMorphShape2 when `second`.
    explicit MorphBuilder(std::uint16_t id = 1, bool second = false);

    MorphBuilder& Solid(std::uint8_t startRed, std::uint8_t endRed);
    // 0x10, 0x12 or 0x13 with two records; the focal points for 0x13.
    MorphBuilder& Gradient(std::uint8_t type, std::uint8_t spreadMode = 0, float startFocal = 0, float endFocal = 0);
    MorphBuilder& Bitmap(std::uint8_t type, std::uint16_t bitmapId);
    // A line; with DefineMorphShape2 also caps.
    MorphBuilder& Line(std::uint16_t startWidth, std::uint16_t endWidth, std::uint8_t startCap = 0,
                       std::uint8_t endCap = 0);
    // A style-change record of one outline; a negative index leaves that style as it is.
    MorphBuilder& Styles(int side, int fill0, int fill1, int line);
    MorphBuilder& MoveTo(int side, std::int32_t x, std::int32_t y);
    MorphBuilder& Edge(int side, std::int32_t dx, std::int32_t dy);
    MorphBuilder& Curve(int side, std::int32_t cx, std::int32_t cy, std::int32_t ax, std::int32_t ay);
    // The same square (edges of `size`) at the pen, on one side or both.
    MorphBuilder& Square(int side, std::int32_t size);

    CDefineMorphShapeTag& Tag() { return *m_Tag; }
    testing_support::TagRecord Record() const;

private:
    CShapeItem& Records(int side);

    std::unique_ptr<CDefineMorphShapeTag> m_Tag;
};

// A PlaceObject2 (PlaceObject3 when `third`) made by the object model's writer, after
// `fill` has set its fields.
testing_support::TagRecord Placement(const std::function<void(CPlaceObject2Tag&)>& fill, bool third = false);

// A movie converted into a document kept in memory.
struct Converted {
    CRecordingInterface messages;
    std::unique_ptr<testing_support::ReadMovie> movie;
    RavuRiza::CRavuRizaSwf model;
    std::unique_ptr<Fla::CFla> fla;
    std::unique_ptr<AS2::OopInfo> classes;

    explicit Converted(const MovieBuilder& builder, const Tavro::Tuning& tuning = Tavro::Tuning());

    const Fla::CPicLayerList& Layers() const;
    const Fla::CPicLayer& Layer(const std::string& name) const;
    std::vector<std::string> SymbolNames() const;
    // The layers of the main timeline, or of sprite 5's when the timeline went into it;
    // null when there is no such sprite.
    const Fla::CPicLayerList* TimelineLayers(bool inSprite) const;
};

// Ratios stepping evenly from 0 over `frames` frames: reaching the end on the last
// frame, or stopping one step short of it as publishing does.
std::vector<std::uint16_t> EvenRatios(int frames, bool reachEnd);

// How many frames the longest of the layers, and of the layers inside them, holds.
int LengthOf(const Fla::CPicLayerList& layers);

// What fla_contents.py reads from a document: one fact per key.
std::map<std::string, std::string> ReadFacts(const std::filesystem::path& fla, std::string* error = nullptr);

// The timelines of the documents that fla_records.py cannot read record by record:
// "path<TAB>stream<TAB>reason" lines, none when every timeline reads whole.
std::vector<std::string> UnreadTimelines(const std::vector<std::filesystem::path>& documents);

// The layers of the documents, in every timeline, whose names are empty or hold a "%"
// (a name pattern left unfilled), as fla_records.py reads them:
// "path<TAB>stream<TAB>name" lines.
std::vector<std::string> BadlyNamedLayers(const std::vector<std::filesystem::path>& documents);

} // namespace flaer_testing
