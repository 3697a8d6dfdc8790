// The converter's build of the engines is the one set of engines with its profile: the
// same movies run through both profiles differ exactly where the builds differ, and
// nowhere else.
#include "LowCore/actions/ActionTags.h"
#include "LowCore/actions/ButtonConditions.h"
#include "LowCore/actions/ClipActions.h"
#include "LowCore/core/ClassCast.h"
#include "LowCore/display/Buttons.h"
#include "LowCore/inspect/MovieScripts.h"
#include "LowCore/media/Bitmaps.h"
#include "LowCore/media/JpegCanon.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/Interface.h"
#include "as/entry/ASDistiller.h"
#include "as2/classes/AS2Classes.h"
#include "as2/classes/AS2Definition.h"
#include "fla/document/Fla.h"
#include "flaer/convert/Convert.h"
#include "flaer/migrators/ScriptMigration.h"
#include "testing/helpers/PcodeAssembler.h"
#include "testing/helpers/SwfTestSupport.h"
#include "testing/helpers/TestSupport.h"

#include "media/codecs/JpegHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace fs = std::filesystem;
using testing_support::Bytes;

namespace {

// Both profiles, the main build first; each loop over them runs its body once per profile, and the
// JPEG test picks its expected bytes by asking whether the profile is Main.
constexpr EngineProfile kProfiles[] = {EngineProfile::Main, EngineProfile::Converter};

// Loads a movie under one profile and answers null for any load result other than Loaded, so
// callers can require that both profiles fail on the same movies.
std::unique_ptr<CSWF> Load(const fs::path& path, EngineProfile profile)
{
    auto swf = std::make_unique<CSWF>(nullptr, kAnyStyle, true);
    // The profile is set before LoadMovie because the tests expect the same file to yield
    // different tag classes per profile, which can only happen while the tags are being read.
    swf->m_Profile = profile;
    if (LoadMovie(*swf, path.c_str(), nullptr) != LoadResult::Loaded)
        return nullptr;
    return swf;
}

// The movies both profiles are run over: every tag kind, and every ActionScript sample.
std::vector<fs::path> TableMovies()
{
    // The tag corpus's .swf files come first, then each sample's main.swf is appended; the two
    // lists are joined as they are, with no duplicates removed.
    auto movies = testing_support::CorpusFiles("swf-tags", ".swf");
    for (const auto& m : testing_support::CorpusFiles("avm1-samples", "main.swf"))
        movies.push_back(m);
    return movies;
}

// True for exactly the four codes the first test must see; for these alone the converter profile
// has to read an unknown tag and the main profile must not.
bool IsActionScript3EraTag(int code)
{
    return code == 65 || code == 72 || code == 76 || code == 82;
}

// Splits a handler head's event list at ", " (a key's text may hold neither).
std::vector<std::string> Words(const std::string& list)
{
    // Example: "press, dragOut" finds the separator at 5, pushes "press", moves start to 7 and,
    // finding no more, pushes "dragOut".
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t comma; (comma = list.find(", ", start)) != std::string::npos; start = comma + 2)
        words.push_back(list.substr(start, comma - start));
    // The text after the last separator, or the whole list when there is none, is always pushed,
    // so an empty list gives one empty word rather than none.
    words.push_back(list.substr(start));
    return words;
}

// The event words of a head in the order given ("keyPress" stands for the key event).
std::string InOrder(const std::string& list, const std::vector<std::string>& order)
{
    // Example with the button order: "press, dragOut" ranks press at 5 and dragOut at 1, so it
    // becomes "dragOut, press".
    std::vector<std::string> words = Words(list);
    auto rank = [&](const std::string& w) {
        // A prefix test, so a key word such as keyPress "<Enter>" ranks wherever "keyPress" stands
        // in the order.
        const std::string name = w.rfind("keyPress", 0) == 0 ? "keyPress" : w;
        // A word absent from the order ranks as the order's size, so unknown words sort after
        // every known one.
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    // A stable sort keeps words of equal rank, including all unknown ones, in the order the main
    // build printed them.
    std::stable_sort(words.begin(), words.end(), [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
    std::string joined;
    for (const auto& w : words)
        joined += (joined.empty() ? "" : ", ") + w;
    return joined;
}

// The order the converter's build prints button events in; the expected heads of the hand-built
// buttons follow it.
const std::vector<std::string> kConverterButtonOrder = {"keyPress", "dragOut", "dragOver", "releaseOutside",
                                                        "release",  "press",   "rollOut",  "rollOver"};
// The clip order differs from the button order: here keyPress comes after releaseOutside rather
// than first.
const std::vector<std::string> kConverterClipOrder = {"dragOut", "dragOver",  "rollOut", "rollOver",
                                                      "releaseOutside", "keyPress", "release", "press"};

// What the converter's build prints for a handler the main build printed as `text`:
// each head "<opening>events)" with its events in the converter's order.
std::string ConverterHeads(std::string text, const std::string& opening, const std::vector<std::string>& order)
{
    // The opening "on(" does not occur inside "onClipEvent(", so a clip's event head keeps its
    // text and only its button-style head is reordered.
    for (std::size_t at = 0; (at = text.find(opening, at)) != std::string::npos;) {
        const std::size_t start = at + opening.size();
        const std::size_t end = text.find(')', start);
        // With no closing parenthesis the rest of the text is left as it is.
        if (end == std::string::npos)
            break;
        text.replace(start, end - start, InOrder(text.substr(start, end - start), order));
        // Reordering keeps the list's length, since the same words are joined with the same
        // separator, so end still points at the closing parenthesis and the search resumes past
        // this head.
        at = end;
    }
    return text;
}

// What the converter's build prints for an init-clip script the main build printed as
// `text`: a blank line after the head and before "#endinitclip".
std::string ConverterInitClip(std::string text)
{
    // Example: "#initclip 5\nstop();\n#endinitclip" becomes "#initclip
    // 5\n\nstop();\n\n\n#endinitclip", the text the converter profile is expected to print.
    const std::size_t head = text.find('\n');
    const std::size_t end = text.rfind("#endinitclip");
    // Without a line break or without the closing directive the text is answered unchanged.
    if (head == std::string::npos || end == std::string::npos)
        return text;
    // The later insertion is done first so that the earlier offset, head + 1, still points at the
    // same place.
    text.insert(end, "\n\n");
    text.insert(head + 1, "\n");
    return text;
}

// Everything but the profile is left at its default, so two distillings differ in the profile
// alone.
AS::Tuning ScriptTuning(EngineProfile profile)
{
    AS::Tuning tuning;
    tuning.profile = profile;
    return tuning;
}

bool SamePixels(const imaging::Bitmap& a, const imaging::Bitmap& b)
{
    // Both pictures are converted to one pixel format first, so a difference in how they are
    // stored does not count as a difference in pixels.
    const imaging::Bitmap x = a.ToBgra32(), y = b.ToBgra32();
    if (x.GetWidth() != y.GetWidth() || x.GetHeight() != y.GetHeight())
        return false;
    // Rows are compared byte for byte over the first picture's line length; the sizes were already
    // found equal.
    for (std::uint32_t row = 0; row < x.GetHeight(); ++row)
        if (!std::equal(x.GetLine(row), x.GetLine(row) + x.GetBytesPerLine(), y.GetLine(row)))
            return false;
    return true;
}

// Answers every question of a conversion as told, and counts them.
class Questions : public CNullInterface {
public:
    explicit Questions(bool yes) : m_Yes(yes) {}
    // The message and its format arguments are ignored; the answer is 1 when built with yes and 2
    // otherwise, and each call is counted so tests can check how many questions a conversion
    // raised.
    void AskUser(AskUserMessage& answer, const char*, ...) override
    {
        ++asked;
        answer.m_Answer = m_Yes ? 1 : 2;
    }
    int asked = 0;

private:
    bool m_Yes;
};

} // namespace

TEST(EngineProfile, TagsOfTheActionScript3EraReadAsUnknownTags)
{
    // The corpus has no DoABC of the first kind: a movie of one stands beside it.
    testing_support::TempDir dir;
    // A hand-built payload for tag 72 in a version 9 movie, followed by tag 1 with no payload;
    // with it the set of codes seen can be complete.
    const Bytes abc = {1, 0, 0, 0, 'm', 'a', 'i', 'n', 0, 0x10, 0x00, 0x2E, 0x00};
    testing_support::WriteBytes(dir / "DoAbc.swf", testing_support::MakeMovie(9, {{72, abc}, {1, {}}}));
    auto movies = TableMovies();
    movies.push_back(dir / "DoAbc.swf");
    std::set<int> codesSeen;
    for (const fs::path& movie : movies) {
        const auto main = Load(movie, EngineProfile::Main);
        const auto converter = Load(movie, EngineProfile::Converter);
        // A movie the main profile cannot load must not load under the converter profile either.
        if (!main) {
            EXPECT_EQ(converter, nullptr) << movie;
            continue;
        }
        ASSERT_TRUE(converter) << movie;
        const CTagsItem& a = *main->m_Tags;
        const CTagsItem& b = *converter->m_Tags;
        // Asserted rather than expected, because the loop below indexes both tag lists by the
        // first one's size.
        ASSERT_EQ(a.GetSize(), b.GetSize()) << movie;
        for (int i = 0; i < a.GetSize(); ++i) {
            const int code = a.GetTag(i)->m_TagCode;
            ASSERT_EQ(code, b.GetTag(i)->m_TagCode) << movie << " tag " << i;
            if (IsActionScript3EraTag(code)) {
                codesSeen.insert(code);
                // The main profile must read these codes as some known class, the converter
                // profile as an unknown tag.
                EXPECT_NE(a.GetTag(i)->GetClassID(), ID_CUnKnownTag) << movie << " tag " << i;
                EXPECT_EQ(b.GetTag(i)->GetClassID(), ID_CUnKnownTag) << movie << " tag " << i;
            } else {
                EXPECT_EQ(a.GetTag(i)->GetClassID(), b.GetTag(i)->GetClassID()) << movie << " tag " << i;
            }
        }
        // Kept as they came, the unknown tags write the movie back byte for byte.
        bool okA = false, okB = false;
        // Both the written bytes and the success flags must match between the profiles.
        EXPECT_EQ(testing_support::WriteMovie(*main, &okA), testing_support::WriteMovie(*converter, &okB)) << movie;
        EXPECT_EQ(okA, okB) << movie;
    }
    // All four codes must have been met, so a corpus lacking any of them fails here rather than
    // passing unexamined.
    EXPECT_EQ(codesSeen, (std::set<int>{65, 72, 76, 82}));
}

TEST(EngineProfile, ScriptsDifferInTheirHeadsAlone)
{
    // checked counts the scripts compared per kind; differences counts those whose converter text
    // actually differs from the main text.
    std::map<std::string, int> differences, checked;
    CNullInterface quiet;
    for (const fs::path& path : testing_support::CorpusMovies()) {
        const auto movie = Load(path, EngineProfile::Main);
        if (!movie)
            continue;
        const int version = movie->m_Header->m_Version;
        for (const MovieScript& script : CollectMovieScripts(*movie)) {
            std::string main, converter, expected, kind;
            // The owner's type decides the kind; owners of any other type are skipped.
            if (const auto* tag = dyn_cast<const CDoInitActionsTag>(script.owner)) {
                kind = "init-clip";
                // Each profile collects its classes into its own object, and only whether each
                // found any is compared.
                AS2::OopInfo classesA, classesB;
                main = Tavro::DistillDoInitActions(classesA, ScriptTuning(EngineProfile::Main), tag, &quiet, version,
                                                   tag->m_SpriteID);
                converter = Tavro::DistillDoInitActions(classesB, ScriptTuning(EngineProfile::Converter), tag, &quiet,
                                                        version, tag->m_SpriteID);
                EXPECT_EQ(classesA.IsEmpty(), classesB.IsEmpty()) << path << " " << script.place;
                // The converter's expected text is derived from the main text, so only the head
                // and spacing may differ.
                expected = ConverterInitClip(main);
            } else if (const auto* record = dyn_cast<const CButtonCondActionItem>(script.owner)) {
                kind = "button";
                main = AS::Distiller{ScriptTuning(EngineProfile::Main), &quiet, version}.DistillButtonRecord(record);
                converter =
                    AS::Distiller{ScriptTuning(EngineProfile::Converter), &quiet, version}.DistillButtonRecord(record);
                expected = ConverterHeads(main, "on (", kConverterButtonOrder);
            } else if (const auto* clip = dyn_cast<const CClipActionsRecordItem>(script.owner)) {
                kind = "clip";
                main = AS::Distiller{ScriptTuning(EngineProfile::Main), &quiet, version}.DistillClipEventRecord(clip);
                converter =
                    AS::Distiller{ScriptTuning(EngineProfile::Converter), &quiet, version}.DistillClipEventRecord(clip);
                expected = ConverterHeads(main, "on(", kConverterClipOrder);
            } else if (const auto* frame = dyn_cast<const CDoActionTag>(script.owner)) {
                kind = "frame";
                main = Tavro::DistillDoAction(ScriptTuning(EngineProfile::Main), frame, &quiet, version);
                converter = Tavro::DistillDoAction(ScriptTuning(EngineProfile::Converter), frame, &quiet, version);
                // Frame scripts are expected to read the same under both profiles.
                expected = main;
            } else {
                continue;
            }
            // On failure the main text is printed beside the difference.
            EXPECT_EQ(converter, expected) << path << " " << script.place << "\nmain:\n" << main;
            ++checked[kind];
            if (converter != main)
                ++differences[kind];
        }
    }
    // The corpus holds scripts of every kind; the init-clip scripts differ, frames never.
    for (const char* kind : {"init-clip", "button", "clip", "frame"})
        EXPECT_GT(checked[kind], 0) << kind;
    // Proves the init-clip difference is met in the corpus, not only allowed by the expectation.
    EXPECT_GT(differences["init-clip"], 0);
    // count is used so that the check does not create a "frame" entry; one exists only if a frame
    // script differed.
    EXPECT_EQ(differences.count("frame"), 0u);
}

TEST(EngineProfile, HandlerHeadsOfTheConverterBuild)
{
    CSWF document(nullptr, kAnyStyle, true);
    // The document and each distiller both use version 8.
    document.m_Header->m_Version = 8;
    CNullInterface quiet;
    auto actions = [&] { return testing_support::AssembleActions("stop", &document); };
    auto heads = [&](EngineProfile profile) { return AS::Distiller{ScriptTuning(profile), &quiet, 8}; };

    CButtonCondActionItem dragPress(&document, kAnyStyle);
    dragPress.m_Actions = actions();
    // Two conditions that the main build prints as "press, dragOut" and the converter's build
    // reverses.
    dragPress.m_CondOverDownToOutDown = dragPress.m_CondOverUpToOverDown = true;
    CButtonCondActionItem all(&document, kAnyStyle);
    all.m_Actions = actions();
    // Key code 13 is printed as keyPress "<Enter>"; the rest of this record's conditions make up
    // seven more events.
    all.m_CondKeyPress = 13;
    all.m_CondIdleToOverUp = all.m_CondOverUpToIdle = all.m_CondOverUpToOverDown = true;
    all.m_CondOverDownToOverUp = all.m_CondIdleToOverDown = all.m_CondOverDownToIdle = all.m_CondOutDownToIdle = true;

    // Load is printed in its own onClipEvent head, the other four flags in one on( head after it.
    constexpr std::uint32_t kLoad = 1u << 0, kPress = 1u << 10, kReleaseOutside = 1u << 12, kRollOver = 1u << 13,
                            kKeyPress = 1u << 17;
    CClipActionsRecordItem clip(&document, kAnyStyle);
    clip.m_EventFlags->SetFlags32(kLoad | kRollOver | kPress | kReleaseOutside | kKeyPress);
    // Only the key event's text comes from this code; the flag alone says a key event is handled.
    clip.m_KeyCode = 13;
    clip.m_Actions = actions();

    struct Case {
        std::string main, converter;
    } cases[] = {
        {heads(EngineProfile::Main).DistillButtonRecord(&dragPress),
         heads(EngineProfile::Converter).DistillButtonRecord(&dragPress)},
        {heads(EngineProfile::Main).DistillButtonRecord(&all),
         heads(EngineProfile::Converter).DistillButtonRecord(&all)},
        {heads(EngineProfile::Main).DistillClipEventRecord(&clip),
         heads(EngineProfile::Converter).DistillClipEventRecord(&clip)},
    };
    const std::string body = "\n{\n    stop();\n}\n";
    // Button handlers end with an extra blank line after the body.
    EXPECT_EQ(cases[0].main, "on (press, dragOut)" + body + "\n");
    EXPECT_EQ(cases[0].converter, "on (dragOut, press)" + body + "\n");
    EXPECT_EQ(cases[1].main,
              "on (keyPress \"<Enter>\", rollOver, rollOut, press, release, dragOver, dragOut, releaseOutside)" + body +
                  "\n");
    EXPECT_EQ(cases[1].converter,
              "on (keyPress \"<Enter>\", dragOut, dragOver, releaseOutside, release, press, rollOut, rollOver)" + body +
                  "\n");
    // Clip and button events of one record: two handlers around the same script.
    EXPECT_EQ(cases[2].main, "onClipEvent(load)" + body + "on(keyPress \"<Enter>\", rollOver, releaseOutside, press)" +
                                 body);
    // Only the on( head is reordered, by the clip order; onClipEvent(load) is the same in both
    // profiles.
    EXPECT_EQ(cases[2].converter,
              "onClipEvent(load)" + body + "on(rollOver, releaseOutside, keyPress \"<Enter>\", press)" + body);

    // An init-clip script that defines no class.
    CDoInitActionsTag init(&document, kAnyStyle);
    // The sprite id is the number printed after "#initclip".
    init.m_SpriteID = 5;
    init.m_Actions = actions();
    // One class collection serves both calls, as this script defines no class.
    AS2::OopInfo classes;
    EXPECT_EQ(Tavro::DistillDoInitActions(classes, ScriptTuning(EngineProfile::Main), &init, &quiet, 8, 5),
              "#initclip 5\nstop();\n#endinitclip");
    // A blank line after the head and two more before the closing directive, the spacing
    // ConverterInitClip adds.
    EXPECT_EQ(Tavro::DistillDoInitActions(classes, ScriptTuning(EngineProfile::Converter), &init, &quiet, 8, 5),
              "#initclip 5\n\nstop();\n\n\n#endinitclip");
}

TEST(EngineProfile, CanonicalJpegKeepsTheStreamOrder)
{
    // Builds a marker segment whose big-endian length counts its own two bytes: a 4-byte payload
    // gives length 6, written as 0x00 0x06.
    auto segment = [](std::uint8_t marker, const Bytes& payload) {
        const std::size_t length = payload.size() + 2;
        Bytes s(payload.size() + 4);
        s[0] = 0xFF;
        s[1] = marker;
        s[2] = static_cast<std::uint8_t>(length >> 8);
        s[3] = static_cast<std::uint8_t>(length);
        std::copy(payload.begin(), payload.end(), s.begin() + 4);
        return s;
    };
    const Bytes soi = {0xFF, 0xD8}, eoi = {0xFF, 0xD9};
    const Bytes dqt = segment(0xDB, {0, 1, 2, 3}), sof = segment(0xC0, {8, 0, 1, 0, 1, 1, 1, 0x11, 0});
    const Bytes app0 = segment(0xE0, {'J', 'F', 'I', 'F', 0}), app0b = segment(0xE0, {'J', 'F', 'X', 'X', 0});
    // The stream starts with the given head, a start marker by default, and always ends with an
    // end marker.
    auto jpeg = [&](std::initializer_list<Bytes> parts, Bytes head = {0xFF, 0xD8}) {
        Bytes all = head;
        for (const Bytes& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        all.insert(all.end(), eoi.begin(), eoi.end());
        return all;
    };
    // As the cases show, the main profile moves every APP0 segment to the front, the second one
    // first when there are two, while the converter keeps the stream order; both drop a leading
    // end-start pair and turn a three-byte stream into a bare start and end marker.
    struct Case {
        const char* name;
        Bytes input, main, converter;
    } cases[] = {
        {"APP0 after DQT", jpeg({dqt, app0, sof}), jpeg({app0, dqt, sof}), jpeg({dqt, app0, sof})},
        {"two APP0", jpeg({app0, dqt, app0b, sof}), jpeg({app0b, app0, dqt, sof}), jpeg({app0, dqt, app0b, sof})},
        {"APP0 first", jpeg({app0, dqt, sof}), jpeg({app0, dqt, sof}), jpeg({app0, dqt, sof})},
        {"leading EOI SOI", jpeg({dqt, app0, sof}, {0xFF, 0xD9, 0xFF, 0xD8}), jpeg({app0, dqt, sof}),
         jpeg({dqt, app0, sof})},
        {"three bytes", {0xFF, 0xD9, 0xFF}, Bytes{0xFF, 0xD8, 0xFF, 0xD9}, Bytes{0xFF, 0xD8, 0xFF, 0xD9}},
    };
    for (const Case& c : cases) {
        for (const EngineProfile profile : kProfiles) {
            CJPEGDataWithTableItem item(nullptr, kAnyStyle);
            item.SetBytes(c.input.data(), static_cast<unsigned long>(c.input.size()));
            const auto out = CanonizeJpeg(&item, profile);
            // The same input is checked against the expected bytes of each profile in turn.
            EXPECT_EQ(Bytes(out.begin(), out.end()), profile == EngineProfile::Main ? c.main : c.converter) << c.name;
        }
    }

    // The JPEG bitmaps of the corpus decode to the same pictures in either form.
    int bitmaps = 0;
    for (const fs::path& path : TableMovies()) {
        const auto movie = Load(path, EngineProfile::Main);
        // An unloadable movie stops the loop at once through the null test in its condition.
        for (int i = 0; movie && i < movie->m_Tags->GetSize(); ++i) {
            const auto* tag = dyn_cast<const CDefineBitsJPEG2Tag>(movie->m_Tags->GetTag(i));
            // Only embedded data that is JPEG is decoded; other formats in these tags are skipped.
            if (!tag || GetEmbeddedImageFormat(tag->m_JPEGData.get()) != EmbeddedImageFormat::Jpeg)
                continue;
            imaging::Exif exifA, exifB;
            const auto a = GetJpeg(CanonizeJpeg(tag->m_JPEGData.get(), EngineProfile::Main), exifA);
            const auto b = GetJpeg(CanonizeJpeg(tag->m_JPEGData.get(), EngineProfile::Converter), exifB);
            // Either both canonical forms decode or neither does; a movie where neither decodes is
            // not counted.
            ASSERT_EQ(a != nullptr, b != nullptr) << path;
            if (!a)
                continue;
            ++bitmaps;
            EXPECT_TRUE(SamePixels(*a, *b)) << path;
        }
    }
    // At least one picture must have been compared, so a corpus without JPEG bitmaps cannot pass
    // silently.
    EXPECT_GT(bitmaps, 0);
}

TEST(EngineProfile, AClassIsTakenOnlyWithTheVersionItNeeds)
{
    // A movie whose ActionScript 2 classes are sprites of its library.
    const fs::path movie = testing_support::CorpusPath("ruffle-avm1/string_relational_compare/test.swf");
    // One case per profile, class switch and answer, with the questions, classes and document
    // version the conversion must end with.
    struct Case {
        EngineProfile profile;
        bool as2Enabled;
        bool answer;
        int questions;
        bool classes;             // the document has class files
        Fla::CStream::Version version;
    } cases[] = {
        // The main build takes the classes and asks once, at the end.
        {EngineProfile::Main, true, true, 1, true, Fla::CStream::Version2},
        {EngineProfile::Main, true, false, 1, true, Fla::CStream::Version1},
        // The converter's build asks before it takes a class; a refusal leaves scripts.
        {EngineProfile::Converter, true, true, 1, true, Fla::CStream::Version2},
        {EngineProfile::Converter, true, false, 1, false, Fla::CStream::Version1},
        {EngineProfile::Converter, false, true, 0, false, Fla::CStream::Version1},
    };
    for (const Case& c : cases) {
        const std::string shown = std::string(c.profile == EngineProfile::Main ? "main" : "converter") +
                                  (c.as2Enabled ? "" : ", classes off") + (c.answer ? ", yes" : ", no");
        const auto swf = Load(movie, c.profile);
        ASSERT_TRUE(swf);
        Tavro::Tuning tuning;
        tuning.profile = c.profile;
        tuning.fla.fileType = 1;   // authoring version 6, raised only when the user agrees
        tuning.fla.destSwfVersion = 6;   // a player chosen: only the classes ask
        tuning.script.scriptTuning.decoding.as2Enabled = c.as2Enabled;
        Questions questions(c.answer);
        std::unique_ptr<Fla::CFla> fla;
        std::unique_ptr<AS2::OopInfo> classes;
        Fla::CStream::Version version = Fla::CStream::Version1;
        // Convert fills the document, the classes and the version; the version starts at Version1
        // so a conversion that leaves it untouched is seen.
        ASSERT_TRUE(Tavro::Convert(swf.get(), tuning, &questions, "x_as", fla, classes, version)) << shown;
        EXPECT_EQ(questions.asked, c.questions) << shown;
        EXPECT_EQ(classes != nullptr, c.classes) << shown;
        EXPECT_EQ(version, c.version) << shown;

        // A class not taken keeps its script, as an init-clip script of its sprite.
        testing_support::TempDir dir;
        Questions again(c.answer);
        // A second full conversion to a file, from a freshly loaded movie and with a fresh
        // question counter, shows where the scripts of classes not taken end up.
        ASSERT_TRUE(ConvertSwfToFla(Load(movie, c.profile).get(), dir.Path().c_str(), "x.fla", tuning, &again));
        // An external script lists the document's contents, and it must exit with status 0 for
        // those contents to be checked.
        const auto facts = testing_support::RunCommand(
            {testing_support::SystemPython(), (testing_support::SourceDir() / "testing/fla_contents.py").string(),
             (dir / "x.fla").string()});
        ASSERT_EQ(facts.status, 0) << facts.err;
        // Counts the occurrences of "#initclip" by searching again one character past each match.
        const std::size_t initClips = [&] {
            std::size_t n = 0;
            for (std::size_t at = 0; (at = facts.out.find("#initclip", at)) != std::string::npos; ++at)
                ++n;
            return n;
        }();
        // Init-clip scripts appear exactly when no classes were taken, and a project file exactly
        // when they were.
        EXPECT_EQ(initClips > 0, !c.classes) << shown << "\n" << facts.out;
        EXPECT_EQ(fs::exists(dir / "x.flp"), c.classes) << shown;
    }
}

TEST(EngineProfile, DocumentsAreSavedUpToAuthoringVersion8)
{
    const fs::path movie = testing_support::CorpusPath("swf-tags/DefineShape.swf");
    for (const EngineProfile profile : kProfiles) {
        for (const int fileType : {3, 4, 7}) {
            const auto swf = Load(movie, profile);
            ASSERT_TRUE(swf);
            Tavro::Tuning tuning;
            tuning.profile = profile;
            tuning.fla.fileType = fileType;
            tuning.fla.destSwfVersion = 8;   // a player chosen: the movie's own would ask for more
            Questions questions(true);
            std::unique_ptr<Fla::CFla> fla;
            std::unique_ptr<AS2::OopInfo> classes;
            Fla::CStream::Version version = Fla::CStream::Version1;
            ASSERT_TRUE(Tavro::Convert(swf.get(), tuning, &questions, "x_as", fla, classes, version));
            // Example: fileType 3 gives Version3 under either profile, while 4 and 7 give Version4
            // under the main build but Version3 under the converter's.
            const auto expected = fileType == 3 || profile == EngineProfile::Converter ? Fla::CStream::Version3
                                                                                        : Fla::CStream::Version4;
            EXPECT_EQ(version, expected) << fileType;
            // With a player chosen, no fileType in this list raises a question.
            EXPECT_EQ(questions.asked, 0);
        }
        // Chosen automatically, a movie for a later player gets the newest version this
        // build saves, and the newest player that version publishes for.
        const auto swf = Load(movie, profile);
        ASSERT_TRUE(swf);
        // With nothing set but the profile, the version and player are chosen by the conversion
        // itself.
        Tavro::Tuning tuning;
        tuning.profile = profile;
        Questions questions(true);
        std::unique_ptr<Fla::CFla> fla;
        std::unique_ptr<AS2::OopInfo> classes;
        Fla::CStream::Version version = Fla::CStream::Version1;
        ASSERT_TRUE(Tavro::Convert(swf.get(), tuning, &questions, "x_as", fla, classes, version));
        const bool converter = profile == EngineProfile::Converter;
        EXPECT_EQ(version, converter ? Fla::CStream::Version3 : Fla::CStream::Version4);
        // The converter's build saves at most Version3 and publishes for player 8; the main build
        // reaches Version4 and player 9.
        EXPECT_EQ(fla->m_PlayerVersion, converter ? 8 : 9);
        EXPECT_EQ(questions.asked, 0);
    }
}
