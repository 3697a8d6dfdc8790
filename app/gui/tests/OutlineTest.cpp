// The options outline of the Convert panel, driven as a user would: every option of
// the resource lists is shown with its kind; changing a cell with the mouse or the
// keyboard changes the option dictionary; disabled options do not change; categories
// fold, filter and keep their state.
#include "app/gui/tests/GuiTestSupport.h"
#include "app/gui/windows/ConvertWindow.h"
#include "appbase/shared/OptionTable.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <sstream>

using namespace gui;
using platform::plist::Value;

namespace {

// The Convert panel shown with its settings (the first start shows it folded away).
ConvertWindow& OpenSettings(GuiFixture& f)
{
    f.Launched();
    if (f.App().panel()->isShrinked())
        f.App().panel()->shrinkAction();
    ConvertWindow& w = f.Shown<ConvertWindow>();
    EXPECT_TRUE(w.outline().isVisible());
    return w;
}

const Value* Option(GuiFixture& f, const char* key)
{
    return dynamic_cast<app::ConvertController&>(*f.App().panel()).model().options().Find(key);
}

// Selects an option's row and brings it into view; its value cell.
QModelIndex Select(ConvertWindow& w, const char* key)
{
    const QModelIndex row = w.outlineModel().indexOfOption(key);
    EXPECT_TRUE(row.isValid()) << key;
    w.outline().setCurrentIndex(row);
    w.outline().scrollTo(row);
    return row.siblingAtColumn(OptionsTreeModel::kValueColumn);
}

void Key(ConvertWindow& w, Qt::Key key)
{
    QTest::keyClick(&w.outline(), key);
}

QPoint CellPoint(ConvertWindow& w, const QModelIndex& value, int fromLeft)
{
    const QRect cell = w.outline().visualRect(value);
    return {cell.x() + fromLeft, cell.center().y()};
}

} // namespace

// The outline against Python's own reading of the two resource lists: every category
// with its options in order, each option with the kind of cell its definition asks for.
TEST(OptionsOutline, ShowsEveryOptionOfTheListsWithItsKind)
{
    if (!testing_support::RequireTool(testing_support::SystemPython(), "python3"))
        return;
    const auto listed = testing_support::RunCommand(
        {testing_support::SystemPython(), "-c",
         "import plistlib,sys\n"
         "d=sys.argv[1]\n"
         "cats=plistlib.load(open(d+'/Categories.plist','rb'))\n"
         "params=plistlib.load(open(d+'/Parameters.plist','rb'))\n"
         "for c in cats:\n"
         "  print('category', c['name'])\n"
         "  for k in c['params']: print(k, params[k]['type'])\n",
         (testing_support::SourceDir() / "app/Resources").string()});
    ASSERT_EQ(listed.status, 0) << listed.err;

    GuiFixture f;
    ConvertWindow& w = OpenSettings(f);
    const OptionsTreeModel& tree = w.outlineModel();
    const platform::Bundle& bundle = f.program->bundle();
    std::ostringstream shown;
    std::set<std::string> keys;
    for (int c = 0; c < tree.rowCount(); ++c) {
        const QModelIndex category = tree.index(c, 0);
        ASSERT_TRUE(tree.isCategory(category));
        EXPECT_TRUE(w.outline().isFirstColumnSpanned(c, QModelIndex())) << "category rows span the outline";
        const auto* dict = f.App().panel() ? dynamic_cast<app::ConvertController&>(*f.App().panel())
                                                 .model()
                                                 .categories()[static_cast<std::size_t>(c)]
                                                 .AsDictionary()
                                           : nullptr;
        ASSERT_NE(dict, nullptr);
        const std::string name = *dict->Find("name")->AsString();
        shown << "category " << name << "\n";
        EXPECT_EQ(category.data().toString().toStdString(), "    " + bundle.LocalizedString(name));
        for (int r = 0; r < tree.rowCount(category); ++r) {
            const QModelIndex option = tree.index(r, 0, category);
            const std::string key = option.data(OptionsTreeModel::KeyRole).toString().toStdString();
            shown << key << " " << option.data(OptionsTreeModel::CellRole).toInt() << "\n";
            EXPECT_EQ(option.data().toString().toStdString(), bundle.LocalizedString(key));
            keys.insert(key);
        }
    }
    EXPECT_EQ(shown.str(), listed.out);
    // Every option the conversion reads has a row.
    for (const app::OptionKey& k : app::ConvertOptionKeys())
        EXPECT_EQ(keys.count(k.key), 1u) << k.key;
}

// Each kind of cell, changed as a user would, changes the option dictionary.
TEST(OptionsOutline, EditingACellChangesTheOptionDictionary)
{
    GuiFixture f;
    ConvertWindow& w = OpenSettings(f);
    DSOutlineView& outline = w.outline();

    // Check box: a click on the box, then Space.
    QModelIndex value = Select(w, "openFLA");
    ASSERT_EQ(*Option(f, "openFLA"), Value(true));
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, {}, CellPoint(w, value, 10));
    EXPECT_EQ(*Option(f, "openFLA"), Value(false));
    Key(w, Qt::Key_Space);
    EXPECT_EQ(*Option(f, "openFLA"), Value(true));

    // Pop-up: Return opens it on the current item; choosing an item stores its index.
    Select(w, "showRulers");
    Key(w, Qt::Key_Space); // rulers on: their units can be chosen
    value = Select(w, "rulerUnits");
    Key(w, Qt::Key_Return);
    auto* popUp = qobject_cast<QComboBox*>(outline.indexWidget(value));
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->currentIndex(), 5);
    QCoreApplication::processEvents();
    popUp->hidePopup();
    popUp->setCurrentIndex(3);
    emit popUp->activated(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(*Option(f, "rulerUnits"), Value(3));
    EXPECT_EQ(value.data().toString().toStdString(), f.program->bundle().LocalizedString("valUnitsCentimeters"));

    // Slider: the arrows step by one inside its range; a press on it takes the value there.
    value = Select(w, "allowedDeviation");
    Key(w, Qt::Key_Right);
    EXPECT_EQ(*Option(f, "allowedDeviation"), Value(17.0));
    Key(w, Qt::Key_Left);
    Key(w, Qt::Key_Left);
    EXPECT_EQ(*Option(f, "allowedDeviation"), Value(15.0));
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, {}, CellPoint(w, value, 2));
    EXPECT_EQ(*Option(f, "allowedDeviation"), Value(0.0));
    Key(w, Qt::Key_Left);
    EXPECT_EQ(*Option(f, "allowedDeviation"), Value(0.0)) << "at the minimum the left arrow does nothing";
    const QRect cell = outline.visualRect(value);
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 46, cell.center().y()));
    EXPECT_EQ(*Option(f, "allowedDeviation"), Value(100.0));
    Key(w, Qt::Key_Right);
    EXPECT_EQ(*Option(f, "allowedDeviation"), Value(100.0)) << "at the maximum the right arrow does nothing";

    // Text: Return starts editing with the text selected; what is typed is stored.
    value = Select(w, "clipLayerName");
    Key(w, Qt::Key_Return);
    auto* edit = qobject_cast<QLineEdit*>(outline.indexWidget(value));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->selectedText(), "Mask layer");
    QTest::keyClicks(edit, "Masks");
    QTest::keyClick(edit, Qt::Key_Return);
    f.RunUntil([&] { return outline.indexWidget(value) == nullptr; });
    EXPECT_EQ(*Option(f, "clipLayerName"), Value("Masks"));

    // A text with characters outside ASCII, or one the settings file cannot hold (pasted
    // with a control character), is refused with an alert that says why, and edited again.
    const struct {
        const char* text;
        std::string title, message;
    } refused[] = {
        {"Masque \xC3\xA9", f.program->bundle().LocalizedString("allertInvalidStringTitle"),
         f.program->bundle().LocalizedString("allertInvalidStringMessage")},
        {"Mask\x01layer", "This text cannot be kept in the settings.",
         "The text holds the control character U+0001, which the settings file cannot hold. Please type it again "
         "without control characters."},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.title);
        f.alerts.requests.clear();
        Key(w, Qt::Key_Return);
        edit = qobject_cast<QLineEdit*>(outline.indexWidget(value));
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromUtf8(r.text));
        QTest::keyClick(edit, Qt::Key_Return);
        // The alert, or the text taken after all.
        f.RunUntil([&] { return !f.alerts.requests.empty() || *Option(f, "clipLayerName") != Value("Masks"); });
        ASSERT_FALSE(f.alerts.requests.empty()) << "the text was taken";
        f.RunUntil([&] { return outline.indexWidget(value) != nullptr; });
        EXPECT_EQ(f.alerts.requests.back().title, r.title);
        EXPECT_EQ(f.alerts.requests.back().message, r.message);
        EXPECT_EQ(*Option(f, "clipLayerName"), Value("Masks"));
        ASSERT_NE(qobject_cast<QLineEdit*>(outline.indexWidget(value)), nullptr) << "edited again";
        QTest::keyClick(outline.indexWidget(value), Qt::Key_Escape);
    }

    // Path: the "..." button and Return run the chooser from the current path.
    value = Select(w, app::kPalettePathKey);
    const std::string before = *Option(f, app::kPalettePathKey)->AsString();
    const std::string chosen = (f.dir / "swatches.png").string();
    f.choosers.answers = {chosen, std::nullopt};
    QTest::mouseClick(outline.viewport(), Qt::LeftButton, {}, QPoint(outline.visualRect(value).right() - 10,
                                                                      outline.visualRect(value).center().y()));
    EXPECT_EQ(*Option(f, app::kPalettePathKey), Value(chosen));
    EXPECT_EQ(value.data().toString(), "swatches.png") << "the cell shows the file's name";
    Key(w, Qt::Key_Return); // cancelled: unchanged
    EXPECT_EQ(*Option(f, app::kPalettePathKey), Value(chosen));
    EXPECT_EQ(f.choosers.asked, (std::vector<std::string>{"png " + before, "png " + chosen}));
}

// Options switched off by another are greyed, and neither the mouse nor the keyboard
// changes them.
TEST(OptionsOutline, DisabledOptionsDoNotChange)
{
    GuiFixture f;
    ConvertWindow& w = OpenSettings(f);
    Select(w, "useTabs");
    Key(w, Qt::Key_Space); // indenting with tabs: the indent size no longer applies
    ASSERT_EQ(*Option(f, "useTabs"), Value(true));

    const struct {
        const char* key;
        Qt::Key key1;
    } cases[] = {
        {"tabSize", Qt::Key_Right},           {"tabSize", Qt::Key_Left},
        {"gridSnapAccuracy", Qt::Key_Return}, {"gridSnapAccuracy", Qt::Key_Space},
        {"folderNameForSound", Qt::Key_Return},
    };
    for (const auto& c : cases) {
        const QModelIndex value = Select(w, c.key);
        ASSERT_TRUE(value.data(OptionsTreeModel::DisabledRole).toBool()) << c.key;
        EXPECT_EQ(value.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::lightGray)) << c.key;
        const Value old = *Option(f, c.key);
        Key(w, c.key1);
        QTest::mouseClick(w.outline().viewport(), Qt::LeftButton, {}, CellPoint(w, value, 10));
        QCoreApplication::processEvents();
        EXPECT_EQ(*Option(f, c.key), old) << c.key;
        EXPECT_EQ(w.outline().indexWidget(value), nullptr) << c.key << ": no editor opens";
    }
}

// Return and the arrows on rows: categories fold; an arrow on an option that is not a
// slider folds its category and selects it; the description follows the selection.
TEST(OptionsOutline, CategoriesFoldFromTheKeyboardAndTheDescriptionFollows)
{
    GuiFixture f;
    ConvertWindow& w = OpenSettings(f);
    const OptionsTreeModel& tree = w.outlineModel();
    const QModelIndex timeline = tree.index(1, 0);
    ASSERT_TRUE(w.outline().isExpanded(timeline)) << "the first start opens every category";

    Select(w, "joinClipLayers");
    EXPECT_EQ(w.description().toPlainText().toStdString(), f.program->bundle().LocalizedString("descJoinClipLayers"));
    Key(w, Qt::Key_Left);
    EXPECT_FALSE(w.outline().isExpanded(timeline));
    EXPECT_EQ(w.outline().currentIndex().siblingAtColumn(0), timeline);
    EXPECT_EQ(w.description().toPlainText(), "") << "a category has no description";
    Key(w, Qt::Key_Return);
    EXPECT_TRUE(w.outline().isExpanded(timeline));
    Key(w, Qt::Key_Space);
    EXPECT_FALSE(w.outline().isExpanded(timeline));

    // One category alone: its options at the top, no category rows, less indentation;
    // an arrow on an option that is not a slider does nothing.
    w.categoryAction(2);
    EXPECT_EQ(tree.rowCount(), 12);
    EXPECT_FALSE(tree.isCategory(tree.index(0, 0)));
    EXPECT_EQ(w.outline().indentation(), 5);
    Select(w, "joinClipLayers");
    Key(w, Qt::Key_Left);
    EXPECT_EQ(w.outline().currentIndex().data(OptionsTreeModel::KeyRole).toString(), "joinClipLayers");
    w.categoryAction(0);
    EXPECT_EQ(w.outline().indentation(), 12);
    EXPECT_TRUE(tree.isCategory(tree.index(0, 0)));
}

// The chosen category and the folded categories of the whole list come back at the
// next start.
TEST(OptionsOutline, TheCategoryAndTheFoldingComeBackAtTheNextStart)
{
    GuiFixture f;
    {
        ConvertWindow& w = OpenSettings(f);
        w.outline().collapse(w.outlineModel().index(1, 0));
        w.outline().collapse(w.outlineModel().index(3, 0));
        f.App().applicationWillTerminate();
        f.program.reset();
    }
    {
        ConvertWindow& w = OpenSettings(f);
        std::string open;
        for (int c = 0; c < w.outlineModel().rowCount(); ++c)
            open += w.outline().isExpanded(w.outlineModel().index(c, 0)) ? 'Y' : 'N';
        EXPECT_EQ(open, "YNYNY");
        w.categoryAction(4);
        f.App().applicationWillTerminate();
        f.program.reset();
    }
    ConvertWindow& w = OpenSettings(f);
    EXPECT_EQ(w.categories().currentIndex(), 4);
    EXPECT_EQ(w.outlineModel().categoryFilter(), 4);
    EXPECT_EQ(w.outlineModel().rowCount(), 16);
    w.categoryAction(0);
    EXPECT_FALSE(w.outline().isExpanded(w.outlineModel().index(3, 0)));
}
