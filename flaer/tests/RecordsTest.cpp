/*
 * Tests the record converters that turn parsed movie records into document model values: colour
 * transforms, placements, sound settings, library linkage, and the script text of clip events,
 * buttons and init actions. Each converter is given a hand-built record, or a tag taken from a
 * corpus movie, and its output is compared with fixed expectations. The anonymous helpers fill
 * transform terms with recognizable values and render a whole transform as one string, so one
 * assertion compares all eight terms.
 */
#include "flaer/tests/FlaerTestSupport.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCore/actions/ClipActions.h"
#include "LowCore/display/Buttons.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/media/Sounds.h"
#include "LowCore/movie/SWF.h"
#include "as/support/ASTuning.h"
#include "as2/classes/AS2Definition.h"
#include "fla/common/LibEntry.h"
#include "fla/instance/PlaceSymbol.h"
#include "fla/timeline/FrameParts.h"
#include "flaer/migrators/Records.h"
#include "flaer/migrators/ScriptMigration.h"
#include "flaer/model/Library.h"
#include "flaer/model/Scene.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Writes distinct values into whichever term groups are switched on and leaves the other groups as
// the item was built, so each case can tell a copied term from a default. The alpha flag only
// records whether the record carries alpha terms; the alpha values are still written with their
// group.
void SetTerms(CCXFormItem& item, bool alpha, bool add, bool mult)
{
    item.m_HasAlpha = alpha;
    if (add) {
        item.m_RedAddTerm = 10;
        item.m_GreenAddTerm = -20;
        item.m_BlueAddTerm = 30;
        item.m_AlphaAddTerm = -40;
    }
    if (mult) {
        // The four multipliers all differ, one of them is zero and one is above 256, so each
        // channel's copy shows up on its own in the expected strings.
        item.m_RedMultTerm = 128;
        item.m_GreenMultTerm = 0;
        item.m_BlueMultTerm = 512;
        item.m_AlphaMultTerm = 64;
    }
}

// Renders the four multipliers, a bar, then the four additions, each in red, green, blue, alpha
// order. An untouched transform reads "256 256 256 256 | 0 0 0 0", so 256 is the multiplier of
// one.
std::string Terms(const Fla::CColorTransform& t)
{
    return std::to_string(t.m_RedMultiplier) + " " + std::to_string(t.m_GreenMultiplier) + " " +
           std::to_string(t.m_BlueMultiplier) + " " + std::to_string(t.m_AlphaMultiplier) + " | " +
           std::to_string(t.m_RedAddition) + " " + std::to_string(t.m_GreenAddition) + " " +
           std::to_string(t.m_BlueAddition) + " " + std::to_string(t.m_AlphaAddition);
}

} // namespace

TEST(RecordConverters, ColourTransformsKeepWhatTheyLackUnchanged)
{
    struct Case {
        bool alpha, add, mult;
        const char* terms;
    };
    // Each case gives the record's three group flags and the full transform expected after
    // conversion; a group that is off must come out at its neutral value.
    const Case cases[] = {
        {true, false, false, "256 256 256 256 | 0 0 0 0"},
        {true, true, false, "256 256 256 256 | 10 -20 30 -40"},
        {true, false, true, "128 0 512 64 | 0 0 0 0"},
        {true, true, true, "128 0 512 64 | 10 -20 30 -40"},
        // The first placement form has no alpha terms: alpha is left as it is, not
        // multiplied by the model's placeholder.
        {false, true, true, "128 0 512 256 | 10 -20 30 0"},
    };
    for (const Case& c : cases) {
        Fla::CColorTransform transform;
        transform.m_AlphaAddition = 99;   // overwritten whole
        CCXFormItem item(nullptr, 255);
        SetTerms(item, c.alpha, c.add, c.mult);
        // The destination comes first and the record second, as in the other Distill calls of this
        // file except DistillAsset, which takes the entry by reference.
        Tavro::DistillCxForm(&transform, &item);
        // The streamed flags name the failing case, since all the cases share one assertion.
        EXPECT_EQ(Terms(transform), c.terms) << c.alpha << c.add << c.mult;
    }
}

TEST(RecordConverters, PlacementsOfObjectsAndSymbols)
{
    // One placement record is reused and changed step by step: a name and blend mode first, then a
    // matrix and a colour transform, then new transform terms. Each conversion therefore sees
    // everything the earlier steps set.
    RavuRiza::CPlaceObject placement;
    C0TrmStringItem name(nullptr, 255);
    name.SetStr("ball");
    placement.SetName(&name);
    placement.SetBlendMode(3);
    Fla::CPicSymbol bare;
    // With neither a matrix nor a colour transform set, the symbol gets an identity matrix, a peg
    // at the origin and no colour effect, while the name and blend mode are copied across.
    Tavro::DistillPlaceObjectForSymbol(&bare, &placement);
    EXPECT_EQ(bare.m_InstanceName, "ball");
    EXPECT_EQ(bare.m_Peg.m_X, 0) << "no matrix: the registration point at 0, 0";
    EXPECT_DOUBLE_EQ(bare.m_Matrix.m_ScaleX, 1.0);
    EXPECT_EQ(bare.m_ColorEffect, 0);
    EXPECT_EQ(bare.m_BlendMode, 3);

    CMatrixItem matrix(nullptr, 255);
    matrix.m_ScaleX = Fixed16::FromDouble(0.5);
    matrix.m_RotateSkew1 = Fixed16::FromDouble(-0.25);
    // The translation goes to the peg rather than the matrix: 200 and -60 come out as the peg's x
    // and y below.
    matrix.m_TranslateX = 200;
    matrix.m_TranslateY = -60;
    placement.m_Matrix = &matrix;
    CCXFormItem transform(nullptr, 255);
    placement.SetColorTransform(&transform);
    Fla::CPicSprite clip;
    Tavro::DistillPlaceObjectForSymbol(&clip, &placement);
    EXPECT_DOUBLE_EQ(clip.m_Matrix.m_ScaleX, 0.5);
    EXPECT_DOUBLE_EQ(clip.m_Matrix.m_RotateSkew1, -0.25);
    EXPECT_EQ(clip.m_Peg.m_X, 200);
    EXPECT_EQ(clip.m_Peg.m_Y, -60);
    // An identity transform means no colour effect: every button record
    // carries one, and the authoring tool's documents show such instances without one.
    EXPECT_EQ(clip.m_ColorEffect, 0) << "a colour transform without terms";
    EXPECT_EQ(Terms(clip.m_ColorTransform), "256 256 256 256 | 0 0 0 0");
    // Multipliers set back to 256 on every channel with the additions still zero: the identity
    // again, this time reached through set terms rather than defaults.
    SetTerms(transform, true, false, true);
    transform.m_RedMultTerm = transform.m_GreenMultTerm = 256;
    transform.m_BlueMultTerm = transform.m_AlphaMultTerm = 256;
    Fla::CPicButton button;
    Tavro::DistillPlaceObjectForSymbol(&button, &placement);
    EXPECT_EQ(button.m_ColorEffect, 0) << "multipliers of 1 and no additions";
    // Additions on, with the multipliers left at 256 by the previous step, so the additions alone
    // make this an advanced colour effect.
    SetTerms(transform, true, true, false);
    Fla::CPicButton tinted;
    Tavro::DistillPlaceObjectForSymbol(&tinted, &placement);
    EXPECT_EQ(tinted.m_ColorEffect, Fla::CPlaceSymbol::kAdvancedColorEffect);
    EXPECT_EQ(Terms(tinted.m_ColorTransform), "256 256 256 256 | 10 -20 30 -40");

    Fla::CPicSymbol untouched;
    untouched.m_InstanceName = "kept";
    // A null placement leaves the symbol untouched: the name set beforehand survives.
    Tavro::DistillPlaceObjectForSymbol(&untouched, nullptr);
    EXPECT_EQ(untouched.m_InstanceName, "kept");
}

TEST(RecordConverters, SoundSettings)
{
    struct Case {
        std::uint8_t stop, noMultiple, loops;
        std::uint16_t loopCount;
        std::uint8_t flags;
        std::uint16_t count;
    };
    const Case cases[] = {
        {0, 0, 0, 9, 0x00, 1},   // no loops: 1 whatever the field holds
        {1, 1, 0, 0, 0x02, 1},   // stop wins over no-multiple
        {0, 1, 1, 5, 0x81, 5},
    };
    for (const Case& c : cases) {
        // Only the sync and loop fields are set, so the expected flags and loop count follow from
        // these four values alone.
        CSoundInfoItem item(nullptr, 255);
        item.m_SyncStop = c.stop;
        item.m_SyncNoMultiple = c.noMultiple;
        item.m_HasLoops = c.loops;
        item.m_LoopCount = c.loopCount;
        Fla::CSoundInfo info;
        Tavro::DistillSoundInfo(&info, &item);
        EXPECT_EQ(info.m_Flags, c.flags);
        EXPECT_EQ(info.m_LoopCount, c.count);
    }
}

TEST(RecordConverters, ExportsAndImportsGoIntoTheLibraryEntry)
{
    RavuRiza::CLib library;
    // With no export name and no import, only the first-frame flag is set and the linkage stays
    // empty.
    RavuRiza::CShapeLibItem item(&library);
    Fla::CLibEntry entry;
    Tavro::DistillAsset(entry, &item);
    EXPECT_EQ(entry.m_Flags, Fla::CLibEntry::FirstFrame);
    EXPECT_EQ(entry.m_Linkage, "");

    item.m_ExportName = "Ball";
    Tavro::DistillAsset(entry, &item);
    // Exported for ActionScript in the first frame, as the authoring tool exports:
    // without bit 2, which would share the item at run time.
    EXPECT_EQ(entry.m_Flags, Fla::CLibEntry::ExportBit1 | Fla::CLibEntry::FirstFrame);
    EXPECT_EQ(entry.m_Linkage, "Ball");

    // The export name from the step above is still on the item. The fresh entry has its flags
    // cleared first, so the result shows exactly what the converter sets for an imported item.
    item.m_Imported = true;
    Fla::CLibEntry imported;
    imported.m_Flags = 0;
    Tavro::DistillAsset(imported, &item);
    EXPECT_EQ(imported.m_Flags, Fla::CLibEntry::Imported | Fla::CLibEntry::FirstFrame);
}

namespace {

// The first tag of a corpus movie of the given class, searched in its main tag list.
template <class Tag>
Tag* FindTag(const testing_support::ReadMovie& movie, int classId)
{
    // Only the top-level tag list is scanned, not the tags inside sprites. The match is cast on
    // its class id alone, so the template argument must agree with classId.
    const CObjectList& tags = *movie.swf->m_Tags->m_Items;
    for (int i = 0; i < tags.GetSize(); ++i)
        if (tags.GetItem(i)->GetClassID() == classId)
            return static_cast<Tag*>(tags.GetItem(i));
    // Callers assert on the null returned when no tag matches.
    return nullptr;
}

testing_support::ReadMovie Corpus(const char* name)
{
    // Builds the movie from the bytes of the named file under the corpus path.
    return testing_support::ReadMovie(testing_support::ReadBytes(testing_support::CorpusPath(name)));
}

} // namespace

TEST(ScriptEntries, EveryScriptOfAMovieBecomesTextUnlessDecompilingIsOff)
{
    // One recorder collects the messages of every call below; the last check requires it to have
    // stayed empty.
    flaer_testing::CRecordingInterface messages;
    // The two tunings differ only in the flag that turns scripts into text; with it off, every
    // converter below must return an empty string.
    AS::Tuning on;
    AS::Tuning off;
    off.decompileScripts = false;

    const auto clips = Corpus("swf-tags/PlaceObject2-ClipActions-CS6.swf");
    const auto* placement = FindTag<CPlaceObject2Tag>(clips, ID_CPlaceObject2Tag);
    ASSERT_TRUE(placement && placement->GetClipActions());
    // Both a button-style handler and a clip event must appear in the text built from the clip's
    // actions.
    const std::string events = Tavro::DistillClipAction(on, placement->GetClipActions(), &messages, 8);
    EXPECT_NE(events.find("on(release, press)"), std::string::npos) << events;
    EXPECT_NE(events.find("onClipEvent(enterFrame)"), std::string::npos) << events;
    EXPECT_EQ(Tavro::DistillClipAction(off, placement->GetClipActions(), &messages, 8), "");

    const auto buttons = Corpus("swf-tags/DefineButton2-CS6.swf");
    const auto* button2 = FindTag<CDefineButton2Tag>(buttons, ID_CDefineButton2Tag);
    ASSERT_NE(button2, nullptr);
    const std::string conditions = Tavro::DistillButton2Action(on, button2, &messages, 8);
    EXPECT_NE(conditions.find("on (keyPress \"<Home>\")"), std::string::npos) << conditions;
    EXPECT_EQ(Tavro::DistillButton2Action(off, button2, &messages, 8), "");

    const auto oldButton = Corpus("swf-tags/DefineButton-MX.swf");
    const auto* button = FindTag<CDefineButtonTag>(oldButton, ID_CDefineButtonTag);
    ASSERT_NE(button, nullptr);
    // An empty result with the flag on is expected here because this button carries no actions.
    EXPECT_EQ(Tavro::DistillButtonAction(on, button, &messages, 6), "")
        << "the button has no actions, and the tool's own document gives its instance no script";
    EXPECT_EQ(Tavro::DistillButtonAction(off, button, &messages, 6), "");

    const auto init = Corpus("swf-tags/DoInitAction-CS6.swf");
    const auto* initActions = FindTag<CDoInitActionsTag>(init, ID_CDoInitActionsTag);
    ASSERT_NE(initActions, nullptr);
    // The class info is filled in by the init-action converter; a plain trace declares no class,
    // so it stays empty.
    AS2::OopInfo classes;
    // The 3 passed in becomes the number after #initclip, and the script body is wrapped between
    // the two markers.
    EXPECT_EQ(Tavro::DistillDoInitActions(classes, on, initActions, &messages, 8, 3),
              "#initclip 3\ntrace(\"test\");\n#endinitclip");
    EXPECT_EQ(Tavro::DistillDoInitActions(classes, off, initActions, &messages, 8, 3), "");
    EXPECT_TRUE(classes.IsEmpty());
    EXPECT_TRUE(messages.m_Lines.empty()) << messages.All();
}
