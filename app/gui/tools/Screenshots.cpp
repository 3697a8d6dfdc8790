// Takes pictures of the window in each of its states, for a person to look at:
//   quenby_screenshots FOLDER [MOVIE]
// The program runs with settings and data of its own in a temporary folder, opens MOVIE
// (samples/shapes.swf of the source tree by default), converts and extracts it into that
// folder, and writes one PNG per state into FOLDER: each panel at rest, running,
// stopping after a cancel, and done; the Window menu with the panel keys; a projector
// without an extension opened from the log; an extraction with every kind off; the
// movie dialog. Run it on a display (scripts/screenshots.sh starts
// a virtual one); what is grabbed is what the screen shows.
#include "app/gui/program/GuiProgram.h"
#include "app/gui/windows/ConvertWindow.h"
#include "app/gui/windows/ExtractWindow.h"

#include "LowCoreBase/base/Interface.h"
#include "flaer/convert/Convert.h"
#include "vexa/extractor/extract_all.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every question answered with its first button; the choosers answer from a list.
class Answers : public platform::AlertPresenter, public gui::Choosers {
public:
    int Run(const platform::AlertRequest& request) override
    {
        std::fprintf(stderr, "alert: %s %s\n", request.title.c_str(), request.message.c_str());
        return 0;
    }
    std::optional<std::string> inputFile(const std::string&) override { return next(); }
    std::optional<std::string> outputFile(const std::string&) override { return next(); }
    std::optional<std::string> outputFolder(const std::string&) override { return next(); }
    std::optional<std::string> logFile() override { return next(); }
    std::optional<std::string> optionsFile(bool) override { return next(); }
    std::optional<std::string> pngFile(const std::string&) override { return next(); }
    std::vector<std::string> componentFiles() override { return {}; }

    std::deque<std::string> paths;

private:
    std::optional<std::string> next()
    {
        if (paths.empty())
            return std::nullopt;
        std::string path = paths.front();
        paths.pop_front();
        return path;
    }
};

// Before the engines' own work, a job reports progress for a second, logging a line
// now and then, so that a running job and one stopping after a cancel stay on the
// screen long enough to be pictured. A cancel is seen at the next line, as with the
// engines themselves.
void Pace(CInterface* iface)
{
    for (int i = 0; i < 40; ++i) {
        iface->SetPercentDone(static_cast<char>(i));
        if (i % 10 == 0)
            iface->SendMessage("Reading the movie...");
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

class Camera {
public:
    Camera(gui::GuiProgram& program, fs::path folder) : m_Program(program), m_Folder(std::move(folder)) {}

    // Lets the window settle, then takes the part of the screen around it, so that a
    // menu that has popped up is in the picture too.
    void take(const std::string& name, int settleMs = 150)
    {
        settle(settleMs);
        QWidget& window = m_Program.window();
        QRect frame = window.frameGeometry();
        if (const QWidget* popup = QApplication::activePopupWidget())
            frame |= popup->frameGeometry();
        if (const QWidget* modal = QApplication::activeModalWidget())
            frame |= modal->frameGeometry();
        frame.adjust(-8, -8, 8, 8);
        QScreen* screen = window.screen();
        QPixmap picture = screen ? screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                                 : QPixmap();
        // Without a real screen (the offscreen platform) the widgets draw themselves.
        if (picture.isNull() || QGuiApplication::platformName() == "offscreen")
            picture = window.grab();
        const fs::path file = m_Folder / (name + ".png");
        if (!picture.save(QString::fromStdString(file.string()), "PNG"))
            std::fprintf(stderr, "quenby_screenshots: cannot write %s\n", file.c_str());
        else
            std::printf("%s\n", file.c_str());
    }

    void settle(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    void waitFor(const std::function<bool()>& done)
    {
        m_Program.main().RunUntil(done);
    }

private:
    gui::GuiProgram& m_Program;
    fs::path m_Folder;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: quenby_screenshots FOLDER [MOVIE]\n");
        return 2;
    }
    const fs::path folder = fs::absolute(argv[1]);
    fs::create_directories(folder);
    const fs::path source = QUENBY_SOURCE_DIR;
    const fs::path movie = argc > 2 ? fs::absolute(argv[2]) : source / "samples" / "shapes.swf";
    // Settings, data and outputs of this run stay in a folder of its own.
    const fs::path work = fs::temp_directory_path() / ("quenby-screens-" + std::to_string(getpid()));
    fs::create_directories(work / "out");
    setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
    setenv("XDG_STATE_HOME", (work / "state").c_str(), 1);
    fs::copy_file(movie, work / "out" / movie.filename(), fs::copy_options::overwrite_existing);

    QApplication application(argc, argv);
    Answers answers;
    gui::GuiSetup setup;
    setup.resources = source / "app" / "Resources";
    setup.defaultsFile = work / "config" / "Quenby.plist";
    setup.alerts = &answers;
    setup.choosers = &answers;
    setup.openDocument = [](const std::string&) { return true; };
    setup.openUrl = [](const QString&) { return true; };
    setup.convert = [](CSWF* swf, const char* dir, const char* name, const Tavro::Tuning& tuning, CInterface* iface) {
        Pace(iface);
        return ConvertSwfToFla(swf, dir, name, tuning, iface);
    };
    setup.extract = [](CSWFStream* stream, const vexa::extractor::format_codes& formats, CInterface* iface,
                       const std::string& output) {
        Pace(iface);
        return app::ExtractWithDocuments(stream, formats, iface, output);
    };
    int status = 0;
    {
        gui::GuiProgram program(setup);
        Camera camera(program, folder);
        program.launch();
        app::QuenbyController& app = program.application();
        camera.take("convert-shrunk-empty");

        app.openFile((work / "out" / movie.filename()).string());
        app.panel()->shrinkAction();
        camera.waitFor([&] { return !app.flipLock().isLocked(); });
        auto* convert = dynamic_cast<gui::ConvertWindow*>(program.window().shownPanel());
        // An option chosen, so that its description shows.
        convert->outline().setCurrentIndex(convert->outlineModel().indexOfOption("motionEnabled"));
        camera.take("convert-settings");

        // A long name: it gives way in the middle.
        const std::string longName = (work / "out" / "a movie with a very long name that does not fit.swf").string();
        fs::copy_file(movie, longName, fs::copy_options::overwrite_existing);
        app.openFile(longName);
        camera.take("convert-long-name");
        app.openFile((work / "out" / movie.filename()).string());

        convert->patchesButton().click();
        camera.take("convert-patches-menu");
        program.window().patchesMenu()->hide();

        // The Window menu shows the panel's keys beside its commands.
        for (QAction* menu : program.window().menuBar()->actions())
            if (menu->menu() && menu->menu()->actions().contains(program.window().menuItem(app::kMenuShowExtract))) {
                program.window().menuBar()->setActiveAction(menu);
                camera.take("convert-window-menu-keys");
                menu->menu()->hide();
            }

        // Running, stopping at once after the cancel, cancelled; then run to its end.
        const auto runningStoppingDone = [&](const std::string& panel) {
            app.startProcessAction();
            camera.waitFor([&] { return dynamic_cast<app::JobController&>(*app.panel()).progress() >= 15; });
            camera.take(panel + "-running", 0);
            app.startProcessAction();
            camera.take(panel + "-stopping", 0);
            camera.waitFor([&] { return !app.panel()->inProgress(); });
            camera.take(panel + "-cancelled");
            app.startProcessAction(); // back to the settings
            app.startProcessAction();
            camera.waitFor([&] { return !app.panel()->inProgress(); });
        };
        runningStoppingDone("convert");
        camera.take("convert-log");
        app.startProcessAction(); // back to the settings

        // The turn to the Extract panel, caught on its way.
        QTimer::singleShot(150, [&] { camera.take("flip-early-in-the-turn", 0); });
        QTimer::singleShot(480, [&] { camera.take("flip-late-in-the-turn", 0); });
        app.requestPanel(app::kExtractPanel);
        camera.take("extract-settings");

        runningStoppingDone("extract");
        camera.take("extract-log");

        // Open Movie... with the log shown: a projector without an extension is taken, the
        // settings come back, and its folder is one of its own.
        const fs::path projector = work / "out" / "Intro";
        {
            std::ifstream in(movie, std::ios::binary);
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
            std::ofstream out(projector, std::ios::binary);
            out << std::string(4096, '\x90');
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            const auto length = static_cast<std::uint32_t>(bytes.size());
            const char trailer[8] = {static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                                     static_cast<char>(length >> 8), static_cast<char>(length),
                                     '\xFA', '\x12', '\x34', '\x56'};
            out.write(trailer, sizeof trailer);
        }
        answers.paths.push_back(projector.string());
        program.window().performMenuCommand(app::kMenuOpen);
        camera.take("extract-open-from-the-log");

        // Every kind off: after the alert the bar stays empty and the log says so.
        auto* extract = dynamic_cast<gui::ExtractWindow*>(program.window().shownPanel());
        std::vector<bool> chosen;
        for (std::size_t g = 0; g < app::ExportGroups().size(); ++g) {
            chosen.push_back(extract->groupBox(g).isChecked());
            extract->groupBox(g).setChecked(false);
        }
        app.startProcessAction();
        camera.waitFor([&] { return !app.panel()->inProgress(); });
        camera.take("extract-nothing-chosen");
        app.startProcessAction();
        for (std::size_t g = 0; g < chosen.size(); ++g)
            extract->groupBox(g).setChecked(chosen[g]);

        app.requestPanel(app::kAboutPanel);
        camera.waitFor([&] { return !app.flipLock().isLocked(); });
        camera.take("about");

        app.requestPanel(app::kConvertPanel);
        app.panel()->shrinkAction();
        camera.waitFor([&] { return !app.flipLock().isLocked(); });
        camera.take("convert-shrunk");

        // The movie dialog offers movies whatever the case of their extension, and the
        // projector without one; not the notes beside them.
        fs::copy_file(movie, work / "out" / "Upper.Swf", fs::copy_options::overwrite_existing);
        std::ofstream(work / "out" / "notes.txt") << "not a movie";
        gui::DialogChoosers dialogs(program.bundle());
        dialogs.setParentWindow(&program.window());
        QTimer::singleShot(600, [&] {
            camera.take("open-movie-dialog", 0);
            if (QWidget* dialog = QApplication::activeModalWidget())
                QMetaObject::invokeMethod(dialog, "reject");
        });
        dialogs.inputFile((work / "out" / "Intro").string());
        status = program.window().close() ? 0 : 1;
    }
    fs::remove_all(work);
    return status;
}
