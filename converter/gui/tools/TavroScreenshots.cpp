// Takes pictures of the converter's window and its sheets, for a person to look at:
//   tavro_screenshots FOLDER [MOVIE [PACKAGES]]
// The program runs with settings and data of its own in a temporary folder, opens MOVIE
// (samples/shapes.swf of the source tree by default), converts it into that folder, and
// writes one PNG per state into FOLDER: idle, running, finished, a header row clicked,
// folded (with Ctrl+E from the Movie field), a category with colour cells, the
// preferences, About and Components sheets (the packages of the PACKAGES folder added). Run it on a display (scripts/screenshots.sh tavro starts a
// virtual one); what is grabbed is what the screen shows.
#include "converter/gui/controls/OptionsTableModel.h"
#include "converter/gui/launch/TavroGui.h"
#include "converter/gui/sheets/AboutWindow.h"
#include "converter/gui/sheets/ComponentsSheet.h"
#include "converter/gui/sheets/PreferencesController.h"
#include "gui/outline/DSOutlineView.h"

#include "flaer/convert/Convert.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every question answered with its second button (no first-run filling); the choosers
// answer nothing, except the component packages.
class Answers : public platform::AlertPresenter, public gui::Choosers {
public:
    int Run(const platform::AlertRequest& request) override
    {
        std::fprintf(stderr, "alert: %s %s\n", request.title.c_str(), request.message.c_str());
        return request.buttons.size() > 1 ? 1 : 0;
    }
    std::optional<std::string> inputFile(const std::string&) override { return std::nullopt; }
    std::optional<std::string> outputFile(const std::string&) override { return std::nullopt; }
    std::optional<std::string> outputFolder(const std::string&) override { return std::nullopt; }
    std::optional<std::string> logFile() override { return std::nullopt; }
    std::optional<std::string> optionsFile(bool) override { return std::nullopt; }
    std::optional<std::string> pngFile(const std::string&) override { return std::nullopt; }
    std::vector<std::string> componentFiles() override { return packages; }

    std::vector<std::string> packages;
};

void Settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The part of the screen around the window and whatever sheet is over it.
void Take(QWidget& window, const fs::path& folder, const std::string& name, int settleMs = 200)
{
    Settle(settleMs);
    QRect frame = window.frameGeometry();
    if (const QWidget* modal = QApplication::activeModalWidget())
        frame |= modal->frameGeometry();
    frame.adjust(-8, -8, 8, 8);
    QScreen* screen = window.screen();
    QPixmap picture =
        screen ? screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()) : QPixmap();
    if (picture.isNull() || QGuiApplication::platformName() == "offscreen")
        picture = window.grab();
    const fs::path file = folder / (name + ".png");
    if (!picture.save(QString::fromStdString(file.string()), "PNG"))
        std::fprintf(stderr, "tavro_screenshots: cannot write %s\n", file.c_str());
    else
        std::printf("%s\n", file.c_str());
}

// Runs `show` (which opens a modal sheet), takes the picture once it is up and closes it.
template <class Show, class Close>
void TakeSheet(QWidget& window, const fs::path& folder, const std::string& name, Show show, Close close)
{
    QTimer::singleShot(0, [&] {
        Take(window, folder, name, 400);
        close();
    });
    show();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: tavro_screenshots FOLDER [MOVIE [PACKAGES]]\n");
        return 2;
    }
    const fs::path folder = fs::absolute(argv[1]);
    fs::create_directories(folder);
    const fs::path movie = argc > 2 ? fs::absolute(argv[2]) : fs::path(QUENBY_SOURCE_DIR) / "samples/shapes.swf";
    char scratch[] = "/tmp/tavro_screenshots.XXXXXX";
    if (mkdtemp(scratch) == nullptr)
        return 1;
    const fs::path work = scratch;
    setenv("HOME", (work / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
    fs::create_directories(work / "home");

    QApplication application(argc, argv);
    Answers answers;
    if (argc > 3)
        for (const char* name : {"button.swc", "Label.SWC", "text.swc"})
            answers.packages.push_back((fs::path(argv[3]) / name).string());
    tavro::TavroSetup setup;
    setup.resources = fs::path(QUENBY_SOURCE_DIR) / "converter/Resources";
    setup.alerts = &answers;
    setup.choosers = &answers;
    // Slowed down, so that the running window can be seen.
    setup.convert = [](auto... args) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return ConvertSwfToFla(args...);
    };
    setup.openDocument = [](const std::string&) { return true; };
    setup.openUrl = [](const QString&) { return true; };
    tavro::TavroGui program(setup);
    tavro::TavroWindow& window = program.window();
    program.launch();
    window.move(60, 40);

    Take(window, folder, "tavro-01-empty");
    program.delegate().openFile(movie.string());
    program.delegate().chooseOutput((work / "shapes_conv.fla").string());
    Take(window, folder, "tavro-02-idle");
    program.delegate().startAction();
    Take(window, folder, "tavro-03-running", 700);
    program.main().RunUntil([&] { return !program.delegate().runActive(); });
    program.main().RunUntil([&] { return program.delegate().isControlsEnabled(); });
    Take(window, folder, "tavro-04-finished");
    // A header row clicked: the option chosen before stays chosen, with its description.
    gui::DSOutlineView& table = window.optionsTable();
    table.setCurrentIndex(window.optionsModel().index(1, 0));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(window.optionsModel().index(0, 0)).center());
    Take(window, folder, "tavro-05-header-row-clicked");
    program.delegate().categoryAction(1);
    Take(window, folder, "tavro-05-category-colours");
    // Folded with Ctrl+E from the Movie field, which has the focus at the start.
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        std::fprintf(stderr, "tavro_screenshots: the window did not become active\n");
    window.swfField().setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&window.swfField(), Qt::Key_E, Qt::ControlModifier);
    Take(window, folder, "tavro-06-folded", 400);
    program.delegate().expertViewAction();

    TakeSheet(window, folder, "tavro-07-preferences", [&] { window.showPrefsAction(); },
              [&] {
                  if (auto* prefs = window.preferences())
                      prefs->reject();
              });
    TakeSheet(window, folder, "tavro-08-about", [&] { window.showAboutAction(); },
              [&] {
                  if (auto* about = window.about())
                      about->reject();
              });
    TakeSheet(window, folder, "tavro-09-components",
              [&] {
                  QTimer::singleShot(100, [&] {
                      if (auto* sheet = window.components())
                          sheet->window().addAction();
                  });
                  window.componentsAction(false);
              },
              [&] {
                  if (auto* sheet = window.components())
                      sheet->window().reject();
              });
    window.close();
    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}
