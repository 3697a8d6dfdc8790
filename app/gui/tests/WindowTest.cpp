// The window as a user drives it: turning between panels under the flip lock, folding
// the settings away, dropping files, running a job from the Convert panel, the About
// panel, the keyboard loop, and closing the window while a job runs.
#include "app/gui/tests/GuiTestSupport.h"
#include "app/gui/windows/AboutWindow.h"
#include "app/gui/windows/ConvertWindow.h"
#include "app/gui/windows/ExtractWindow.h"
#include "gui/tests/QuestionWatch.h"
#include "gui/windows/ComponentsWindow.h"
#include "testing/helpers/CompoundFileJudge.h"

#include "LowCoreBase/base/Interface.h"
#include "LowCoreBase/base/SystemMemory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

using namespace gui;
namespace fs = std::filesystem;

namespace {

fs::path Sample()
{
    return testing_support::SourceDir() / "samples/shapes.swf";
}

// A copy of the sample movie under a name of the test's choosing.
std::string MovieIn(GuiFixture& f, const std::string& name)
{
    const fs::path path = f.dir / name;
    fs::copy_file(Sample(), path, fs::copy_options::overwrite_existing);
    return path.string();
}

void Click(QAbstractButton& button)
{
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
}

// Drags files onto a panel: whether the panel takes them, and (when it does) drops them.
bool Drop(PanelWindow& panel, const std::vector<std::string>& files)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& file : files)
        urls << QUrl::fromLocalFile(QString::fromStdString(file));
    data.setUrls(urls);
    const QPoint at(50, 50);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &enter);
    if (!enter.isAccepted())
        return false;
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &drop);
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

// A conversion that writes part of its output, reports progress and log lines while it
// works, and goes on until it is cancelled or released.
struct SlowEngine {
    app::ConvertEngine Engine()
    {
        return [this](CSWF*, const char* dir, const char* name, const Tavro::Tuning&, CInterface* iface) {
            const fs::path folder = dir;
            const std::string stem = std::string(name).substr(0, std::string(name).size() - 4);
            std::ofstream(folder / (stem + ".flp")) << "<project/>";
            started = true;
            // Works until the test releases it, within a bound no busy machine reaches.
            for (int i = 0; i < 120000 && !release; ++i) {
                iface->SetPercentDone(static_cast<char>(std::min(90, i)));
                iface->SendMessage("Working %d...", i);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            std::ofstream(folder / name) << "document";
            return true;
        };
    }
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
};

// The window with message boxes for its alerts, as a user meets them, its conversion
// started with the keys and working.
[[nodiscard]] bool ConvertingUnderMessageBoxes(GuiFixture& f, SlowEngine& engine)
{
    f.setup.alerts = nullptr;
    f.Launched();
    f.Window().activateWindow();
    return QTest::qWaitForWindowActive(&f.Window(), 60000) && f.App().openFile(MovieIn(f, "shapes.swf")) &&
           f.PressPanelKey(Qt::Key_Return) && f.WaitFor([&] { return engine.started.load(); });
}

// Quit while the job runs, the question answered No with Escape: the window and the job
// go on.
void QuitAnsweredNo(GuiFixture& f)
{
    {
        QuestionWatch question([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
        f.Window().menuItem(app::kMenuQuit)->trigger();
        ASSERT_TRUE(f.WaitFor([&] { return question.gone(); }));
        EXPECT_EQ(question.title, "A job is still running.");
    }
    EXPECT_TRUE(f.Window().isVisible());
    ASSERT_NE(f.App().panel(), nullptr);
    EXPECT_TRUE(f.App().panel()->inProgress());
}

std::vector<std::string> LogRows(JobPanelWindow& panel)
{
    std::vector<std::string> rows;
    for (int i = 0; i < panel.logView().lineCount(); ++i)
        rows.push_back(panel.logView().line(i).toStdString());
    return rows;
}

} // namespace

// The log shows each line in the style of its kind, wraps a long line within its
// width rather than running it off the side, and keeps its last line in sight.
TEST(LogView, LinesKeepTheirStyleWrapAndTheLastStaysInSight)
{
    LogView log;
    log.resize(400, 200);
    log.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&log, 60000));
    std::vector<app::StyledLine> lines;
    for (int i = 0; i < 200; ++i)
        lines.push_back({"Extracting Shapes/Shape " + std::to_string(i) + "...", app::LogKind::Message,
                         app::StyleFor(app::LogKind::Message)});
    const std::string longLine = "Font 12 has no glyphs to show: " + std::string(40, 'x') + " " + std::string(60, 'y');
    lines.push_back({longLine, app::LogKind::Warning, app::StyleFor(app::LogKind::Warning)});
    lines.push_back({"Cannot create folder", app::LogKind::Error, app::StyleFor(app::LogKind::Error)});
    log.appendLines(lines);
    ASSERT_EQ(log.lineCount(), 202);
    EXPECT_EQ(log.line(0).toStdString(), "Extracting Shapes/Shape 0...");
    EXPECT_EQ(log.line(200).toStdString(), longLine);
    EXPECT_EQ(log.lastLine().toStdString(), "Cannot create folder");
    EXPECT_FALSE(log.lineFormat(0).font().bold());
    EXPECT_TRUE(log.lineFormat(200).font().bold()) << "a warning is bold";
    EXPECT_EQ(log.lineFormat(201).foreground().color(), QColor::fromRgbF(0.4f, 0, 0)) << "an error is dark red";
    QCoreApplication::processEvents();
    const QTextBlock wrapped = log.document()->findBlockByNumber(200);
    EXPECT_GT(wrapped.layout()->lineCount(), 1) << "the long line wraps";
    EXPECT_FALSE(log.horizontalScrollBar()->isVisible());
    EXPECT_EQ(log.verticalScrollBar()->value(), log.verticalScrollBar()->maximum()) << "the last line is in sight";
    log.clearLines();
    EXPECT_EQ(log.lineCount(), 0);
    EXPECT_TRUE(log.lastLine().isEmpty());
}

// The picture turns about its upright middle: forward, its right edge goes away first;
// halfway it stands edge-on; past halfway the new picture faces the right way round;
// it never reaches past the view.
TEST(FlipView, ThePictureTurnsInPerspective)
{
    const QSizeF size(400, 300);
    const auto height = [](const QPolygonF& q, int left) { return q[left ? 3 : 2].y() - q[left ? 0 : 1].y(); };
    for (const double direction : {1.0, -1.0}) {
        const DSFlipView::Frame start = DSFlipView::FrameAt(0, direction, size);
        EXPECT_EQ(start.corners, QPolygonF({{0, 0}, {400, 0}, {400, 300}, {0, 300}})) << "face-on fills the view";
        EXPECT_FALSE(start.showsFinal);
        const DSFlipView::Frame quarter = DSFlipView::FrameAt(0.25, direction, size);
        const bool rightAway = height(quarter.corners, 0) < height(quarter.corners, 1);
        EXPECT_EQ(rightAway, direction > 0) << "forward turns the right edge away first";
        EXPECT_LT(quarter.corners[1].x() - quarter.corners[0].x(), 400);
        const DSFlipView::Frame half = DSFlipView::FrameAt(0.5, direction, size);
        EXPECT_NEAR(half.corners[0].x(), half.corners[1].x(), 1e-6) << "edge-on";
        const DSFlipView::Frame late = DSFlipView::FrameAt(0.75, direction, size);
        EXPECT_TRUE(late.showsFinal);
        EXPECT_LT(late.corners[0].x(), late.corners[1].x()) << "the new picture is not mirrored";
        // The nearer edge stays inside the view all the way round.
        for (int step = 0; step <= 100; ++step)
            for (const QPointF& corner : DSFlipView::FrameAt(step / 100.0, direction, size).corners) {
                EXPECT_GE(corner.x(), -1e-6) << step;
                EXPECT_LE(corner.x(), size.width() + 1e-6) << step;
                EXPECT_GE(corner.y(), -1e-6) << step;
                EXPECT_LE(corner.y(), size.height() + 1e-6) << step;
            }
        const DSFlipView::Frame end = DSFlipView::FrameAt(1, direction, size);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(end.corners[i].x(), start.corners[i].x(), 1e-6);
            EXPECT_NEAR(end.corners[i].y(), start.corners[i].y(), 1e-6);
        }
    }
}

// While a turn runs the flip lock is held: a second turn, from the buttons, the menus
// or the keys, is refused and never happens later.
TEST(Window, TheFlipLockRefusesASecondTurn)
{
    GuiFixture f(true);
    f.Launched();
    // The keys go to the active window only.
    f.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.Window(), 60000));
    ConvertWindow& convert = f.Shown<ConvertWindow>();
    bool turningSeen = false, refused = false;
    // Acts once, as soon as the turn is under way.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!f.Window().isTurning())
            return;
        poll.stop();
        turningSeen = f.App().flipLock().isLocked();
        refused = !f.App().requestPanel(app::kAboutPanel);
        f.Window().requestPanel(app::kAboutPanel);
        f.Window().performMenuCommand(app::kMenuShowAbout);
        QTest::keyClick(&f.Window(), Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);
    });
    poll.start();
    const int keysBefore = f.Window().panelKeysEnded();
    Click(convert.rightButton());
    // The lock is held from the click to the end of the turn, and a key that got through
    // would take it again at its own click: free with the key's click over, the turn is
    // done and nothing started after it. What the refusals might have left queued runs
    // before the look.
    ASSERT_TRUE(f.WaitFor([&] { return f.Window().panelKeysEnded() != keysBefore && !f.App().flipLock().isLocked(); }));
    ASSERT_TRUE(GuiFixture::Settle());
    EXPECT_TRUE(turningSeen);
    EXPECT_TRUE(refused);
    EXPECT_EQ(f.Window().panelKeysEnded(), keysBefore + 1);
    EXPECT_FALSE(f.App().flipLock().isLocked());
    ASSERT_EQ(f.App().panel()->controllerID(), app::kExtractPanel);
    ASSERT_NE(dynamic_cast<ExtractWindow*>(f.Window().shownPanel()), nullptr);
    EXPECT_FALSE(f.Window().flipView().isVisible());
    // Once the turn is over the buttons work again.
    Click(f.Shown<ExtractWindow>().rightButton());
    f.RunUntil([&] { return f.App().panel()->controllerID() == app::kAboutPanel && !f.App().flipLock().isLocked(); });
}

// The first start shows the panel folded in the middle of the screen. The shrink button
// folds the settings away in a slide and back: the window keeps its
// top edge, loses the content's height, and the lock keeps other slides and turns out.
// A window opened near the bottom of the screen moves up to stay on it.
TEST(Window, TheSlideFoldsTheSettingsAwayUnderTheLock)
{
    GuiFixture f(true);
    f.Launched();
    ConvertWindow& convert = f.Shown<ConvertWindow>();
    ASSERT_TRUE(f.App().panel()->isShrinked()) << "the first start shows the panel folded";
    EXPECT_FALSE(convert.outline().isVisible());
    EXPECT_TRUE(convert.shrinkButton().isChecked()) << "folded: the button shows its other pictures";
    // The window has followed its panel once the panel fills it below the menus.
    const auto settled = [&] {
        f.RunUntil([&] {
            const QWidget* host = f.Window().centralWidget();
            return host->size() == convert.size() && f.Window().height() == host->geometry().bottom() + 1 &&
                   f.Window().width() == convert.width();
        });
        return f.Window().geometry();
    };
    const QRect screen = f.Window().screen()->availableGeometry();
    const QRect first = settled();
    EXPECT_NEAR(first.center().x(), screen.center().x(), 4) << "the first start centres the window";
    EXPECT_NEAR(first.center().y(), screen.center().y(), 4);
    f.Window().move(screen.left() + 20, screen.top() + 20);
    const QRect folded = settled();

    Click(convert.shrinkButton());
    EXPECT_TRUE(f.App().flipLock().isLocked());
    EXPECT_TRUE(convert.isSliding());
    Click(convert.shrinkButton()); // dropped while the slide runs
    EXPECT_FALSE(f.App().requestPanel(app::kExtractPanel));
    f.RunUntil([&] { return !f.App().flipLock().isLocked(); });
    EXPECT_FALSE(f.App().panel()->isShrinked());
    EXPECT_TRUE(convert.outline().isVisible());
    EXPECT_FALSE(convert.shrinkButton().isChecked());
    const QRect open = settled();
    EXPECT_EQ(open.top(), folded.top());
    EXPECT_EQ(open.height() - folded.height(), metrics::kContentHeight);
    EXPECT_EQ(f.App().validateMenuItem(app::kMenuShrink).key, app::MenuKey::UpArrow);

    f.App().performMenuCommand(app::kMenuShrink);
    f.RunUntil([&] { return !f.App().flipLock().isLocked(); });
    EXPECT_EQ(settled(), folded);
    EXPECT_EQ(MenuTitle(f.Window().menuItem(app::kMenuShrink)),
              f.program->bundle().LocalizedString("menuExpand"));

    // Folded near the bottom of the screen: opening moves the window up onto it.
    f.Window().move(screen.left() + 20, screen.bottom() - folded.height() - 10);
    settled();
    f.App().performMenuCommand(app::kMenuShrink);
    f.RunUntil([&] { return !f.App().flipLock().isLocked(); });
    settled();
    // The move comes back from the window system after the resize that asked for it.
    EXPECT_TRUE(f.WaitFor([&] {
        const QRect frame = f.Window().frameGeometry();
        return frame.bottom() <= screen.bottom() && frame.top() >= screen.top();
    })) << "the window ends at "
        << f.Window().frameGeometry().bottom() << ", the screen at " << screen.bottom();
}

// Dropped files go to the application: the first movie among them becomes the input,
// other files are left out, and nothing is taken while the log is shown. On the About
// panel a dropped movie turns the window to the Convert panel.
TEST(Window, ADroppedFileBecomesTheInput)
{
    GuiFixture f;
    f.Launched();
    const std::string notes = (f.dir / "notes.txt").string();
    std::ofstream(notes) << "not a movie";
    const std::string first = MovieIn(f, "first.swf"), second = MovieIn(f, "second.swf");

    EXPECT_FALSE(Drop(*f.Window().shownPanel(), {notes})) << "nothing to open: refused at once";
    ASSERT_TRUE(Drop(*f.Window().shownPanel(), {notes, first, second}));
    EXPECT_EQ(f.program->defaults().GetString("InputFile"), first);
    EXPECT_EQ(f.program->defaults().GetString("OutputFile"), (f.dir / "first_conv.fla").string());
    ConvertWindow& convert = f.Shown<ConvertWindow>();
    EXPECT_EQ(convert.inputField().text(), "first.swf");
    EXPECT_EQ(convert.inputField().toolTip().toStdString(), first);
    EXPECT_EQ(convert.outputField().text(), "first_conv.fla");

    // A name too long for the field gives way in the middle, never at its end.
    const std::string longName = MovieIn(f, std::string(60, 'a') + " the end.swf");
    ASSERT_TRUE(Drop(convert, {longName}));
    const QString shown = convert.inputField().text();
    EXPECT_TRUE(shown.startsWith("aaaa")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("the end.swf")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(convert.inputField().fontMetrics().horizontalAdvance(shown), convert.inputField().width());

    f.App().requestPanel(app::kAboutPanel);
    ASSERT_TRUE(Drop(*f.Window().shownPanel(), {second}));
    f.RunUntil([&] { return f.App().panel()->controllerID() == app::kConvertPanel; });
    EXPECT_EQ(f.Shown<ConvertWindow>().inputField().text(), "second.swf");
}

// The action button runs the conversion on its own thread: progress and log lines come
// to the window while it works, and the document it writes opens in the independent
// compound-file readers. The log is shown and the start command turns into Done.
TEST(Window, AConversionFromTheConvertPanelWritesTheDocumentAndFillsTheLog)
{
    GuiFixture f;
    f.Launched();
    f.App().panel()->shrinkAction();
    const std::string movie = MovieIn(f, "shapes.swf");
    ASSERT_TRUE(f.App().openFile(movie));
    ConvertWindow& convert = f.Shown<ConvertWindow>();
    EXPECT_EQ(convert.actionButton().attributedTitle().text.toStdString(),
              f.program->bundle().LocalizedString("btnConvert"));

    Click(convert.actionButton());
    EXPECT_EQ(convert.shownContent(), 1) << "the log replaces the settings at once";
    f.RunUntil([&] { return !f.App().panel()->inProgress() && convert.actionButton().attributedTitle().text == "Done"; });
    const fs::path fla = f.dir / "shapes_conv.fla";
    ASSERT_TRUE(fs::exists(fla));
    EXPECT_EQ(testing_support::JudgeCompoundFiles({fla})[fla.string()], "");
    const auto rows = LogRows(convert);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows.front(), "Starting conversion...");
    EXPECT_EQ(rows.back(), "File conversion finished.");
    EXPECT_EQ(convert.progress().doubleValue(), 100);
    EXPECT_EQ(f.documents, std::vector<std::string>{fla.string()}) << "the option to open the document is on";
    f.Window().validateMenus();
    EXPECT_EQ(MenuTitle(f.Window().menuItem(app::kMenuStart)),
              f.program->bundle().LocalizedString("menuConvertDone"));
    EXPECT_TRUE(f.Window().menuItem(app::kMenuSaveLog)->isEnabled());
    EXPECT_FALSE(convert.inputButton().isEnabled());

    // Save Log writes the shown log under its header.
    f.choosers.answers = {(f.dir / "log.txt").string()};
    f.Window().performMenuCommand(app::kMenuSaveLog);
    std::ifstream saved(f.dir / "log.txt");
    std::string header;
    std::getline(saved, header);
    EXPECT_EQ(header, "Build version 0.1. Converting " + movie + " to " + fla.string() + " logs:");

    Click(convert.actionButton());
    EXPECT_EQ(convert.shownContent(), 0);
    EXPECT_EQ(convert.logView().lineCount(), 0);
    EXPECT_TRUE(convert.inputButton().isEnabled());
}

// The document chosen in the save dialog is an FLA whatever name was typed: another
// extension is kept and ".fla" follows it, as tavro has it.
TEST(Window, TheChosenDocumentIsAnFlaWhateverItsName)
{
    GuiFixture f;
    f.Launched();
    ConvertWindow& convert = f.Shown<ConvertWindow>();
    const std::pair<const char*, const char*> names[] = {
        {"out.v2", "out.v2.fla"}, {"out", "out.fla"}, {"Out.FLA", "Out.FLA"}, {"out.fla", "out.fla"}};
    for (const auto& [typed, stored] : names) {
        f.choosers.answers = {(f.dir / typed).string()};
        f.Window().performMenuCommand(app::kMenuChooseOutput);
        EXPECT_EQ(f.program->defaults().GetString("OutputFile"), (f.dir / stored).string()) << typed;
        EXPECT_EQ(convert.outputField().text().toStdString(), stored);
    }
}

// File > Open Movie... with a finished job's log shown, on either job panel: the movie
// chosen is taken, and the settings come back with it, as Done would bring them.
TEST(Window, OpenMovieWithTheLogShownTakesTheMovieAndShowsTheSettings)
{
    GuiFixture f;
    f.Launched();
    const std::string first = MovieIn(f, "first.swf"), second = MovieIn(f, "second.swf");
    for (const int panel : {app::kConvertPanel, app::kExtractPanel}) {
        f.App().requestPanel(panel);
        ASSERT_EQ(f.App().panel()->controllerID(), panel);
        ASSERT_TRUE(f.App().openFile(first));
        auto& window = dynamic_cast<JobPanelWindow&>(*f.Window().shownPanel());
        Click(window.actionButton());
        ASSERT_TRUE(f.WaitFor([&] { return !f.App().panel()->inProgress(); }));
        ASSERT_EQ(window.shownContent(), 1);

        f.Window().validateMenus();
        QAction* open = f.Window().menuItem(app::kMenuOpen);
        ASSERT_TRUE(open->isEnabled()) << "offered with the log shown";
        f.choosers.answers = {second};
        f.choosers.asked.clear();
        open->trigger();
        // The command runs once the menu has closed; the chooser answers at once.
        ASSERT_TRUE(f.WaitFor([&] { return !f.choosers.asked.empty(); }));
        ASSERT_EQ(window.shownContent(), 0) << "panel " << panel << ": the choice was dropped";
        EXPECT_EQ(f.program->defaults().GetString("InputFile"), second);
        EXPECT_EQ(window.inputField().text(), "second.swf");
        EXPECT_TRUE(window.inputButton().isEnabled());
        EXPECT_EQ(window.progress().doubleValue(), 0) << "the bar starts again with the settings";
        f.Window().validateMenus();
        EXPECT_FALSE(f.Window().menuItem(app::kMenuSaveLog)->isEnabled()) << "the old log went";
    }
}

// The window never waits for the job: progress and log lines arrive while it works, the
// bar never moves back, and options cannot be changed under it.
TEST(Window, ProgressAndLogLinesArriveWhileTheJobRuns)
{
    SlowEngine engine;
    GuiFixture f(false, engine.Engine());
    f.Launched();
    f.App().panel()->shrinkAction();
    ASSERT_TRUE(f.App().openFile(MovieIn(f, "shapes.swf")));
    ConvertWindow& convert = f.Shown<ConvertWindow>();
    Click(convert.actionButton());
    std::vector<double> progress;
    int rowsSeen = 0;
    f.RunUntil([&] {
        if (progress.empty() || progress.back() != convert.progress().doubleValue())
            progress.push_back(convert.progress().doubleValue());
        rowsSeen = convert.logView().lineCount();
        return progress.size() > 5 && rowsSeen > 20;
    });
    EXPECT_TRUE(f.App().panel()->inProgress());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    f.Window().validateMenus();
    EXPECT_FALSE(f.Window().menuItem(app::kMenuDefaultOptions)->isEnabled());
    EXPECT_FALSE(f.Window().menuItem(app::kFirstPatchItem)->isEnabled());
    EXPECT_EQ(MenuTitle(f.Window().menuItem(app::kMenuStart)),
              f.program->bundle().LocalizedString("menuConvertCancel"));

    // The button cancels; the job ends at its next line with the cancelled line.
    Click(convert.actionButton());
    f.RunUntil([&] { return !f.App().panel()->inProgress(); });
    EXPECT_EQ(LogRows(convert).back(), f.program->bundle().LocalizedString("txtCancelConvert"));
    EXPECT_TRUE(f.documents.empty());
}

// Closing the window during a job asks first; "No" keeps the window and the job, "Yes"
// stops the job, waits for it and removes what the unfinished conversion wrote.
TEST(Window, ClosingDuringAJobAsksCancelsWaitsAndCleansUp)
{
    SlowEngine engine;
    GuiFixture f(false, engine.Engine());
    f.Launched();
    ASSERT_TRUE(f.App().openFile(MovieIn(f, "shapes.swf")));
    Click(f.Shown<ConvertWindow>().actionButton());
    f.RunUntil([&] { return engine.started.load(); });
    ASSERT_TRUE(fs::exists(f.dir / "shapes_conv.flp"));

    f.alerts.answers = {0};
    EXPECT_FALSE(f.Window().close());
    ASSERT_EQ(f.alerts.requests.size(), 1u);
    EXPECT_EQ(f.alerts.requests[0].title, f.program->bundle().LocalizedString("allertQuitInProccessTitle"));
    EXPECT_TRUE(f.Window().isVisible());
    EXPECT_TRUE(f.App().panel()->inProgress());

    f.alerts.answers = {1};
    EXPECT_TRUE(f.Window().close());
    EXPECT_FALSE(f.Window().isVisible());
    EXPECT_EQ(f.App().panel(), nullptr) << "the panel stored its state and was closed";
    EXPECT_FALSE(fs::exists(f.dir / "shapes_conv.flp")) << "partial output removed";
    EXPECT_FALSE(fs::exists(f.dir / "shapes_conv.fla"));
    EXPECT_EQ(f.App().removedOnQuit().size(), 1u);
    platform::UserDefaults stored(f.dir / "config/Quenby.plist");
    EXPECT_TRUE(stored.Get("MainWindowFrame").has_value());
    EXPECT_EQ(stored.Get("MainWindowID")->NumberValue(), std::optional<double>(app::kConvertPanel));
}

// `quenby log save` saves the log of the last job quenby ran, a window's as a console's:
// after jobs of both panels run with the keys, the one that ended last, as the window's
// Save Log has it.
TEST(Window, QuenbyLogSaveSavesTheWindowsLastJob)
{
    GuiFixture f;
    f.Launched();
    f.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.Window(), 60000));
    const auto nothing = f.LogSave(f.dir / "nothing.log");
    EXPECT_EQ(nothing.status, 1);
    EXPECT_NE(nothing.err.find("no job has run yet"), std::string::npos) << nothing.err;

    const std::string first = MovieIn(f, "first.swf"), second = MovieIn(f, "second.swf");
    // Ctrl+Alt+Return brings the settings back from the last job's log, and starts the next.
    const auto run = [&](const std::string& movie) {
        if (f.App().panel()->currentContentViewID() == 1 && !f.PressPanelKey(Qt::Key_Return))
            return false;
        return f.App().openFile(movie) && f.PressPanelKey(Qt::Key_Return) &&
               f.WaitFor([&] { return !f.App().panel()->inProgress(); });
    };
    const auto text = [&](const fs::path& file) {
        const auto bytes = testing_support::ReadBytes(file);
        return std::string(bytes.begin(), bytes.end());
    };
    // What `quenby log save` saves is what the window's Save Log saves: the header, the
    // job's lines and its closing line.
    const auto expectSaved = [&](const std::string& header, const std::string& closing) {
        const auto r = f.LogSave(f.dir / "saved.log");
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string saved = text(f.dir / "saved.log");
        f.choosers.answers = {(f.dir / "shown.log").string()};
        f.Window().performMenuCommand(app::kMenuSaveLog);
        EXPECT_EQ(saved, text(f.dir / "shown.log"));
        EXPECT_TRUE(saved.starts_with(header)) << saved;
        EXPECT_TRUE(saved.ends_with("\n" + closing + "\n\n")) << saved;
    };
    ASSERT_TRUE(run(first));
    ASSERT_TRUE(run(second));
    ASSERT_TRUE(f.PressPanelKey(Qt::Key_Return));
    ASSERT_TRUE(f.PressPanelKey(Qt::Key_Right));
    ASSERT_EQ(f.App().panel()->controllerID(), app::kExtractPanel);
    ASSERT_TRUE(run(first));
    ASSERT_TRUE(run(second));
    expectSaved("Build version 0.1. Extracting from " + second + " to " + (f.dir / "second").string() +
                    " logs:\nSWF objects extraction started.\n",
                "SWF objects extraction complete.");

    ASSERT_TRUE(f.PressPanelKey(Qt::Key_Return));
    ASSERT_TRUE(f.PressPanelKey(Qt::Key_Left));
    ASSERT_TRUE(run(first));
    expectSaved("Build version 0.1. Converting " + first + " to " + (f.dir / "first_conv.fla").string() +
                    " logs:\nStarting conversion...\n",
                "File conversion finished.");
}

// A job that ends while the quit question is up leaves nothing for it to ask: the question
// goes, and the window quits as it does when no job runs, the job's output kept whole. So
// it is with the question asked again, after a first one was answered No.
TEST(Window, AJobEndingUnderTheQuitQuestionTakesItDownAndTheWindowQuits)
{
    SlowEngine engine;
    GuiFixture f(false, engine.Engine());
    ASSERT_TRUE(ConvertingUnderMessageBoxes(f, engine));
    ASSERT_NO_FATAL_FAILURE(QuitAnsweredNo(f));

    // The job is let go once the question is up again. A question still up well after the
    // window has shown the job's end is answered No, so that the test can tell.
    const auto jobEnded = [&] { return f.App().panel() == nullptr || !f.App().panel()->inProgress(); };
    bool stayedUp = false;
    QuestionWatch question([&](QMessageBox&) { engine.release = true; }, AnsweredNoWhenLeftUp(jobEnded, stayedUp));
    f.Window().menuItem(app::kMenuQuit)->trigger();
    ASSERT_TRUE(f.WaitFor([&] { return !f.Window().isVisible() || stayedUp; }, 120));
    EXPECT_EQ(question.title, "A job is still running.");
    EXPECT_FALSE(stayedUp) << "the question stayed up over the ended job";
    EXPECT_FALSE(f.Window().isVisible());
    EXPECT_EQ(f.App().panel(), nullptr) << "the panel stored its state and was closed";
    EXPECT_TRUE(f.App().removedOnQuit().empty());
    EXPECT_TRUE(fs::exists(f.dir / "shapes_conv.flp"));
    EXPECT_TRUE(fs::exists(f.dir / "shapes_conv.fla"));
}

// The quit question answered with keys while the job runs: Escape says No, and the
// window and the job go on; Yes stops the job, waits for it and removes what the
// unfinished conversion wrote. (Quit's own key is the platform's: none offscreen.)
TEST(Window, TheQuitQuestionAnsweredWithKeysWhileTheJobRuns)
{
    SlowEngine engine;
    GuiFixture f(false, engine.Engine());
    ASSERT_TRUE(ConvertingUnderMessageBoxes(f, engine));
    ASSERT_NO_FATAL_FAILURE(QuitAnsweredNo(f));

    const std::string yes = f.program->bundle().LocalizedString("YesButton");
    QuestionWatch question([&](QMessageBox& box) { PressButton(box, yes); });
    f.Window().menuItem(app::kMenuQuit)->trigger();
    ASSERT_TRUE(f.WaitFor([&] { return !f.Window().isVisible(); }));
    EXPECT_EQ(question.title, "A job is still running.");
    EXPECT_FALSE(fs::exists(f.dir / "shapes_conv.flp")) << "partial output removed";
    EXPECT_FALSE(fs::exists(f.dir / "shapes_conv.fla"));
    EXPECT_EQ(f.App().removedOnQuit().size(), 1u);
}

// Settings that cannot be written when the window closes are said, with the reason; the
// window closes all the same.
TEST(Window, ClosingWhereTheSettingsCannotGoSaysWhy)
{
    GuiFixture f;
    std::ofstream(f.dir / "blocker") << "a file in the settings folder's place";
    f.setup.defaultsFile = f.dir / "blocker/Quenby.plist";
    f.Launched();
    EXPECT_TRUE(f.Window().close());
    EXPECT_FALSE(f.Window().isVisible());
    ASSERT_EQ(f.alerts.requests.size(), 1u);
    EXPECT_EQ(f.alerts.requests[0].title, "The settings could not be saved.");
    EXPECT_EQ(f.alerts.requests[0].message,
              "The folder \"" + (f.dir / "blocker").string() +
                  "\" cannot be made: Not a directory.\nThe options, the kinds to extract, the last movie and the "
                  "place of the window are not kept for the next start.");
    EXPECT_TRUE(std::filesystem::is_regular_file(f.dir / "blocker"));
}

// Tab runs through the fields and their buttons, then the settings, or the log, or
// straight back to the input field while the panel is folded.
TEST(Window, TheKeyboardLoopFollowsWhatIsShown)
{
    GuiFixture f;
    f.Launched();
    f.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.Window(), 60000));
    ConvertWindow& convert = f.Shown<ConvertWindow>();
    const auto afterOutputButton = [&] {
        convert.outputButton().setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget();
    };
    EXPECT_EQ(QApplication::focusWidget(), &convert.inputField()) << "the input field starts the loop";
    EXPECT_EQ(afterOutputButton(), &convert.inputField()) << "folded";

    f.App().panel()->shrinkAction();
    EXPECT_EQ(afterOutputButton(), &convert.categories()) << "settings";
    const std::vector<QWidget*> loop = {&convert.patchesButton(), &convert.outline(), &convert.description(),
                                        &convert.inputField(), &convert.inputButton(), &convert.outputField()};
    for (QWidget* next : loop) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
    }

    // With the log shown the fields and their buttons rest: the log keeps the focus.
    ASSERT_TRUE(f.App().openFile(MovieIn(f, "shapes.swf")));
    f.App().startProcessAction();
    f.RunUntil([&] { return !f.App().panel()->inProgress(); });
    ASSERT_EQ(convert.shownContent(), 1);
    EXPECT_FALSE(convert.outputButton().isEnabled());
    convert.logView().setFocus(Qt::TabFocusReason);
    QTest::keyClick(&convert.logView(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &convert.logView());
}

// Ctrl+Alt with the arrows and Return drives the panel's buttons from wherever the focus
// is: the arrows turn to the panel on that side (the menus show the same keys for the
// same turns) and fold or open the settings, Return is the action button.
TEST(Window, TheKeysDriveTheButtons)
{
    GuiFixture f;
    f.Launched();
    f.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.Window(), 60000));
    ASSERT_TRUE(f.App().openFile(MovieIn(f, "shapes.swf")));
    ASSERT_EQ(QApplication::focusWidget(), &f.Shown<ConvertWindow>().inputField());
    ASSERT_TRUE(f.PressPanelKey(Qt::Key_Up));
    EXPECT_EQ(f.App().panel()->controllerID(), app::kConvertPanel);
    EXPECT_TRUE(f.App().panel()->isShrinked()) << "up does nothing while folded";
    ASSERT_TRUE(f.PressPanelKey(Qt::Key_Down));
    EXPECT_EQ(f.App().panel()->controllerID(), app::kConvertPanel);
    EXPECT_FALSE(f.App().panel()->isShrinked()) << "down opens the folded settings";
    ASSERT_TRUE(f.PressPanelKey(Qt::Key_Up));
    EXPECT_EQ(f.App().panel()->controllerID(), app::kConvertPanel);
    EXPECT_TRUE(f.App().panel()->isShrinked()) << "up folds them";
    ASSERT_TRUE(f.PressPanelKey(Qt::Key_Down));
    // Each panel, each way round: the menus carry the key of the same turn.
    const std::vector<std::pair<Qt::Key, int>> turns = {{Qt::Key_Right, app::kExtractPanel},
                                                        {Qt::Key_Right, app::kAboutPanel},
                                                        {Qt::Key_Right, app::kConvertPanel},
                                                        {Qt::Key_Left, app::kAboutPanel},
                                                        {Qt::Key_Left, app::kExtractPanel},
                                                        {Qt::Key_Left, app::kConvertPanel}};
    for (const auto& [key, panel] : turns) {
        const int from = f.App().panel()->controllerID();
        ASSERT_TRUE(f.PressPanelKey(key));
        EXPECT_EQ(f.App().panel()->controllerID(), panel) << "from " << from;
    }
    ASSERT_TRUE(f.PressPanelKey(Qt::Key_Return));
    EXPECT_TRUE(f.App().panel()->inProgress() || f.Shown<ConvertWindow>().shownContent() == 1)
        << "return starts the job";
    f.RunUntil([&] { return !f.App().panel()->inProgress(); });
}

// The patches menu shows which patches are on; choosing one switches it, and the
// outline shows the options it changed. The patches button pops the same menu up.
TEST(Window, ThePatchesMenuSwitchesPatchesAndTheOutlineFollows)
{
    GuiFixture f;
    f.Launched();
    f.App().panel()->shrinkAction();
    ConvertWindow& convert = f.Shown<ConvertWindow>();
    auto& model = dynamic_cast<app::ConvertController&>(*f.App().panel()).model();
    QMenu* patches = f.Window().patchesMenu();
    ASSERT_EQ(patches->actions().size(), static_cast<int>(model.patchCount()));
    f.Window().validateMenus();
    for (std::size_t i = 0; i < model.patchCount(); ++i)
        EXPECT_EQ(patches->actions()[static_cast<int>(i)]->isChecked(), model.patchIsOn(i)) << i;

    // "No motion tweens": off at first; on, it turns the motion tweens off.
    const QModelIndex motion = convert.outlineModel().indexOfOption("motionEnabled").siblingAtColumn(1);
    ASSERT_FALSE(model.patchIsOn(0));
    ASSERT_TRUE(motion.data().toBool());
    patches->actions()[0]->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.patchIsOn(0));
    EXPECT_FALSE(motion.data().toBool());
    EXPECT_TRUE(convert.outlineModel().index(1, 0).isValid());
    EXPECT_TRUE(patches->actions()[0]->isChecked());
    EXPECT_TRUE(convert.outlineModel().indexOfOption("allowedDeviation").siblingAtColumn(1)
                    .data(OptionsTreeModel::DisabledRole).toBool()) << "its dependants follow";

    Click(convert.patchesButton());
    EXPECT_TRUE(patches->isVisible());
    patches->hide();
}

// With every kind off the job does nothing, and the panel does not show a success: after
// the alert the bar stays empty and the log says that nothing was extracted.
TEST(Window, WithEveryKindOffTheBarStaysEmptyAndTheLogSaysNothingWasExtracted)
{
    GuiFixture f;
    f.Launched();
    f.App().showExtractAction();
    f.App().panel()->shrinkAction();
    ExtractWindow& extract = f.Shown<ExtractWindow>();
    for (std::size_t g = 0; g < app::ExportGroups().size(); ++g)
        extract.groupBox(g).setChecked(false);
    ASSERT_TRUE(f.App().openFile(MovieIn(f, "shapes.swf")));
    f.alerts.answers = {0};
    Click(extract.actionButton());
    ASSERT_TRUE(f.WaitFor([&] { return !f.App().panel()->inProgress(); }));
    ASSERT_EQ(f.alerts.requests.size(), 1u);
    EXPECT_EQ(f.alerts.requests[0].title, f.program->bundle().LocalizedString("allertExportNothingTitle"));
    const auto rows = LogRows(extract);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), f.program->bundle().LocalizedString("txtNothingChosen"));
    EXPECT_EQ(std::count(rows.begin(), rows.end(), f.program->bundle().LocalizedString("txtEndExtract")), 0);
    EXPECT_EQ(extract.progress().doubleValue(), 0);
    EXPECT_FALSE(fs::exists(f.dir / "shapes"));
    // Done goes back to the choices, as after any job.
    EXPECT_EQ(extract.actionButton().attributedTitle().text.toStdString(),
              f.program->bundle().LocalizedString("btnExtractDone"));
}

// A projector without an extension is extracted beside itself, in a folder that is not
// the projector: the one proposed when it is opened, and in place of the projector's own
// path where that was stored as the folder.
TEST(Window, AProjectorWithoutAnExtensionIsExtractedToAFolderOfItsOwn)
{
    GuiFixture f;
    f.Launched();
    f.App().showExtractAction();
    ExtractWindow& extract = f.Shown<ExtractWindow>();
    const fs::path projector = f.dir / "Intro";
    testing_support::WriteBytes(projector, testing_support::MacProjectorOf(testing_support::ReadBytes(Sample())));
    ASSERT_TRUE(f.App().openFile(projector.string()));
    const fs::path folder = f.dir / "Intro_objects";
    EXPECT_EQ(f.program->defaults().GetString("OutputFolder"), folder.string());
    EXPECT_EQ(extract.outputField().text(), "Intro_objects");
    for (const std::string& stored : {folder.string(), projector.string()}) {
        f.program->defaults().Set("OutputFolder", platform::plist::Value(stored));
        fs::remove_all(folder);
        Click(extract.actionButton());
        ASSERT_TRUE(f.WaitFor([&] { return !f.App().panel()->inProgress(); }));
        EXPECT_EQ(LogRows(extract).back(), f.program->bundle().LocalizedString("txtEndExtract")) << stored;
        EXPECT_TRUE(fs::is_directory(folder / "Shapes")) << stored;
        EXPECT_TRUE(fs::is_regular_file(projector));
        Click(extract.actionButton()); // back to the choices
    }
}

// The Extract panel: a box and a format pop-up for each of the eleven kinds; what they
// show is what the job extracts, and is kept for the next time.
TEST(Window, TheExtractPanelExtractsTheChosenKindsInTheChosenFormats)
{
    GuiFixture f;
    f.Launched();
    f.App().showExtractAction();
    f.App().panel()->shrinkAction();
    ExtractWindow& extract = f.Shown<ExtractWindow>();
    const auto& groups = app::ExportGroups();
    // An item's place in its pop-up is the code the settings keep: the items stay where
    // they have always been, in the panel's order of the kinds.
    const std::vector<std::vector<std::string>> items = {
        {"fmtSwf", "fmtFla", "fmtImage"},
        {"fmtSwf", "fmtFla", "fmtSound"},
        {"fmtSwf", "fmtFla", "fmtAviNC", "fmtAviWOS", "fmtFlv"},
        {"fmtSwf", "fmtFla"},
        {"fmtSwf", "fmtFla"},
        {"fmtSwf", "fmtFla"},
        {"fmtSwf", "fmtFla", "fmtTxt", "fmtHtml", "fmtRtf"},
        {"fmtSwf", "fmtFla"},
        {"fmtSwf", "fmtFla"},
        {"fmtSwf", "fmtFla"},
        {"fmtAS", "fmtPi", "fmtHex", "fmtPiHex"},
    };
    ASSERT_EQ(groups.size(), items.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        EXPECT_EQ(extract.groupBox(g).text().toStdString(), f.program->bundle().LocalizedString(groups[g].title));
        EXPECT_TRUE(extract.groupBox(g).isChecked()) << "nothing stored: every kind is on";
        ASSERT_EQ(extract.groupFormats(g).count(), static_cast<int>(items[g].size())) << groups[g].title;
        for (std::size_t i = 0; i < items[g].size(); ++i)
            EXPECT_EQ(extract.groupFormats(g).itemText(static_cast<int>(i)).toStdString(),
                      f.program->bundle().LocalizedString(items[g][i]))
                << groups[g].title;
    }
    // Only the scripts, as p-code listings.
    for (std::size_t g = 0; g + 1 < groups.size(); ++g)
        extract.groupBox(g).setChecked(false);
    const std::size_t scripts = groups.size() - 1;
    extract.groupFormats(scripts).setCurrentIndex(1);
    emit extract.groupFormats(scripts).activated(1);

    ASSERT_TRUE(f.App().openFile(MovieIn(f, "shapes.swf")));
    Click(extract.actionButton());
    f.RunUntil([&] { return !f.App().panel()->inProgress(); });
    EXPECT_EQ(LogRows(extract).back(), f.program->bundle().LocalizedString("txtEndExtract"));
    std::vector<std::string> made;
    for (const auto& entry : fs::directory_iterator(f.dir / "shapes"))
        made.push_back(entry.path().filename().string());
    EXPECT_EQ(made, std::vector<std::string>{"Scripts"});
    const auto stored = f.program->defaults().Get("ExportOptions");
    ASSERT_TRUE(stored && stored->AsDictionary());
    EXPECT_EQ(stored->AsDictionary()->Find("ExportScriptsFormat")->NumberValue(), std::optional<double>(1));
    EXPECT_EQ(stored->AsDictionary()->Find("ExportImages")->NumberValue(), std::optional<double>(0));
}

// A window waits for the user between its jobs, holding what the last one left: each
// job's memory goes back to the system once the job's thread has freed what the job left,
// so that a long session stays at one job's level (scripts/window_session_memory.py; a
// console's run of movies keeps it for the next movie, JobMemoryTest).
TEST(Window, EachJobGivesItsMemoryBackOnceItsThreadHasLetItGo)
{
    GuiFixture f;
    f.Launched();
    f.App().showExtractAction();
    ExtractWindow& extract = f.Shown<ExtractWindow>();
    ASSERT_TRUE(f.App().openFile(MovieIn(f, "shapes.swf")));
    auto& job = dynamic_cast<app::JobController&>(*f.App().panel());
    for (int n = 1; n <= 2; ++n) {
        fs::remove_all(f.dir / "shapes");
        const std::int64_t before = TimesMemoryWentBack();
        Click(extract.actionButton());
        ASSERT_TRUE(f.WaitFor([&] { return !job.inProgress() && job.jobLetGo(); })) << n;
        EXPECT_EQ(LogRows(extract).back(), f.program->bundle().LocalizedString("txtEndExtract")) << n;
        EXPECT_EQ(TimesMemoryWentBack() - before, 1) << n;
        Click(extract.actionButton()); // back to the choices
    }
}

// The Components window from the menu: the store's components with their status, a
// package added (New) and a file the store refuses, named with the reason.
TEST(Window, TheComponentsWindowListsAndAddsPackages)
{
    GuiFixture f;
    f.Launched();
    const fs::path packages = f.dir / "packages";
    const auto made = testing_support::RunCommand(
        {testing_support::SystemPython(), (testing_support::SourceDir() / "testing/swc_packages.py").string(),
         packages.string()});
    ASSERT_EQ(made.status, 0) << made.err;
    bool looked = false;
    QTimer::singleShot(0, [&] {
        auto* window = dynamic_cast<ComponentsWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->table().rowCount(), 0) << "a new store is empty";
        f.choosers.answers = {(packages / "button.swc").string()};
        window->addAction();
        ASSERT_EQ(window->table().rowCount(), 1);
        EXPECT_EQ(window->table().item(0, 0)->text(), "mx.controls.Button");
        EXPECT_EQ(window->table().item(0, 1)->text().toStdString(), f.program->bundle().LocalizedString("statusNew"));
        f.choosers.answers = {(packages / "text.swc").string()};
        window->addAction();
        ASSERT_FALSE(f.alerts.requests.empty());
        EXPECT_EQ(f.alerts.requests.back().title, f.program->bundle().LocalizedString("allertComponentsRefusedTitle"));
        EXPECT_NE(f.alerts.requests.back().message.find((packages / "text.swc").string()), std::string::npos);
        EXPECT_EQ(window->table().rowCount(), 1);
        looked = true;
        window->closeButton().click();
    });
    f.Window().performMenuCommand(app::kMenuComponents);
    EXPECT_TRUE(looked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the Close button ends the window";
}

// The About panel: version and build from the program's information list, and links
// that open their addresses.
TEST(Window, TheAboutPanelShowsTheVersionAndOpensItsLinks)
{
    GuiFixture f;
    f.Launched();
    f.App().showAboutAction();
    AboutWindow& about = f.Shown<AboutWindow>();
    EXPECT_EQ(about.versionLabel().text(), "Version 0.1");
    EXPECT_EQ(about.buildLabel().text(), "Build 0.1");
    EXPECT_FALSE(about.shrinkButton().isVisible()) << "the About panel does not fold away";
    EXPECT_FALSE(about.actionButton().isVisible());
    EXPECT_FALSE(f.App().panel()->isShrinked()) << "the folded Convert panel opens as About";
    for (DSHiperLink* link : {&about.pageLink(), &about.mailLink(), &about.creditsLink()})
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, link->height() / 2));
    ASSERT_EQ(f.urls.size(), 3u);
    EXPECT_EQ(f.urls[0], about.pageLink().text().toStdString());
    EXPECT_EQ(f.urls[1], "mailto:" + about.mailLink().text().toStdString());
    EXPECT_EQ(QUrl(QString::fromStdString(f.urls[2])).toLocalFile().toStdString(),
              (testing_support::SourceDir() / "app/Resources/Credits.txt").string());
}
