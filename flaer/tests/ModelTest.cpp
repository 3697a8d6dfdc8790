#include "flaer/tests/FlaerTestSupport.h"

#include "LowCore/actions/ClipActions.h"
#include "LowCore/core/ClassCast.h"
#include "LowCore/display/Filters.h"
#include "LowCore/media/Sounds.h"
#include "LowCore/movie/SWF.h"
#include "LowCore/movie/StringItems.h"
#include "LowCore/movie/ValueItems.h"
#include "flaer/model/RavuRizaSwf.h"
#include "flaer/model/Scene.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using flaer_testing::CRecordingInterface;
using flaer_testing::MovieBuilder;
using RavuRiza::CRavuRizaSwf;

namespace {

struct Span {
    std::uint16_t start;
    std::uint16_t end;
    bool operator==(const Span&) const = default;
};

std::vector<Span> Spans(const RavuRiza::CLayer& layer)
{
    std::vector<Span> spans;
    for (const auto& frame : layer.m_Frames)
        spans.push_back({frame->m_StartFrame, frame->m_EndFrame});
    return spans;
}

std::ostream& operator<<(std::ostream& out, const Span& s)
{
    return out << s.start << "-" << s.end;
}

// The movie's model, kept with the movie it points into.
struct Model {
    std::unique_ptr<testing_support::ReadMovie> movie;
    CRecordingInterface messages;
    CRavuRizaSwf model{&messages};

    explicit Model(const MovieBuilder& builder) : movie(builder.Read())
    {
        model.Load(movie->swf.get());
    }
    const RavuRiza::CScene::LayerList& Layers(RavuRiza::LayerType type) const { return model.m_Scene.GetLayers(type); }
};

TEST(ModelTest, AnObjectLeftAloneIsOneSpan)
{
    MovieBuilder movie;
    movie.Shape(1).Place(1, 1).Show(30);
    const Model m(movie);
    ASSERT_EQ(m.Layers(RavuRiza::kPlacementLayers).size(), 1u);
    EXPECT_EQ(Spans(*m.Layers(RavuRiza::kPlacementLayers)[0]), (std::vector<Span>{{0, 29}}));
    EXPECT_EQ(m.model.m_Scene.GetFrameCount(), 30u);
}

TEST(ModelTest, ChangesStartNewSpansThatKeepTheRestOfTheState)
{
    MovieBuilder movie;
    movie.Shape(1).Place(1, 1, 20, "clip").Show(2)
        .Move(1, 40).Show(2)      // moved: a new span keeping the name
        .Ratio(1, 7).Show(2)      // the ratio alone changes nothing visible
        .Remove(1).Place(1, 1, 40, "clip").Show()   // removed and placed again in one frame
        .Show();
    const Model m(movie);
    ASSERT_EQ(m.Layers(RavuRiza::kPlacementLayers).size(), 1u);
    const RavuRiza::CLayer& layer = *m.Layers(RavuRiza::kPlacementLayers)[0];
    EXPECT_EQ(Spans(layer), (std::vector<Span>{{0, 1}, {2, 5}, {6, 7}}));
    const RavuRiza::CPlaceObject& moved = layer.m_Frames[1]->m_PlaceObject;
    EXPECT_EQ(moved.m_Matrix->m_TranslateX, 40);
    EXPECT_EQ(moved.GetName(), "clip");
    EXPECT_EQ(layer.m_Frames[1]->m_Item, layer.m_Frames[0]->m_Item);
    EXPECT_TRUE(layer.m_Frames[2]->m_PlaceObject.IsEqualTo(moved));
}

TEST(ModelTest, DepthsBecomeLayersInOrderAndRemovedObjectsEnd)
{
    MovieBuilder movie;
    movie.Shape(1).Place(5, 1).Show().Place(2, 1).Show().Remove(5).Show(2);
    const Model m(movie);
    const auto& layers = m.Layers(RavuRiza::kPlacementLayers);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0]->m_Depth, 2);
    EXPECT_EQ(Spans(*layers[0]), (std::vector<Span>{{1, 3}}));
    EXPECT_EQ(layers[1]->m_Depth, 5);
    EXPECT_EQ(Spans(*layers[1]), (std::vector<Span>{{0, 1}}));
}

// Every depth but one runs on untouched in each frame; the spans still end where
// their depth next changed, or at the last frame.
TEST(ModelTest, ManyLayersRunOnUntilTheirDepthChanges)
{
    constexpr int kDepths = 40;
    MovieBuilder movie;
    movie.Shape(1);
    for (int d = 1; d <= kDepths; ++d)
        movie.Place(static_cast<std::uint16_t>(d), 1);
    movie.Show();
    for (int d = 1; d < kDepths; ++d)
        movie.Move(static_cast<std::uint16_t>(d), 10 * d).Show();
    movie.Remove(kDepths).Show(3);
    const Model m(movie);
    const std::uint16_t last = kDepths + 2;
    ASSERT_EQ(m.model.m_Scene.GetFrameCount(), last + 1u);
    const auto& layers = m.Layers(RavuRiza::kPlacementLayers);
    ASSERT_EQ(layers.size(), static_cast<std::size_t>(kDepths));
    for (std::uint16_t d = 1; d < kDepths; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(layers[d - 1]->m_Depth, d);
        EXPECT_EQ(Spans(*layers[d - 1]), (std::vector<Span>{{0, static_cast<std::uint16_t>(d - 1)}, {d, last}}));
    }
    EXPECT_EQ(Spans(*layers[kDepths - 1]), (std::vector<Span>{{0, kDepths - 1}}));
}

TEST(ModelTest, ScriptsLabelsAndSyntheticIds)
{
    MovieBuilder movie;
    movie.Stop().Stop().Label("start").Show().Label("end").Show();
    const Model m(movie);
    const auto& scripts = m.Layers(RavuRiza::kScriptLayers);
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0]->m_Depth, 0);
    EXPECT_EQ(scripts[1]->m_Depth, 1);
    const auto& labels = m.Layers(RavuRiza::kLabelLayers);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(Spans(*labels[0]), (std::vector<Span>{{0, 0}, {1, 1}}));
    // Items without a character id are numbered from 65536 in file order.
    EXPECT_EQ(scripts[0]->m_Frames[0]->m_Item->GetID(), 65536u);
    EXPECT_EQ(scripts[1]->m_Frames[0]->m_Item->GetID(), 65537u);
    EXPECT_EQ(labels[0]->m_Frames[0]->m_Item->GetID(), 65538u);
    EXPECT_EQ(labels[0]->m_Frames[1]->m_Item->GetType(), RavuRiza::kLabelItem);
}

TEST(ModelTest, FontInfoJoinsItsFont)
{
    MovieBuilder movie;
    // DefineFont 3 without glyphs, then its DefineFontInfo (name "A", no flags, no codes).
    movie.Tag(10, {3, 0}).Tag(13, {3, 0, 1, 'A', 0}).Show();
    const Model m(movie);
    const RavuRiza::CLib& library = *m.model.m_Library;
    ASSERT_EQ(library.GetSize(), 1u);
    const auto* font = dyn_cast<const RavuRiza::CFontLibItem>(library.FindByID(3));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetTag()->m_TagCode, 10);
    ASSERT_NE(font->m_InfoTag, nullptr);
    EXPECT_EQ(font->m_InfoTag->m_TagCode, 13);
}

TEST(ModelTest, TrailingTagsCountOnTheMainTimelineOnly)
{
    MovieBuilder movie;
    movie.Shape(1)
        .Sprite(2, {{26, {0x02, 1, 0, 1, 0}}, {1, {}}, {28, {1, 0}}})   // place, show, then a removal without ShowFrame
        .Place(1, 2).Show().Stop();
    const Model m(movie);
    EXPECT_EQ(m.model.m_Scene.GetFrameCount(), 2u);
    EXPECT_EQ(m.Layers(RavuRiza::kScriptLayers).size(), 1u);
    const auto* sprite = dyn_cast<const RavuRiza::CSpriteLibItem>(m.model.m_Library->FindByID(2));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->m_Scene.GetFrameCount(), 1u);
    ASSERT_EQ(sprite->m_Scene.GetLayers(RavuRiza::kPlacementLayers).size(), 1u);
    EXPECT_EQ(Spans(*sprite->m_Scene.GetLayers(RavuRiza::kPlacementLayers)[0]), (std::vector<Span>{{0, 0}}));
}

TEST(ModelTest, AssetsNameTheirItems)
{
    MovieBuilder movie(5);
    movie.Shape(1).Shape(2).Export(1, "Caf\xe9").Export(2, "lib", true).Show();
    const Model m(movie);
    const RavuRiza::CLibItem* exported = m.model.m_Library->FindByID(1);
    const RavuRiza::CLibItem* imported = m.model.m_Library->FindByID(2);
    // Names of version 5 movies are Windows-1252.
    EXPECT_EQ(exported->m_ExportName, "Caf\xc3\xa9");
    EXPECT_FALSE(exported->m_Imported);
    EXPECT_EQ(imported->m_ExportName, "lib");
    EXPECT_TRUE(imported->m_Imported);
}

TEST(ModelTest, MasksFiltersAndBackground)
{
    MovieBuilder movie;
    movie.Background(1, 2, 3).Shape(1).Mask(1, 1, 4).PlaceWithFilters(2, 1).Show();
    const Model m(movie);
    ASSERT_NE(m.model.m_BackgroundColor, nullptr);
    EXPECT_EQ(m.model.m_BackgroundColor->m_Blue, 3);
    const auto& layers = m.Layers(RavuRiza::kPlacementLayers);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0]->m_Frames[0]->m_PlaceObject.GetClipDepth(), 4);
    EXPECT_NE(layers[1]->m_Frames[0]->m_PlaceObject.GetFilters(), nullptr);
    // Filter lists compare by identity: a state with filters is never equal to a copy.
    RavuRiza::CPlaceObject other;
    other.CopyFilters(layers[1]->m_Frames[0]->m_PlaceObject.GetFilters());
    EXPECT_FALSE(other.IsEqualTo(layers[1]->m_Frames[0]->m_PlaceObject));
}

TEST(ModelTest, RareMembersCompareAndCarryOverAsTheOthersDo)
{
    // The colour transform, name, sound info, clip actions, filters and clip depth live
    // apart from the rest of a state, made only while one is present; each still counts
    // in equality and carries over to a later state that lacks it.
    CSWF document{nullptr, kAnyStyle, true};
    C0TrmStringItem name(&document, kAnyStyle);
    name.SetStr("ball");
    C0TrmStringItem sameName(&document, kAnyStyle);
    sameName.SetStr("ball");
    CSoundInfoItem sound(&document, kAnyStyle);
    CSoundInfoItem loud(&document, kAnyStyle);
    loud.m_SyncStop = 1;
    CCXFormItem tint(&document, kAnyStyle);
    tint.m_RedAddTerm = 40;
    CClipActionsItem actions(&document, kAnyStyle);
    CFilterListItem filters(&document, 4);
    using State = RavuRiza::CPlaceObject;
    struct Case {
        const char* what;
        std::function<void(State&)> give;
        std::function<const void*(const State&)> get;
        bool copied;            // the state keeps its own copy
        bool equalWhenShared;   // two states given the member are equal
    };
    const Case cases[] = {
        {"colour transform", [&](State& s) { s.SetColorTransform(&tint); },
         [](const State& s) -> const void* { return s.GetColorTransform(); }, false, true},
        {"name", [&](State& s) { s.SetName(&name); }, [](const State& s) -> const void* { return s.GetNameItem(); },
         false, true},
        {"sound info", [&](State& s) { s.SetSoundInfo(&sound); },
         [](const State& s) -> const void* { return s.GetSoundInfo(); }, false, true},
        {"clip actions", [&](State& s) { s.CopyClipActions(&actions); },
         [](const State& s) -> const void* { return s.GetClipActions(); }, true, false},
        {"filters", [&](State& s) { s.CopyFilters(&filters); },
         [](const State& s) -> const void* { return s.GetFilters(); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        State bare;
        State given;
        c.give(given);
        ASSERT_NE(c.get(given), nullptr);
        EXPECT_EQ(c.get(bare), nullptr);
        EXPECT_FALSE(bare.IsEqualTo(given));
        EXPECT_FALSE(given.IsEqualTo(bare));
        State twin;
        c.give(twin);
        EXPECT_EQ(twin.IsEqualTo(given), c.equalWhenShared);

        // A later state takes what it lacks: the document's own item, or a copy.
        State later;
        later.SetClipDepth(3);
        later.CorrectState(given);
        ASSERT_NE(c.get(later), nullptr);
        EXPECT_EQ(c.get(later) != c.get(given), c.copied);
        EXPECT_EQ(later.GetClipDepth(), 3);
        // Taking it again from the same state changes nothing.
        const void* kept = c.get(later);
        later.CorrectState(given);
        EXPECT_EQ(c.get(later), kept);
    }

    // Names compare by text; a state with a name of its own keeps it.
    State ball;
    ball.SetName(&name);
    State other;
    other.SetName(&sameName);
    EXPECT_TRUE(ball.IsEqualTo(other));
    other.CorrectState(ball);
    EXPECT_EQ(other.GetNameItem(), &sameName);
    // Sound infos compare by value.
    State soft;
    soft.SetSoundInfo(&sound);
    State hard;
    hard.SetSoundInfo(&loud);
    EXPECT_FALSE(soft.IsEqualTo(hard));
    // A member taken away again leaves a state like one that never had it, and a
    // state with several keeps the rest.
    State both;
    both.SetName(&name);
    both.SetSoundInfo(&sound);
    both.SetName(nullptr);
    EXPECT_EQ(both.GetSoundInfo(), &sound);
    EXPECT_TRUE(both.IsEqualTo(soft));
    both.SetSoundInfo(nullptr);
    EXPECT_TRUE(both.IsEqualTo(State()));
    // Colour transforms compare by value.
    CCXFormItem sameTint(&document, kAnyStyle);
    sameTint.m_RedAddTerm = 40;
    State tinted;
    tinted.SetColorTransform(&tint);
    State alike;
    alike.SetColorTransform(&sameTint);
    EXPECT_TRUE(tinted.IsEqualTo(alike));
    sameTint.m_RedAddTerm = 41;
    EXPECT_FALSE(tinted.IsEqualTo(alike));
    // The clip depth and the blend mode count in equality; a state that masks nothing
    // takes the mask of the one before, while a blend mode stays with its own state.
    struct Number {
        const char* what;
        std::function<void(State&, int)> set;
        std::function<int(const State&)> get;
        bool carriesOver;
    };
    const Number numbers[] = {
        {"clip depth", [](State& s, int v) { s.SetClipDepth(static_cast<std::uint16_t>(v)); },
         [](const State& s) { return static_cast<int>(s.GetClipDepth()); }, true},
        {"blend mode", [](State& s, int v) { s.SetBlendMode(static_cast<std::uint8_t>(v)); },
         [](const State& s) { return static_cast<int>(s.GetBlendMode()); }, false},
    };
    for (const Number& n : numbers) {
        SCOPED_TRACE(n.what);
        State given;
        n.set(given, 4);
        EXPECT_FALSE(given.IsEqualTo(State()));
        State later;
        later.CorrectState(given);
        EXPECT_EQ(n.get(later), n.carriesOver ? 4 : 0);
        EXPECT_EQ(later.IsEqualTo(given), n.carriesOver);
        State own;
        n.set(own, 9);
        own.CorrectState(given);
        EXPECT_EQ(n.get(own), 9);
        n.set(own, 0);
        EXPECT_TRUE(own.IsEqualTo(State()));
    }
}

TEST(ModelTest, TimelinesStopAt65535Frames)
{
    MovieBuilder movie;
    movie.Shape(1).Place(1, 1).Show(0x10001);
    const Model m(movie);
    EXPECT_EQ(m.model.m_Scene.GetFrameCount(), 0xFFFFu);
    EXPECT_EQ(Spans(*m.Layers(RavuRiza::kPlacementLayers)[0]), (std::vector<Span>{{0, 0xFFFE}}));
    EXPECT_EQ(m.messages.Texts("warning").size(), 1u) << m.messages.All();
}

} // namespace

namespace {

template <class... Items>
struct LibItemClasses {
    // For every pair of classes, whether the kind test and the run-time type agree.
    static std::vector<std::string> Disagreements(RavuRiza::CLib& library)
    {
        std::vector<std::unique_ptr<RavuRiza::CLibItem>> made;
        (made.push_back(std::make_unique<Items>(&library)), ...);
        std::vector<std::string> wrong;
        for (const auto& item : made)
            (Compare<Items>(*item, wrong), ...);
        return wrong;
    }

    template <class T>
    static void Compare(const RavuRiza::CLibItem& item, std::vector<std::string>& wrong)
    {
        if (isa<T>(item) != (dynamic_cast<const T*>(&item) != nullptr) ||
            dyn_cast<T>(&item) != dynamic_cast<const T*>(&item))
            wrong.push_back("item of type " + std::to_string(item.GetType()) + " as " + typeid(T).name());
    }
};

} // namespace

// Each type of library item is one class: the type alone tells it from every other.
TEST(ModelTest, LibraryItemsAreToldApartByTheirType)
{
    using namespace RavuRiza;
    CLib library;
    using Every = LibItemClasses<CUnknownLibItem, CShapeLibItem, CMorphLibItem, CSpriteLibItem, CTextLibItem,
                                 CButtonLibItem, CImageLibItem, CStreamSoundLibItem, CSoundLibItem, CVideoStreamLibItem,
                                 CActionLibItem, CLabelLibItem, CFontLibItem>;
    EXPECT_EQ(Every::Disagreements(library), std::vector<std::string>{});

    CSpriteLibItem sprite(&library);
    CLibItem* item = &sprite;
    EXPECT_EQ(dyn_cast<CSpriteLibItem>(item), &sprite);
    EXPECT_EQ(dyn_cast<CButtonLibItem>(item), nullptr);
    const CLibItem* none = nullptr;
    EXPECT_FALSE(isa<CSpriteLibItem>(none));
}
