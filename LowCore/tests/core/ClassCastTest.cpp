// The class tests by id answer what the language's own run-time test answers, for
// every pair of classes of the table.
#include "LowCore/actions/ActionTags.h"
#include "LowCore/actions/ButtonConditions.h"
#include "LowCore/actions/ClipActions.h"
#include "LowCore/actions/OperandActions.h"
#include "LowCore/actions/PushValues.h"
#include "LowCore/core/ClassCast.h"
#include "LowCore/core/ObjectFactory.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/display/Buttons.h"
#include "LowCore/display/ControlTags.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/display/Filters.h"
#include "LowCore/display/Sprites.h"
#include "LowCore/media/Bitmaps.h"
#include "LowCore/media/Sounds.h"
#include "LowCore/media/Video.h"
#include "LowCore/movie/NumberItems.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/movie/StringItems.h"
#include "LowCore/shapes/FillStyles.h"
#include "LowCore/shapes/LineStyles.h"
#include "LowCore/shapes/MorphShapes.h"
#include "LowCore/shapes/MorphStyles.h"
#include "LowCore/shapes/ShapeRecords.h"
#include "LowCore/shapes/Shapes.h"
#include "LowCore/text/EditText.h"
#include "LowCore/text/FontAlignZones.h"
#include "LowCore/text/FontInfo.h"
#include "LowCore/text/FontTables.h"
#include "LowCore/text/Fonts.h"
#include "LowCore/text/TextSettings.h"
#include "LowCore/text/Texts.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace {

// Every made class of the table, each under its own id.
std::vector<SWFObjectPtr> EveryMadeClass(CSWFObject* doc)
{
    // Ids with no class make nullptr and are skipped, so a position in this vector is not an id.
    std::vector<SWFObjectPtr> made;
    for (int id = 0; id < ID_Count; ++id)
        if (auto object = NewInstance(id, doc, 0))
            made.push_back(std::move(object));
    return made;
}

// For every object, what the id test and the language's own test answer as `T`: kept
// apart from the checks so that each class adds little to compile.
struct Answers {
    // T's table id, used only to name the class in failure messages.
    int asClass;
    // Each vector has one entry per object, in the order of the objects vector.
    std::vector<bool> byId, byRunTimeType, castsAlike;
};

template <class T>
Answers AnswersAs(const std::vector<SWFObjectPtr>& objects)
{
    Answers answers{ClassTable::IdOf<T>::value, {}, {}, {}};
    for (const auto& object : objects) {
        // The tests run on a const base pointer so that isa and dyn_cast are checked on const
        // input. The second half of castsAlike repeats the cast through the non-const pointer.
        const CSWFObject* asConst = object.get();
        answers.byId.push_back(isa<T>(asConst));
        answers.byRunTimeType.push_back(dynamic_cast<const T*>(asConst) != nullptr);
        // Both casts must return the identical pointer, not merely agree on being null.
        answers.castsAlike.push_back(dyn_cast<T>(asConst) == dynamic_cast<const T*>(asConst) &&
                                     dyn_cast<T>(object.get()) == dynamic_cast<T*>(object.get()));
    }
    return answers;
}

// QUENBY_MODEL_CLASSES expands one of its three arguments per class. Two kinds become AnswersAs
// calls, each ending in a comma, and the third kind expands to nothing; four more bases follow by
// hand.
#define QUENBY_ANSWERS_AS(Class, ...) AnswersAs<Class>(objects),
#define QUENBY_NO_CLASS(...)

} // namespace

TEST(ClassCast, EveryClassOfTheTableAnswersAsItsBasesAndNoOther)
{
    CSWF doc(nullptr, kAnyStyle);
    const auto objects = EveryMadeClass(&doc);
    // Without a floor on the count, an empty factory would let both loops below pass without
    // checking anything.
    ASSERT_GT(objects.size(), 300u);
    const std::vector<Answers> everyClass = {
        QUENBY_MODEL_CLASSES(QUENBY_ANSWERS_AS, QUENBY_ANSWERS_AS, QUENBY_NO_CLASS) AnswersAs<CLowCoreObject>(objects),
        AnswersAs<CNumber>(objects), AnswersAs<CFilter>(objects), AnswersAs<CGradientFilter>(objects)};
    // Every class of the list is checked against every made object, so each pair's id answer must
    // match dynamic_cast.
    for (const Answers& answers : everyClass)
        for (std::size_t i = 0; i < objects.size(); ++i) {
            EXPECT_EQ(answers.byId[i], answers.byRunTimeType[i])
                << objects[i]->GetClassName() << " as " << ObjectsNames[answers.asClass];
            EXPECT_TRUE(answers.castsAlike[i]) << objects[i]->GetClassName() << " as " << ObjectsNames[answers.asClass];
        }
}

// A few answers said outright, so that a table agreeing with a wrong judge still fails.
TEST(ClassCast, BasesMatchTheirDerivedClassesAndAWrongClassGivesNull)
{
    CSWF doc(nullptr, kAnyStyle);
    // These objects are built directly on the stack, not through the factory, so the casts do not
    // depend on NewInstance.
    const CDefineBitsLossLess2Tag lossless(&doc, 0);
    const CGradientGlowFilter glow(&doc, 0);
    const CPOU32 number(&doc, 0);
    const CDefineShape2Tag shape(&doc, 0);

    EXPECT_TRUE(isa<CBitsLossLessTag>(&lossless));
    // isa also accepts a reference.
    EXPECT_TRUE(isa<CTag>(lossless));
    EXPECT_TRUE(isa<CSWFItem>(&lossless));
    // The namesake without the 2 is not among its bases, even though both answer as
    // CBitsLossLessTag.
    EXPECT_FALSE(isa<CDefineBitsLossLessTag>(&lossless));
    EXPECT_FALSE(isa<CDefineBitsJPEG2Tag>(&lossless));
    const CTag* losslessTag = &lossless;
    const CTag* shapeTag = &shape;
    EXPECT_EQ(dyn_cast<CDefineShapeTag>(losslessTag), nullptr);
    // A downcast from CTag returns the same address when the class matches and null when it does
    // not.
    EXPECT_EQ(dyn_cast<CShapeTag>(shapeTag), &shape);
    EXPECT_EQ(dyn_cast<CDefineShape3Tag>(shapeTag), nullptr);

    EXPECT_TRUE(isa<CGradientFilter>(&glow));
    EXPECT_TRUE(isa<CFilter>(&glow));
    EXPECT_FALSE(isa<CGlowFilter>(&glow));
    EXPECT_FALSE(isa<CTag>(&glow));
    EXPECT_FALSE(isa<CAction>(&number));

    // A null pointer gives false from isa and null from dyn_cast.
    const CSWFObject* none = nullptr;
    EXPECT_FALSE(isa<CTag>(none));
    EXPECT_EQ(dyn_cast<CTag>(none), nullptr);
    const CSWFStream stream;
    // CSWFStream answers its own test, yet it is not a CSWFObject.
    EXPECT_TRUE(isa<CSWFStream>(&stream));
    EXPECT_FALSE(isa<CSWFObject>(&stream));
}

TEST(ClassCast, TheAnswerKeepsTheConstnessItIsGiven)
{
    CSWF doc(nullptr, kAnyStyle);
    CDefineSpriteTag sprite(&doc, 0);
    CTag* tag = &sprite;
    const CTag* constTag = &sprite;
    // The result type carries the const of the pointer given, or of the target when the target is
    // named const.
    static_assert(std::is_same_v<decltype(dyn_cast<CDefineSpriteTag>(tag)), CDefineSpriteTag*>);
    static_assert(std::is_same_v<decltype(dyn_cast<CDefineSpriteTag>(constTag)), const CDefineSpriteTag*>);
    static_assert(std::is_same_v<decltype(dyn_cast<const CDefineSpriteTag>(tag)), const CDefineSpriteTag*>);
    EXPECT_EQ(dyn_cast<CDefineSpriteTag>(tag), &sprite);
    EXPECT_EQ(dyn_cast<const CDefineSpriteTag>(constTag), &sprite);
}

namespace {

// Offset 7 keeps this id apart from the +10 to +12 ids that the tooltip tests register.
constexpr int kMadeUpTagId = kFirstFreeClassId + 7;

class CMadeUpTag : public CDefineSpriteTag {
public:
    using CDefineSpriteTag::CDefineSpriteTag;
    // Only the id changes; everything else is inherited from CDefineSpriteTag.
    int GetClassID() const override { return kMadeUpTagId; }
};

} // namespace

// A class registered outside the table has no row of its own, and still answers as
// every class it derives from.
TEST(ClassCast, AClassRegisteredOutsideTheTableAnswersAsItsBases)
{
    // The static makes registration run once, even when the test is repeated in one process.
    static const bool registered = RegisterClass(kMadeUpTagId, "CMadeUpTag", MakeClass<CMadeUpTag>);
    ASSERT_TRUE(registered);
    CSWF doc(nullptr, kAnyStyle);
    const auto made = NewInstance(kMadeUpTagId, &doc, 0);
    ASSERT_NE(made, nullptr);
    // The id has no row, yet the expected answers are those of its bases.
    EXPECT_TRUE(isa<CDefineSpriteTag>(made.get()));
    EXPECT_TRUE(isa<CTag>(made.get()));
    EXPECT_FALSE(isa<CDefineButtonTag>(made.get()));
    EXPECT_EQ(dyn_cast<CAction>(made.get()), nullptr);
}
