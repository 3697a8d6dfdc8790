// tavro's window, driven as a user drives it: runs started from the window, options
// changed in the table reaching the run, the folding expert part, dropped movies, the
// menus, the preferences, About and Components sheets, and the start button's hover.
#include "converter/gui/controls/NSImageButton.h"
#include "converter/gui/controls/OptionsTableModel.h"
#include "converter/gui/launch/TavroGui.h"
#include "converter/gui/mainwindow/DropImageView.h"
#include "converter/gui/sheets/AboutWindow.h"
#include "converter/gui/sheets/ComponentsSheet.h"
#include "converter/gui/sheets/PreferencesController.h"
#include "gui/outline/DSOutlineView.h"
#include "gui/outline/DSVarTableColumn.h"
#include "gui/widgets/DSHiperLink.h"

#include "converter/tests/ConverterTestSupport.h"
#include "gui/tests/QuestionWatch.h"
#include "gui/tests/ScriptedChoosers.h"
#include "testing/helpers/ScopedEnv.h"

#include "flaer/convert/Convert.h"
#include "flaer/options/Tuning.h"
#include "swc/store/db.h"
#include "testing/helpers/CompoundFileJudge.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <mutex>

namespace fs = std::filesystem;
using platform::plist::Value;
using testing_support::CorpusPath;

namespace {

fs::path Movie()
{
    return CorpusPath("swf-tags/DefineShape.swf");
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The window program over the shipped resources, with its settings, data and home in a
// temporary folder, alerts (unless `messageBoxes`: message boxes, as a user meets them)
// and choosers answered from scripts, and nothing opened on the desktop.
struct Session {
    explicit Session(app::ConvertEngine convert = nullptr, bool messageBoxes = false)
    {
        fs::create_directories(dir / "home");
        setup.resources = TavroResources();
        setup.defaultsFile = dir / "config/Tavro.plist";
        setup.alerts = messageBoxes ? nullptr : &alerts;
        setup.choosers = &choosers;
        setup.convert = std::move(convert);
        setup.openUrl = [this](const QString& url) {
            urls.push_back(url.toStdString());
            return true;
        };
        setup.openDocument = [this](const std::string& path) {
            documents.push_back(path);
            return true;
        };
        program = std::make_unique<tavro::TavroGui>(setup);
    }

    tavro::TavroWindow& Window() { return program->window(); }
    converter::MainWindowDelegate& Delegate() { return program->delegate(); }
    // Clicks the start button and waits until the window is back at rest.
    void Run()
    {
        QTest::mouseClick(&Window().startButton(), Qt::LeftButton, {}, Window().startButton().rect().center());
        ASSERT_TRUE(Delegate().runActive());
        program->main().RunUntil([&] { return !Delegate().runActive() && Delegate().isControlsEnabled(); });
    }
    // The table's row of an option.
    QModelIndex Row(const std::string& key)
    {
        tavro::OptionsTableModel& model = Window().optionsModel();
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.optionKey(model.index(r, 0)) == key)
                return model.index(r, 0);
        ADD_FAILURE() << key << " is not shown";
        return {};
    }
    QRect ValueRect(const std::string& key)
    {
        return Window().optionsTable().visualRect(Row(key).siblingAtColumn(1));
    }
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> t;
        for (const auto& r : alerts.requests)
            t.push_back(r.title);
        return t;
    }

    testing_support::TempDir dir;
    ScopedEnv data{"XDG_DATA_HOME", (dir / "data").string()};
    ScopedEnv home{"HOME", (dir / "home").string()};
    testing_support::ScriptedAlerts alerts;
    ScriptedChoosers choosers;
    std::vector<std::string> urls;
    std::vector<std::string> documents;
    tavro::TavroSetup setup;
    std::unique_ptr<tavro::TavroGui> program;
};

} // namespace

TEST(TavroWindow, ARunFromTheWindowWritesTheDocumentAndTheLogFile)
{
    Session t;
    t.alerts.answers = {1};
    t.program->launch();
    ASSERT_EQ(t.Titles(), (std::vector<std::string>{"The component store is empty."}))
        << "a store made now is offered to be filled";
    t.alerts.requests.clear();
    EXPECT_EQ(swc::db::path_to_db::get(),
              (t.dir / "data/Orvanta Software/Tavro Converter/Components").string() + "/");

    // The preferences: keep the log, in the test's folder.
    const fs::path log = t.dir / "tavro.log";
    QTimer::singleShot(0, [&] {
        tavro::PreferencesController* prefs = t.Window().preferences();
        ASSERT_NE(prefs, nullptr);
        EXPECT_FALSE(prefs->logFileField().isEnabled()) << "no log kept by default";
        prefs->openFLABox().setChecked(false);
        prefs->createLogBox().setChecked(true);
        EXPECT_TRUE(prefs->logFileField().isEnabled());
        prefs->logFileField().setText(QString::fromStdString(log.string()));
        prefs->accept();
    });
    t.Window().menuItem(converter::kMenuPreferences)->trigger();

    // The movie chosen in the open panel; the document goes beside a copy of it.
    fs::copy_file(Movie(), t.dir / "shape.swf");
    t.choosers.answers = {(t.dir / "shape.swf").string()};
    t.Window().menuItem(converter::kMenuOpenSWF)->trigger();
    EXPECT_EQ(t.Window().swfField().text().toStdString(), (t.dir / "shape.swf").string());
    const fs::path fla = t.dir / "shape_conv.fla";
    EXPECT_EQ(t.Window().flaField().text().toStdString(), fla.string());

    t.Run();
    EXPECT_EQ(t.Delegate().resultCode(), converter::MainWindowDelegate::kSound) << ::testing::PrintToString(t.Titles());
    ASSERT_TRUE(fs::exists(fla));
    EXPECT_EQ(testing_support::JudgeCompoundFiles({fla})[fla.string()], "");
    EXPECT_TRUE(t.documents.empty()) << "the document is opened only when asked";
    EXPECT_EQ(t.Window().progress().value(), 100);
    // The log shown is the log written, under its header.
    const QListWidget& shown = t.Window().logTable();
    ASSERT_GT(shown.count(), 0);
    const std::string text = ReadText(log);
    EXPECT_EQ(text.rfind("Build version 0.1. Converting " + (t.dir / "shape.swf").string() + " to " + fla.string(), 0),
              0u)
        << text;
    for (int i = 0; i < shown.count(); ++i)
        EXPECT_NE(text.find(shown.item(i)->text().toStdString() + "\n"), std::string::npos) << i;
    for (QWidget* control : std::initializer_list<QWidget*>{&t.Window().startButton(), &t.Window().swfField(),
                                                            &t.Window().optionsTable()})
        EXPECT_TRUE(control->isEnabled());

    // A second run appends a second entry.
    t.Run();
    const std::string twice = ReadText(log);
    EXPECT_EQ(twice.substr(0, text.size()), text);
    EXPECT_NE(twice.find("Build version", text.size()), std::string::npos);
}

// The header rows of the options table are no options: neither a click nor the arrow
// keys make one the chosen row, so the description of the chosen option stays, as the
// converter's own model refuses them.
TEST(TavroWindow, AHeaderRowIsNeverChosen)
{
    Session t;
    t.Window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.Window(), 60000));
    gui::DSOutlineView& table = t.Window().optionsTable();
    tavro::OptionsTableModel& model = t.Window().optionsModel();
    std::vector<int> headers;
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.isCategory(model.index(r, 0)))
            headers.push_back(r);
    ASSERT_GE(headers.size(), 2u) << "every category is shown, each under its header";
    ASSERT_EQ(headers[0], 0);

    // Each header clicked, and each reached with the arrows from the option next to it.
    for (const int header : headers) {
        SCOPED_TRACE(model.index(header, 0).data().toString().toStdString());
        const QModelIndex below = model.index(header + 1, 0);
        table.setCurrentIndex(below);
        const std::string description = t.Window().descriptionView().toPlainText().toStdString();
        ASSERT_FALSE(description.empty());
        table.scrollTo(model.index(header, 0));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(model.index(header, 0)).center());
        EXPECT_EQ(table.currentIndex().row(), below.row()) << "clicked";
        EXPECT_EQ(t.Window().descriptionView().toPlainText().toStdString(), description);
        EXPECT_FALSE(table.selectionModel()->isRowSelected(header, {}));
        QTest::keyClick(&table, Qt::Key_Up);
        EXPECT_FALSE(model.isCategory(table.currentIndex())) << "row " << table.currentIndex().row();
        EXPECT_FALSE(t.Window().descriptionView().toPlainText().isEmpty());
        if (header > 0) {
            EXPECT_EQ(table.currentIndex().row(), header - 1) << "the option above the header";
            QTest::keyClick(&table, Qt::Key_Down);
            EXPECT_EQ(table.currentIndex().row(), header + 1) << "and down again past it";
        }
    }
    // Home goes to the first option, not to the header above it.
    QTest::keyClick(&table, Qt::Key_Home);
    EXPECT_EQ(table.currentIndex().row(), 1);
    EXPECT_TRUE(t.program->options().shouldSelectRow(table.currentIndex().row()));
}

TEST(TavroWindow, OptionsChangedInTheTableReachTheRun)
{
    std::optional<Tavro::Tuning> seen;
    Session t([&](CSWF*, const char*, const char*, const Tavro::Tuning& tuning, CInterface*) {
        seen = tuning;
        return true;
    });
    // The keys go to the active window only.
    t.Window().show();
    t.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t.Window(), 60000));
    gui::DSOutlineView& table = t.Window().optionsTable();

    // A check box flipped with the mouse.
    table.scrollTo(t.Row("as2Enabled"));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, gui::cells::CheckBoxRect(t.ValueRect("as2Enabled")).center());
    // A slider stepped with the keyboard.
    table.setCurrentIndex(t.Row("tabSize"));
    QTest::keyClick(&table, Qt::Key_Right);
    QTest::keyClick(&table, Qt::Key_Right);
    // A text typed into its cell.
    table.setCurrentIndex(t.Row("folderNameForShapeInLib"));
    QTest::keyClick(&table, Qt::Key_Return);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
    QTest::keyClicks(editor, "Drawings");
    QTest::keyClick(editor, Qt::Key_Return);
    // A colour, which the grid switches on: kept, but never given to the conversion.
    table.setColorChooser([](const QColor&) { return std::optional<QColor>(QColor(10, 20, 30)); });
    table.scrollTo(t.Row("gridColor"));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, t.ValueRect("gridColor").center());
    EXPECT_EQ(*t.program->options().options().Find("gridColor"), Value(platform::plist::Data{{0, 0, 0, 255}}))
        << "off while there is no grid";
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, gui::cells::CheckBoxRect(t.ValueRect("showGrid")).center());
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, t.ValueRect("gridColor").center());
    EXPECT_EQ(*t.program->options().options().Find("gridColor"), Value(platform::plist::Data{{10, 20, 30, 255}}));

    t.Delegate().openFile(Movie().string());
    t.Delegate().chooseOutput((t.dir / "out.fla").string());
    t.Run();
    ASSERT_TRUE(seen.has_value());
    EXPECT_FALSE(seen->script.scriptTuning.decoding.as2Enabled);
    EXPECT_EQ(seen->script.scriptTuning.look.tabSize, 6);
    EXPECT_EQ(seen->shape.folderNameForShapeInLib, "Drawings");

    // What was changed is stored when the window closes.
    t.Window().close();
    const auto stored = t.program->defaults().Get(converter::kOptionsDefaultsKey);
    ASSERT_TRUE(stored && stored->AsDictionary());
    EXPECT_EQ(*stored->AsDictionary()->Find("folderNameForShapeInLib"), Value("Drawings"));
}

TEST(TavroWindow, TheExpertPartFoldsAwayAndComesBackToTheSameHeight)
{
    Session t;
    t.Window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.Window(), 60000));
    const int full = t.Window().centralWidget()->height();
    QAction* item = t.Window().menuItem(converter::kMenuExpertView);
    t.Window().validateMenus();
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_EQ(t.Window().centralWidget()->height(), full - tavro::TavroWindow::kExpertHeight);
    EXPECT_FALSE(t.Window().expertBox().isVisible());
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(t.program->settings().flag("expertView"));
    item->trigger();
    EXPECT_EQ(t.Window().centralWidget()->height(), full);
    EXPECT_TRUE(item->isChecked());

    // Stored folded: the next start opens folded.
    t.Window().menuItem(converter::kMenuExpertView)->trigger();
    t.Window().close();
    t.program = std::make_unique<tavro::TavroGui>(t.setup);
    EXPECT_EQ(t.Window().centralWidget()->height(), full - tavro::TavroWindow::kExpertHeight);
    EXPECT_FALSE(t.program->settings().flag("expertView"));
}

// The menus' keys act wherever the focus is, at the start too, when the Movie field
// has it: a text field that would take a key for its own editing (Ctrl+E, the end of
// the line) leaves it to the menu.
TEST(TavroWindow, TheMenusKeysActWhereverTheFocusIs)
{
    Session t;
    t.Window().show();
    t.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&t.Window(), 60000));
    ASSERT_EQ(QApplication::focusWidget(), &t.Window().swfField()) << "the Movie field has the focus at the start";
    QAction* options = t.Window().menuItem(converter::kMenuExpertView);
    ASSERT_EQ(options->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));

    // The fields, and an option's text being typed in the table.
    const std::function<QWidget*()> places[] = {
        [&] { return &t.Window().swfField(); },
        [&] { return &t.Window().flaField(); },
        [&]() -> QWidget* {
            const QModelIndex value = t.Row("clipLayerName").siblingAtColumn(1);
            t.Window().optionsTable().setCurrentIndex(value);
            t.Window().optionsTable().edit(value);
            return t.Window().optionsTable().indexWidget(value);
        },
    };
    const auto press = [&](QWidget* field, Qt::Key key) {
        ASSERT_NE(qobject_cast<QLineEdit*>(field), nullptr);
        field->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), field);
        QTest::keyClick(field, key, Qt::ControlModifier);
    };
    for (const auto& place : places) {
        QWidget* field = place();
        SCOPED_TRACE(field->metaObject()->className());
        press(field, Qt::Key_E);
        EXPECT_FALSE(t.program->settings().flag("expertView")) << "folded away";
        EXPECT_FALSE(t.Window().expertBox().isVisible());
        // The table's cell went with it: the Movie field brings the table back.
        press(&t.Window().swfField(), Qt::Key_E);
        EXPECT_TRUE(t.program->settings().flag("expertView"));
        EXPECT_TRUE(t.Window().expertBox().isVisible());
        // The movie chooser's key, from the same place.
        t.choosers.asked.clear();
        press(place(), Qt::Key_O);
        EXPECT_EQ(t.choosers.asked.size(), 1u);
    }
}

// The background picture reaches the window's bottom edge, unfolded and folded, and
// again after folding twice: its bottom rows are the picture's, not the bare window.
TEST(TavroWindow, TheBackgroundReachesTheBottomEdge)
{
    Session t;
    t.Window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.Window(), 60000));
    QWidget& background = *t.Window().centralWidget();
    const QColor bare = t.Window().palette().color(QPalette::Window);
    QAction* fold = t.Window().menuItem(converter::kMenuExpertView);
    const auto looked = [&](const char* state) {
        const QImage picture = background.grab().toImage();
        const int bottom = picture.height() - 1;
        // The left margin, below every box: nothing but the background is drawn there.
        const QColor edge = picture.pixelColor(3, bottom), above = picture.pixelColor(3, bottom - 30);
        EXPECT_NE(edge, bare) << state;
        EXPECT_NEAR(edge.red(), above.red(), 12) << state << ": the picture's gradient runs on to the edge";
        EXPECT_NEAR(edge.green(), above.green(), 12) << state;
        EXPECT_NEAR(edge.blue(), above.blue(), 12) << state;
    };
    looked("unfolded");
    for (int press = 0; press < 2; ++press) {
        fold->trigger();
        looked(press == 0 ? "folded" : "folded again");
        fold->trigger();
        looked("unfolded again");
    }
}

TEST(TavroWindow, DroppedMoviesAreOpenedAndOtherFilesIgnored)
{
    Session t;
    std::ofstream(t.dir / "notes.txt") << "text";
    fs::copy_file(Movie(), t.dir / "Game.SWF");
    const auto drop = [&](const std::vector<fs::path>& files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const fs::path& f : files)
            urls << QUrl::fromLocalFile(QString::fromStdString(f.string()));
        data.setUrls(urls);
        QWidget* target = t.Window().centralWidget();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    };
    EXPECT_FALSE(drop({t.dir / "notes.txt"}));
    EXPECT_TRUE(t.Window().swfField().text().isEmpty());
    EXPECT_TRUE(drop({t.dir / "notes.txt", t.dir / "Game.SWF", Movie()}));
    EXPECT_EQ(t.Window().swfField().text().toStdString(), (t.dir / "Game.SWF").string()) << "the first movie";
    EXPECT_EQ(t.Window().flaField().text().toStdString(), (t.dir / "Game_conv.fla").string());
    EXPECT_TRUE(t.alerts.requests.empty());
}

TEST(TavroWindow, MenusAndControlsWaitWhileARunGoes)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    Session t([released](auto...) {
        released.wait();
        return true;
    });
    t.Delegate().openFile(Movie().string());
    t.Delegate().chooseOutput((t.dir / "out.fla").string());
    t.Delegate().startAction();
    ASSERT_TRUE(t.Delegate().runActive());
    t.Window().validateMenus();
    for (int tag : {converter::kMenuOpenSWF, converter::kMenuPreferences, converter::kMenuComponents,
                    converter::kMenuStart})
        EXPECT_FALSE(t.Window().menuItem(tag)->isEnabled()) << tag;
    EXPECT_TRUE(t.Window().menuItem(converter::kMenuExpertView)->isEnabled());
    EXPECT_FALSE(t.Window().startButton().isEnabled());
    EXPECT_FALSE(t.Window().optionsTable().isEnabled());

    // Closing asks first; the first answer keeps the window and the run.
    t.alerts.answers = {0};
    EXPECT_FALSE(t.Window().close());
    EXPECT_EQ(t.Titles(), (std::vector<std::string>{"A conversion is still running."}));
    EXPECT_TRUE(t.Delegate().isConverting());

    release.set_value();
    t.program->main().RunUntil([&] { return !t.Delegate().runActive() && t.Delegate().isControlsEnabled(); });
    t.Window().validateMenus();
    EXPECT_TRUE(t.Window().menuItem(converter::kMenuStart)->isEnabled());
    EXPECT_TRUE(t.Window().startButton().isEnabled());
}

// A conversion held until the test lets it go, then run as the program runs it.
struct HeldConversion {
    app::ConvertEngine Engine()
    {
        return [this](CSWF* swf, const char* dir, const char* name, const Tavro::Tuning& tuning, CInterface* iface) {
            started = true;
            // Within a bound no busy machine reaches.
            released.wait_for(std::chrono::minutes(10));
            return ConvertSwfToFla(swf, dir, name, tuning, iface);
        };
    }
    void Release()
    {
        std::call_once(once, [this] { release.set_value(); });
    }
    std::atomic<bool> started{false};
    std::once_flag once;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
};

// The window with message boxes for its alerts, its conversion started with the
// start key and held.
struct HeldSession {
    HeldSession() : t(conversion.Engine(), true)
    {
        t.Window().show();
        t.Window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&t.Window(), 60000));
        t.Delegate().openFile(Movie().string());
        t.Delegate().chooseOutput(document.string());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier);
        EXPECT_TRUE(t.Delegate().runActive());
        EXPECT_TRUE(QTest::qWaitFor([&] { return conversion.started.load(); }, 60000));
    }
    // A test that stops early does not leave the window waiting for the conversion.
    ~HeldSession() { conversion.Release(); }
    // The File menu's Quit.
    void Quit() { t.Window().menuItem(1)->trigger(); }
    // Quit, the question answered No with Escape: the window and the conversion go on.
    void QuitAnsweredNo()
    {
        {
            QuestionWatch question([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
            Quit();
            ASSERT_TRUE(QTest::qWaitFor([&] { return question.gone(); }, 60000));
            EXPECT_EQ(question.title, "A conversion is still running.");
        }
        EXPECT_TRUE(t.Window().isVisible());
        EXPECT_TRUE(t.Delegate().isConverting());
    }

    HeldConversion conversion;
    Session t;
    fs::path document = t.dir / "out.fla";
};

// A conversion that ends while the quit question is up leaves nothing for it to ask: the
// question goes, and the window closes as it does when no conversion runs, the document
// written whole. So it is with the question asked again, after a first one was answered No.
TEST(TavroWindow, AConversionEndingUnderTheQuitQuestionTakesItDownAndTheWindowCloses)
{
    HeldSession s;
    ASSERT_NO_FATAL_FAILURE(s.QuitAnsweredNo());
    // The conversion is let go once the question is up again. A question still up well
    // after the conversion has ended is answered No, so that the test can tell.
    bool stayedUp = false;
    QuestionWatch question([&](QMessageBox&) { s.conversion.Release(); },
                           AnsweredNoWhenLeftUp([&] { return !s.t.Delegate().runActive(); }, stayedUp));
    s.Quit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.t.Window().isVisible() || stayedUp; }, 120000));
    EXPECT_EQ(question.title, "A conversion is still running.");
    EXPECT_FALSE(stayedUp) << "the question stayed up over the ended conversion";
    EXPECT_FALSE(s.t.Window().isVisible());
    EXPECT_EQ(s.t.Delegate().resultCode(), converter::MainWindowDelegate::kSound);
    EXPECT_EQ(testing_support::JudgeCompoundFiles({s.document})[s.document.string()], "");
}

// The quit question answered with keys while the conversion runs: Escape says No, and
// the window and the conversion go on; Yes closes the window, the conversion left to
// end the program.
TEST(TavroWindow, TheQuitQuestionAnsweredWithKeysWhileTheConversionRuns)
{
    HeldSession s;
    ASSERT_NO_FATAL_FAILURE(s.QuitAnsweredNo());

    QuestionWatch question([](QMessageBox& box) { PressButton(box, "Yes"); });
    s.Quit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.t.Window().isVisible(); }, 60000));
    EXPECT_EQ(question.title, "A conversion is still running.");
    EXPECT_FALSE(s.t.Delegate().isConverting());
    s.conversion.Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.t.Delegate().runActive(); }, 60000));
}

TEST(TavroWindow, PreferencesAreKeptOnlyWithOKAndClearTheLog)
{
    Session t;
    const fs::path log = t.dir / "old.log";
    std::ofstream(log) << "an old entry\n";
    t.program->settings().set("logFileName", Value(log.string()));
    t.program->settings().set("createLog", Value(true));

    // Cancel: nothing changes; the log is emptied all the same, since that is done at once.
    QTimer::singleShot(0, [&] {
        tavro::PreferencesController* prefs = t.Window().preferences();
        ASSERT_NE(prefs, nullptr);
        EXPECT_TRUE(prefs->createLogBox().isChecked());
        EXPECT_EQ(prefs->logFileField().text().toStdString(), log.string());
        EXPECT_TRUE(prefs->selectFileButton().isEnabled());
        prefs->clearLogButton().click();
        prefs->createLogBox().setChecked(false);
        EXPECT_FALSE(prefs->selectFileButton().isEnabled());
        prefs->reject();
    });
    t.Window().showPrefsAction();
    EXPECT_TRUE(t.program->settings().flag("createLog"));
    ASSERT_TRUE(fs::exists(log));
    EXPECT_EQ(fs::file_size(log), 0u);
    EXPECT_EQ(t.Window().preferences(), nullptr);

    // The chooser puts its path into the field; OK keeps it.
    t.choosers.answers = {(t.dir / "new.txt").string()};
    QTimer::singleShot(0, [&] {
        tavro::PreferencesController* prefs = t.Window().preferences();
        ASSERT_NE(prefs, nullptr);
        prefs->selectFileButton().click();
        prefs->accept();
    });
    t.Window().showPrefsAction();
    EXPECT_EQ(t.program->settings().text("logFileName"), (t.dir / "new.txt").string());
}

TEST(TavroWindow, TheComponentsSheetFillsTheStore)
{
    Session t;
    const fs::path packages = t.dir / "packages";
    const auto made = testing_support::RunCommand(
        {testing_support::SystemPython(), (testing_support::SourceDir() / "testing/swc_packages.py").string(),
         packages.string()});
    ASSERT_EQ(made.status, 0) << made.err;
    t.Delegate().applicationDidFinishLaunching();
    const auto rows = [&] {
        std::vector<std::string> r;
        const QTableWidget& table = t.Window().components()->window().table();
        for (int i = 0; i < table.rowCount(); ++i)
            r.push_back(table.item(i, 0)->text().toStdString() + " " + table.item(i, 1)->text().toStdString());
        return r;
    };
    const auto addAndClose = [&](std::vector<std::string>& seen) {
        QTimer::singleShot(0, [&] {
            tavro::ComponentsSheet* sheet = t.Window().components();
            ASSERT_NE(sheet, nullptr);
            sheet->window().addAction();
            seen = rows();
            sheet->window().reject();
        });
        t.Window().menuItem(converter::kMenuComponents)->trigger();
    };

    std::vector<std::string> first, second;
    t.choosers.answers = {(packages / "button.swc").string()};
    addAndClose(first);
    EXPECT_EQ(first, (std::vector<std::string>{"mx.controls.Button New"}));
    // Not a package: said, and the list keeps what the store holds.
    t.choosers.answers = {(packages / "text.swc").string()};
    addAndClose(second);
    EXPECT_EQ(second, (std::vector<std::string>{"mx.controls.Button Stored"}));
    ASSERT_FALSE(t.alerts.requests.empty());
    EXPECT_EQ(t.alerts.requests.back().title, "These files were not added to the component store:");
    t.choosers.answers = {(packages / "button_v2.swc").string()};
    addAndClose(second);
    EXPECT_EQ(second, (std::vector<std::string>{"mx.controls.Button Updated"}));

    // The first run fills the store from the authoring tool's folder, and lists it.
    const fs::path tool = t.dir / "home/Library/Application Support/Macromedia/Flash MX 2004/en/Configuration/Components";
    fs::create_directories(tool);
    fs::copy_file(packages / "Label.SWC", tool / "Label.SWC");
    QTimer::singleShot(0, [&] {
        first = rows();
        t.Window().components()->window().reject();
    });
    t.Window().componentsAction(true);
    EXPECT_EQ(first, (std::vector<std::string>{"mx.controls.Button Stored", "mx.controls.Label New"}));
}

TEST(TavroWindow, TheStartButtonsHoverPlaysForwardsThenBackwardsFromTheFrameReached)
{
    Session t;
    tavro::NSImageButton& button = t.Window().startButton();
    QEnterEvent enter(QPointF(40, 40), QPointF(40, 40), QPointF(40, 40));
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isMouseOver());
    for (int i = 0; i < 3; ++i)
        button.enterStep();
    EXPECT_EQ(button.currentOverFrame(), 3);
    for (int i = 0; i < 20; ++i)
        button.enterStep();
    EXPECT_EQ(button.currentOverFrame(), 6) << "never past the last of the seven frames";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    button.exitStep();
    EXPECT_EQ(button.currentOverFrame(), 5);
    EXPECT_TRUE(button.isMouseOver());
    for (int i = 0; i < 10; ++i)
        button.exitStep();
    EXPECT_EQ(button.currentOverFrame(), 0);
    EXPECT_FALSE(button.isMouseOver());
    // What is drawn is the frame reached, and the resting picture once the mouse has gone.
    const QImage rest = button.grab().toImage();
    QApplication::sendEvent(&button, &enter);
    button.enterStep();
    const QImage hover = button.grab().toImage();
    EXPECT_NE(hover, rest);
    button.enterStep();
    EXPECT_NE(button.grab().toImage(), hover);
    QApplication::sendEvent(&button, &leave);
    for (int i = 0; i < 3; ++i)
        button.exitStep();
    EXPECT_EQ(button.grab().toImage(), rest);
}

TEST(TavroWindow, AboutClosesOnAClickAndItsLinkOpensTheStore)
{
    Session t;
    t.Delegate().applicationDidFinishLaunching();
    QTimer::singleShot(0, [&] {
        tavro::AboutWindow* about = t.Window().about();
        ASSERT_NE(about, nullptr);
        ASSERT_NE(about->storeLink(), nullptr);
        QTest::mouseClick(about->storeLink(), Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_TRUE(about->isVisible()) << "a click on the link opens it, and no more";
        QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(10, 10));
    });
    t.Window().showAboutAction();
    EXPECT_EQ(t.Window().about(), nullptr);
    ASSERT_EQ(t.urls.size(), 1u);
    EXPECT_EQ(t.urls[0], QUrl::fromLocalFile(QString::fromStdString(swc::db::path_to_db::get())).toString().toStdString());
}

TEST(TavroWindow, DraggedByItsBackgroundTheWindowStopsAtTheTopOfTheScreen)
{
    struct Case {
        QPoint mouse, grip;
        int screenTop;
        QPoint origin;
    } cases[] = {
        {{300, 200}, {40, 10}, 0, {260, 190}},   // anywhere below the top: follows the mouse
        {{300, 5}, {40, 10}, 0, {260, 0}},       // upwards: stops with the top edges met
        {{-50, 900}, {40, 10}, 24, {-90, 890}},  // sideways and downwards: free
        {{100, 30}, {40, 10}, 24, {60, 24}},     // under a panel at the top of the screen
    };
    for (const Case& c : cases)
        EXPECT_EQ(tavro::DraggedOrigin(c.mouse, c.grip, c.screenTop), c.origin) << c.mouse.x() << "," << c.mouse.y();
}

TEST(TavroWindow, ATextTheDocumentCannotCarryIsRefusedAndTypedAgain)
{
    Session t;
    const QModelIndex folder = t.Row("folderNameForShapeInLib").siblingAtColumn(1);
    EXPECT_FALSE(t.Window().optionsModel().setData(folder, QStringLiteral("Formen \u00e4")));
    // Nor can the settings file hold a control character.
    EXPECT_FALSE(t.Window().optionsModel().setData(folder, QStringLiteral("Formen\u0001")));
    EXPECT_EQ(t.Titles(), (std::vector<std::string>{"Only plain ASCII characters are allowed here.",
                                                    "This text cannot be kept in the settings."}));
    EXPECT_EQ(t.alerts.requests.back().message,
              "The text holds the control character U+0001, which the settings file cannot hold. Please type it "
              "again without control characters.");
    EXPECT_EQ(*t.program->options().options().Find("folderNameForShapeInLib"), Value("Shapes"));
    // The cell is edited again, once the alert has gone.
    t.Window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.Window(), 60000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return qobject_cast<QLineEdit*>(t.Window().optionsTable().indexWidget(folder)) != nullptr; }, 60000))
        << "no editor in the refused cell";
}
