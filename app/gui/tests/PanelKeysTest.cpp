// The window used twice over, as a user tries it: the panel keys keep working whatever
// the action button says, never reach the options outline and have one owner each; the
// About panel's menus; a cancel that shows at once; a quit during an extraction that
// keeps the files written whole.
#include "app/gui/tests/GuiTestSupport.h"
#include "app/gui/windows/AboutWindow.h"
#include "app/gui/windows/ConvertWindow.h"
#include "app/gui/windows/ExtractWindow.h"

#include "LowCoreBase/base/AtomicFile.h"
#include "LowCoreBase/base/Interface.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

using namespace gui;
namespace fs = std::filesystem;

namespace {

std::string MovieIn(GuiFixture& f, const std::string& name)
{
    const fs::path path = f.dir / name;
    fs::copy_file(testing_support::SourceDir() / "samples/shapes.swf", path, fs::copy_options::overwrite_existing);
    return path.string();
}

// A conversion that reports progress at every step but logs a line only every
// `quietSteps` steps (a cancel is seen only at a line), until it is cancelled or released.
struct SteppingEngine {
    explicit SteppingEngine(int quiet = 1) : quietSteps(quiet) {}
    app::ConvertEngine Engine()
    {
        return [this](CSWF*, const char* dir, const char* name, const Tavro::Tuning&, CInterface* iface) {
            ++runs;
            started = true;
            // Bounded where no busy machine reaches: every test ends it by a cancel or
            // by releasing it.
            for (int i = 0; i < 300000 && !release; ++i) {
                iface->SetPercentDone(static_cast<char>(std::min(90, i / 4)));
                if (i % quietSteps == 0)
                    iface->SendMessage("Working %d...", i);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return WriteFileAtomically((fs::path(dir) / name).string(), "document", 8);
        };
    }
    const int quietSteps;
    std::atomic<int> runs{0};
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
};

// The warnings Qt writes while a test runs.
struct QtWarnings {
    QtWarnings() { s_Seen = &seen; previous = qInstallMessageHandler(&Note); }
    ~QtWarnings()
    {
        qInstallMessageHandler(previous);
        s_Seen = nullptr;
    }
    bool any(const char* part) const
    {
        return std::any_of(seen.begin(), seen.end(), [&](const std::string& s) { return s.find(part) != s.npos; });
    }
    std::vector<std::string> seen;

private:
    static void Note(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (s_Seen)
            s_Seen->push_back(message.toStdString());
    }
    static inline std::vector<std::string>* s_Seen = nullptr;
    QtMessageHandler previous;
};

// Everything about the outline a stray key could change: which categories are open and
// stored open, which row is current, whether an editor is open, and every option.
struct OutlineState {
    std::vector<bool> open;
    std::optional<std::vector<int>> stored;
    QModelIndex current;
    bool editing;
    platform::plist::Dictionary options;
    bool operator==(const OutlineState&) const = default;
};

OutlineState StateOf(GuiFixture& f, ConvertWindow& w)
{
    auto& model = dynamic_cast<app::ConvertController&>(*f.App().panel()).model();
    const QModelIndex current = w.outline().currentIndex();
    OutlineState s{{}, model.expandedCategories(), current,
                   current.isValid() && w.outline().indexWidget(current.siblingAtColumn(1)) != nullptr,
                   model.options()};
    for (int r = 0; r < w.outlineModel().rowCount(); ++r)
        s.open.push_back(w.outline().isExpanded(w.outlineModel().index(r, 0)));
    return s;
}

// The window shown and active, the Convert panel open on its settings with the movie as input.
ConvertWindow& ReadyToConvert(GuiFixture& f)
{
    f.Launched();
    f.Window().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f.Window(), 60000));
    EXPECT_TRUE(f.App().openFile(MovieIn(f, "shapes.swf")));
    if (f.App().panel()->isShrinked())
        f.App().panel()->shrinkAction();
    return f.Shown<ConvertWindow>();
}

std::string Title(DSImageButton& button)
{
    return button.attributedTitle().text.toStdString();
}

// Where the focus is when a panel key is pressed.
enum class Focus { MenuBarAfterAlt, MenuBarAfterEscape, TextField };

// Puts the focus where a user leaves it: Alt pressed and released alone (the menu bar
// takes the keyboard), a menu opened and closed with one Escape, or a text being typed
// (an option's text on the Convert panel, the movie's field elsewhere).
void Leave(GuiFixture& f, Focus focus)
{
    QMenuBar* bar = f.Window().menuBar();
    switch (focus) {
    case Focus::MenuBarAfterAlt: {
        QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : &f.Window();
        QTest::keyPress(from, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(from, Qt::Key_Alt, Qt::NoModifier);
        break;
    }
    case Focus::MenuBarAfterEscape: {
        QMenu* file = bar->actions().at(1)->menu();
        bar->setActiveAction(file->menuAction());
        ASSERT_TRUE(f.WaitFor([&] { return file->isVisible(); }));
        QTest::keyClick(file, Qt::Key_Escape);
        ASSERT_TRUE(f.WaitFor([&] { return !file->isVisible(); }));
        // A menu never takes the activation from its window on a desktop; the offscreen
        // platform hands it back to nobody.
        f.Window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f.Window(), 60000));
        break;
    }
    case Focus::TextField:
        if (auto* convert = dynamic_cast<ConvertWindow*>(f.Window().shownPanel())) {
            const QModelIndex value = convert->outlineModel().indexOfOption("clipLayerName").siblingAtColumn(1);
            convert->outline().setCurrentIndex(value);
            convert->outline().edit(value);
            auto* edit = qobject_cast<QLineEdit*>(convert->outline().indexWidget(value));
            ASSERT_NE(edit, nullptr);
            edit->setFocus(Qt::OtherFocusReason);
        } else {
            auto& panel = dynamic_cast<JobPanelWindow&>(*f.Window().shownPanel());
            panel.inputField().setFocus(Qt::OtherFocusReason);
        }
        break;
    }
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(focus == Focus::TextField, qobject_cast<QLineEdit*>(now) != nullptr) << now->metaObject()->className();
    EXPECT_EQ(focus != Focus::TextField, now == bar) << now->metaObject()->className();
}

} // namespace

// Start, cancel, start again and finish, by key only, with the focus on an option of
// the outline: each press acts on the panel's button whatever its title, and the
// outline is left exactly as it was, though its row is selected and the log shows.
TEST(PanelKeys, ReturnStartsCancelsAndStartsAgainAndTheOutlineNeverSeesIt)
{
    SteppingEngine engine;
    GuiFixture f(false, engine.Engine());
    ConvertWindow& w = ReadyToConvert(f);
    const platform::Bundle& texts = f.program->bundle();
    const QModelIndex row = w.outlineModel().indexOfOption("joinClipLayers");
    ASSERT_TRUE(row.isValid());
    w.outline().setFocus(Qt::OtherFocusReason);
    w.outline().setCurrentIndex(row);
    const OutlineState before = StateOf(f, w);

    ASSERT_TRUE(f.PressPanelKey(Qt::Key_Return));
    ASSERT_TRUE(f.App().panel()->inProgress()) << "the first press starts the job";
    EXPECT_EQ(Title(w.actionButton()), texts.LocalizedString("btnConvertCancel"));
    f.RunUntil([&] { return w.logView().lineCount() > 3; });
    // With the log shown the arrows' buttons rest; their keys do nothing at all.
    ASSERT_TRUE(f.PressPanelKey(Qt::Key_Right));
    ASSERT_TRUE(f.PressPanelKey(Qt::Key_Left));
    EXPECT_EQ(f.App().panel()->controllerID(), app::kConvertPanel);

    ASSERT_TRUE(f.App().panel()->inProgress()) << w.logView().lastLine().toStdString();
    ASSERT_TRUE(f.PressPanelKey(Qt::Key_Return)); // the second press cancels
    f.RunUntil([&] { return !f.App().panel()->inProgress(); });
    EXPECT_EQ(w.logView().lastLine().toStdString(),
              texts.LocalizedString("txtCancelConvert"));
    EXPECT_EQ(Title(w.actionButton()), texts.LocalizedString("btnConvertDone"));

    ASSERT_TRUE(f.PressPanelKey(Qt::Key_Return));
    EXPECT_EQ(w.shownContent(), 0) << "Done goes back to the settings";
    ASSERT_TRUE(f.PressPanelKey(Qt::Key_Return));
    ASSERT_TRUE(f.App().panel()->inProgress()) << "and the job starts again";
    f.RunUntil([&] { return engine.runs.load() == 2; });
    engine.release = true;
    f.RunUntil([&] { return !f.App().panel()->inProgress(); });
    EXPECT_EQ(w.logView().lastLine().toStdString(), texts.LocalizedString("txtEndConvert"));
    EXPECT_TRUE(fs::exists(f.dir / "shapes_conv.fla"));
    ASSERT_TRUE(f.PressPanelKey(Qt::Key_Return));
    EXPECT_EQ(w.shownContent(), 0);

    EXPECT_TRUE(StateOf(f, w) == before) << "the outline saw none of the keys";
    EXPECT_EQ(w.outline().indexWidget(row.siblingAtColumn(1)), nullptr) << "no editor opened";
}

// The outline itself takes no chord with Ctrl or Alt, even one sent straight to it; the
// same keys without them still do its work.
TEST(PanelKeys, TheOutlineLeavesChordsToTheWindow)
{
    GuiFixture f;
    ConvertWindow& w = ReadyToConvert(f);
    const QModelIndex row = w.outlineModel().indexOfOption("joinClipLayers");
    const QModelIndex category = row.parent();
    for (int press = 0; press < 2; ++press) {
        w.outline().setCurrentIndex(row);
        const OutlineState before = StateOf(f, w);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Right, Qt::Key_Left, Qt::Key_Space})
            for (const Qt::KeyboardModifiers with : {Qt::ControlModifier | Qt::AltModifier, Qt::KeyboardModifiers(Qt::AltModifier)}) {
                QKeyEvent chord(QEvent::KeyPress, key, with);
                QCoreApplication::sendEvent(&w.outline(), &chord);
                EXPECT_TRUE(StateOf(f, w) == before) << "press " << press << " key " << key;
            }
        // The plain arrow folds the option's category, as it always did.
        QTest::keyClick(&w.outline(), Qt::Key_Left);
        EXPECT_FALSE(w.outline().isExpanded(category));
        w.outline().expand(category);
    }
}

// Each panel's keys, each pressed twice: every press acts, no key is claimed twice
// ("Ambiguous shortcut overload"), and a key whose button rests does nothing.
TEST(PanelKeys, EachPanelsKeysActEveryTimeWithOneOwner)
{
    GuiFixture f;
    ReadyToConvert(f);
    QtWarnings warnings;
    const auto id = [&] { return f.App().panel()->controllerID(); };
    // Round the panels both ways, twice, from each panel.
    for (int round = 0; round < 2; ++round) {
        for (const int expected : {app::kExtractPanel, app::kAboutPanel, app::kConvertPanel}) {
            ASSERT_TRUE(f.PressPanelKey(Qt::Key_Right));
            EXPECT_EQ(id(), expected) << "round " << round;
        }
        for (const int expected : {app::kAboutPanel, app::kExtractPanel, app::kConvertPanel}) {
            ASSERT_TRUE(f.PressPanelKey(Qt::Key_Left));
            EXPECT_EQ(id(), expected) << "round " << round;
        }
    }
    // On the About panel: Left, Right and back, twice; Return and the fold keys do nothing.
    f.App().showAboutAction();
    for (int press = 0; press < 2; ++press) {
        ASSERT_TRUE(f.PressPanelKey(Qt::Key_Left));
        EXPECT_EQ(id(), app::kExtractPanel) << press;
        ASSERT_TRUE(f.PressPanelKey(Qt::Key_Right));
        EXPECT_EQ(id(), app::kAboutPanel) << press;
        for (const Qt::Key still : {Qt::Key_Return, Qt::Key_Up, Qt::Key_Down}) {
            ASSERT_TRUE(f.PressPanelKey(still));
            EXPECT_EQ(id(), app::kAboutPanel);
            EXPECT_FALSE(f.App().panel()->isShrinked());
        }
    }
    // Folding on the job panels, twice each way: each press starts from the state the
    // last one left, so the resting key is tried both folded and open.
    for (const int panel : {app::kExtractPanel, app::kConvertPanel}) {
        f.App().requestPanel(panel);
        ASSERT_EQ(id(), panel);
        for (int press = 0; press < 4; ++press) {
            const bool folded = f.App().panel()->isShrinked();
            ASSERT_TRUE(f.PressPanelKey(folded ? Qt::Key_Up : Qt::Key_Down));
            EXPECT_EQ(f.App().panel()->isShrinked(), folded)
                << panel << " press " << press << ": the key of the other state does nothing";
            ASSERT_TRUE(f.PressPanelKey(folded ? Qt::Key_Down : Qt::Key_Up));
            EXPECT_NE(f.App().panel()->isShrinked(), folded) << panel << " press " << press;
        }
    }
    EXPECT_FALSE(warnings.any("Ambiguous")) << (warnings.seen.empty() ? "" : warnings.seen.front());
}

// Wherever the focus is left, the panel keys act at the first press, every time: with
// the menu bar holding the keyboard after Alt alone or after a menu closed with Escape,
// and with a text being typed. The menus show the keys without claiming them a second
// time, so Qt never finds a key with two owners.
TEST(PanelKeys, TheKeysActWhereverTheFocusIsLeft)
{
    GuiFixture f;
    ReadyToConvert(f);
    QtWarnings warnings;
    const auto id = [&] { return f.App().panel()->controllerID(); };
    const auto press = [&](Focus focus, Qt::Key key) {
        Leave(f, focus);
        QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier | Qt::AltModifier);
    };
    for (const Focus focus : {Focus::MenuBarAfterAlt, Focus::MenuBarAfterEscape, Focus::TextField})
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(testing::Message() << "focus " << static_cast<int>(focus) << " round " << round);
            press(focus, Qt::Key_Right);
            ASSERT_TRUE(f.WaitFor([&] { return id() == app::kExtractPanel && !f.App().flipLock().isLocked(); }));
            press(focus, Qt::Key_Left);
            ASSERT_TRUE(f.WaitFor([&] { return id() == app::kConvertPanel && !f.App().flipLock().isLocked(); }));
            press(focus, Qt::Key_Return);
            ASSERT_TRUE(f.WaitFor([&] {
                const auto* convert = dynamic_cast<ConvertWindow*>(f.Window().shownPanel());
                return convert != nullptr && convert->shownContent() == 1 && !f.App().panel()->inProgress();
            })) << "the job ran";
            f.App().panel()->mainAction(); // back to the settings
            ASSERT_EQ(f.Shown<ConvertWindow>().shownContent(), 0);
        }
    EXPECT_FALSE(warnings.any("Ambiguous")) << warnings.seen.front();

    // The menus show each panel key beside its command, and hold none of them.
    f.Window().validateMenus();
    const std::pair<int, PanelWindow::PanelKey> shown[] = {{app::kMenuStart, PanelWindow::PanelKey::Return},
                                                           {app::kMenuShowExtract, PanelWindow::PanelKey::Right},
                                                           {app::kMenuShrink, PanelWindow::PanelKey::Up}};
    for (const auto& [tag, key] : shown) {
        QAction* item = f.Window().menuItem(tag);
        EXPECT_TRUE(item->shortcut().isEmpty()) << tag;
        EXPECT_TRUE(item->text().endsWith("\t" + PanelWindow::KeyOf(key).toString(QKeySequence::NativeText)))
            << item->text().toStdString();
    }
    EXPECT_FALSE(f.Window().menuItem(app::kMenuShowConvert)->text().contains('\t')) << "no key for the panel shown";
    EXPECT_EQ(f.Window().menuItem(app::kMenuOpen)->shortcut(), QKeySequence(QKeySequence::Open));
}

// The About panel has no job: no menu shows an item without a title, every item shown
// and enabled has one, and the start item comes back with the Convert panel.
TEST(PanelKeys, TheAboutPanelsMenusShowNoItemWithoutATitle)
{
    GuiFixture f;
    ReadyToConvert(f);
    QAction* start = f.Window().menuItem(app::kMenuStart);
    for (int press = 0; press < 2; ++press) {
        f.App().showAboutAction();
        for (QAction* menu : f.Window().menuBar()->actions()) {
            emit menu->menu()->aboutToShow();
            for (QAction* item : menu->menu()->actions()) {
                if (item->isSeparator() || !item->isVisible())
                    continue;
                EXPECT_FALSE(item->text().isEmpty())
                    << menu->text().toStdString() << ": " << item->shortcut().toString().toStdString();
            }
        }
        EXPECT_FALSE(start->isVisible());
        EXPECT_FALSE(f.App().validateMenuItem(app::kMenuStart).enabled);
        f.App().showConvertAction();
        f.Window().validateMenus();
        EXPECT_TRUE(start->isVisible());
        EXPECT_TRUE(start->isEnabled());
        EXPECT_EQ(MenuTitle(start), f.program->bundle().LocalizedString("menuConvertStart"));
    }
}

// Cancel shows at once that the job is stopping, though the job runs on to its next
// line: the button says so and takes no second press, the menu item waits, and the bar
// stays where it was; once the job has stopped the button says Done and the bar is
// still there.
TEST(PanelKeys, ACancelShowsAtOnceAndTheBarStaysWhereTheJobStopped)
{
    SteppingEngine engine(150);
    GuiFixture f(false, engine.Engine());
    ConvertWindow& w = ReadyToConvert(f);
    const platform::Bundle& texts = f.program->bundle();
    QTest::mouseClick(&w.actionButton(), Qt::LeftButton, {}, w.actionButton().rect().center());
    f.RunUntil([&] { return w.progress().doubleValue() >= 10; });

    QTest::mouseClick(&w.actionButton(), Qt::LeftButton, {}, w.actionButton().rect().center());
    const double at = w.progress().doubleValue();
    EXPECT_TRUE(f.App().panel()->inProgress()) << "the job has not seen the cancel yet";
    EXPECT_EQ(Title(w.actionButton()), texts.LocalizedString("btnStopping"));
    EXPECT_FALSE(w.actionButton().isEnabled());
    f.Window().validateMenus();
    EXPECT_EQ(MenuTitle(f.Window().menuItem(app::kMenuStart)), texts.LocalizedString("menuStopping"));
    EXPECT_FALSE(f.Window().menuItem(app::kMenuStart)->isEnabled());
    // The second press, on the button and on the menu command: nothing more happens.
    QTest::mouseClick(&w.actionButton(), Qt::LeftButton, {}, w.actionButton().rect().center());
    f.Window().performMenuCommand(app::kMenuStart);
    EXPECT_EQ(Title(w.actionButton()), texts.LocalizedString("btnStopping"));

    f.RunUntil([&] { return !f.App().panel()->inProgress(); });
    EXPECT_EQ(w.progress().doubleValue(), at) << "the progress the job went on reporting is not shown";
    EXPECT_EQ(Title(w.actionButton()), texts.LocalizedString("btnConvertDone"));
    EXPECT_TRUE(w.actionButton().isEnabled());
    EXPECT_EQ(w.logView().lastLine().toStdString(),
              texts.LocalizedString("txtCancelConvert"));
    // The next job starts from an empty bar and runs to the full one.
    QTest::mouseClick(&w.actionButton(), Qt::LeftButton, {}, w.actionButton().rect().center());
    engine.release = true;
    QTest::mouseClick(&w.actionButton(), Qt::LeftButton, {}, w.actionButton().rect().center());
    ASSERT_TRUE(f.App().panel()->inProgress());
    EXPECT_EQ(Title(w.actionButton()), texts.LocalizedString("btnConvertCancel"));
    f.RunUntil([&] { return !f.App().panel()->inProgress(); });
    EXPECT_EQ(w.progress().doubleValue(), 100);
}

// Quitting while an extraction runs: asked twice, "No" then "Yes". The files the job had
// written whole stay, the one it was writing leaves nothing behind, and the log says
// how many were kept.
TEST(PanelKeys, QuittingDuringAnExtractionKeepsTheWholeFiles)
{
    std::atomic<bool> writing{false};
    std::string temporary;
    app::ExtractEngine engine = [&](CSWFStream*, const vexa::extractor::format_codes&, CInterface* iface,
                                    const std::string& folder) {
        const fs::path images = fs::path(folder) / "Images";
        fs::create_directories(images);
        for (int i = 1; i <= 3; ++i) {
            const std::string name = "Image " + std::to_string(i) + ".png";
            if (!WriteFileAtomically((images / name).string(), "whole", 5))
                return false;
            iface->SendMessage("Extracting %s...", name.c_str());
        }
        // The fourth is half-written when the quit comes.
        const auto partial = TemporaryFile::Create(OutputPath::Of(images / "Image 4.png"));
        if (!partial)
            return false;
        std::fputs("half", partial->File());
        std::fflush(partial->File());
        for (const auto& entry : fs::directory_iterator(images))
            if (IsTemporaryName(entry.path().filename().string()))
                temporary = entry.path().string();
        writing = true;
        for (;;) {
            iface->SendMessage("Extracting %s...", "Image 4.png");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    GuiFixture f(false, nullptr, engine);
    f.Launched();
    f.App().showExtractAction();
    ASSERT_TRUE(f.App().openFile(MovieIn(f, "shapes.swf")));
    ExtractWindow& w = f.Shown<ExtractWindow>();
    std::vector<std::string> logged;
    QObject::connect(w.logView().document(), &QTextDocument::contentsChanged, &w, [&] {
        for (int r = static_cast<int>(logged.size()); r < w.logView().lineCount(); ++r)
            logged.push_back(w.logView().line(r).toStdString());
    });
    QTest::mouseClick(&w.actionButton(), Qt::LeftButton, {}, w.actionButton().rect().center());
    f.RunUntil([&] { return writing.load(); });
    ASSERT_FALSE(temporary.empty());
    ASSERT_TRUE(fs::exists(temporary)) << "the fourth image is being written";

    // Every time the log is kept, a whole file is renamed over the one kept before. The
    // temporary file's move is watched too: two like events in a row would be told as one.
    const fs::path state = f.dir / "state/quenby";
    fs::create_directories(state);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, state.c_str(), IN_MOVED_FROM | IN_MOVED_TO), 0);
    f.alerts.answers = {0};
    EXPECT_FALSE(f.Window().close()) << "No keeps the window and the job";
    EXPECT_TRUE(f.App().panel()->inProgress());
    f.alerts.answers = {1};
    EXPECT_TRUE(f.Window().close());
    EXPECT_EQ(f.alerts.requests.size(), 2u);
    int keptLogs = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;)
        for (char* p = events; p < events + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            if ((event->mask & IN_MOVED_TO) && event->len > 0 && std::string(event->name) == "LastLog.plist")
                ++keptLogs;
            p += sizeof(inotify_event) + event->len;
        }
    ::close(watch);
    EXPECT_EQ(keptLogs, 1) << "the log is kept once, with the quit's line";

    const fs::path images = f.dir / "shapes/Images";
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(images))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"Image 1.png", "Image 2.png", "Image 3.png"}));
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_TRUE(f.App().removedOnQuit().empty()) << "the writer discarded its unfinished file itself";
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back(), "Quitting: 3 files written whole are kept.");
    // The log kept for `quenby log save` ends as the window's did.
    const auto saved = f.LogSave(f.dir / "saved.log");
    ASSERT_EQ(saved.status, 0) << saved.err;
    const auto bytes = testing_support::ReadBytes(f.dir / "saved.log");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_TRUE(text.ends_with("\nQuitting: 3 files written whole are kept.\n\n")) << text;
}
