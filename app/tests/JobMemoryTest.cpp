#include "app/jobs/ConvertController.h"
#include "app/jobs/ExtractController.h"
#include "appbase/shared/ConsoleProgram.h"

#include "LowCoreBase/base/SystemMemory.h"
#include "flaer/convert/Convert.h"

#include "app/tests/AppTestSupport.h"
#include "testing/helpers/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

using namespace app;
using platform::plist::Value;

namespace {

const char* const kMovies[] = {"swf-tags/DefineShape3.swf", "swf-tags/DefineSprite.swf", "swf-tags/DefineText2-MX.swf"};

// Runs each movie in turn through the panel as the console's run of movies does, the
// last of a conversion left to the process's end; answers how many times the memory went
// back to the system meanwhile.
std::int64_t MemoryGivenBackOverARun(const AppServices& services, platform::MainQueue& main, bool convert,
                                     const std::filesystem::path& out)
{
    RecordingView view;
    std::unique_ptr<JobController> controller;
    if (convert) {
        auto panel = std::make_unique<ConvertController>(services, view, ConvertSwfToFla);
        panel->model().initOptions();
        controller = std::move(panel);
    } else {
        auto panel = std::make_unique<ExtractController>(services, view, ExtractWithDocuments);
        panel->initOptions();
        controller = std::move(panel);
    }
    std::filesystem::create_directories(out);
    const std::int64_t before = TimesMemoryWentBack();
    for (const char* movie : kMovies) {
        const std::filesystem::path output = out / std::filesystem::path(movie).stem();
        services.defaults.Set("InputFile", Value(testing_support::CorpusPath(movie).string()));
        services.defaults.Set(convert ? "OutputFile" : "OutputFolder",
                              Value(convert ? output.string() + ".fla" : output.string()));
        controller->setLastOfTheRun(convert && movie == std::end(kMovies)[-1]);
        controller->mainAction();
        main.RunUntil([&] { return !controller->jobActive(); });
        controller->waitForTheEndedJob();
        EXPECT_EQ(controller->errorCode(), JobController::kSound) << movie;
        controller->mainAction();
    }
    return TimesMemoryWentBack() - before;
}

} // namespace

// A console's run of movies keeps what each job freed for the next, which takes it up
// again at once: memory given back between them would be faulted in anew at every movie.
// A program that waits between its jobs gives it back after each (a window, WindowTest).
TEST(JobMemory, AConsolesRunOfMoviesNeverGivesMemoryBackBetweenItsJobs)
{
    testing_support::TempDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", (dir / "config").string()};
    ScopedEnv data{"XDG_DATA_HOME", (dir / "data").string()};
    ScopedEnv resources{"QUENBY_RESOURCES", (testing_support::SourceDir() / "app/Resources").string()};
    ConsoleProgram program("Quenby", {}, NamedFormats(), platform::ConsoleAlerts::Answer::No);
    const AppServices console = program.Services();
    AppServices window = program.Services();
    window.givesMemoryBackAfterEachJob = true;
    for (const bool convert : {true, false}) {
        SCOPED_TRACE(convert ? "quenby convert" : "quenby extract");
        EXPECT_EQ(MemoryGivenBackOverARun(console, program.main, convert, dir / "console"), 0);
        // The same run where each job gives its memory back: what the count would show.
        EXPECT_EQ(MemoryGivenBackOverARun(window, program.main, convert, dir / "window"),
                  convert ? std::size(kMovies) - 1 : std::size(kMovies));
    }
}
