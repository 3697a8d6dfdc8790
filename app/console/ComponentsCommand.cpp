// quenby components: the Components window on a terminal.
#include "app/console/Commands.h"
#include "app/console/ConsoleApplication.h"

#include "app/application/DefaultsKeys.h"
#include "appbase/components/ComponentsController.h"
#include "appbase/shared/OptionModel.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Printed to standard output for --help, and to standard error with kExitUsage when no verb is
// given or the use is unknown. Its closing paragraph gives the statuses Components returns: 0,
// kExitFailed or kExitUsage.
const char* const kComponentsHelp =
    "usage: quenby components list          the stored components\n"
    "       quenby components add PATH...   store component packages (SWC files), or every\n"
    "                                       package in a folder and below it\n"
    "       quenby components fill          store every package of the Flash authoring\n"
    "                                       tool's component folders\n"
    "       quenby components folders [--mx2004 FOLDER] [--flash8 FOLDER]\n"
    "                                       show (or set) where those folders are: the\n"
    "                                       \"Components\" folder of Flash MX 2004, and the\n"
    "                                       folder holding Flash 8 (its\n"
    "                                       Configuration/Components is used); \"\" unsets\n"
    "\n"
    "Conversions rebuild the components of a movie whose package is in the store. Each\n"
    "package is stored under the component class its catalog.xml names; a package of a\n"
    "class already stored replaces it. The listing marks what was just added as New or\n"
    "Updated. Exit status: 0 done, 1 a package was not taken or there is no store, 2 a\n"
    "usage error.\n";

// The table as the window shows it: the names and their status.
void PrintRows(const app::ComponentsController& components, const std::filesystem::path& store)
{
    // An empty store prints one line naming the store folder, not an empty table.
    if (components.numberOfRows() == 0) {
        std::printf("The component store (%s) holds no components.\n", store.c_str());
        return;
    }
    // Column 0 holds the names and column 1 the status. The widest name sets the padding so the
    // statuses line up: with names of 5 and 12 characters, both print 12 wide, then two spaces.
    std::size_t width = 0;
    for (std::size_t row = 0; row < components.numberOfRows(); ++row)
        width = std::max(width, components.value(row, 0).size());
    for (std::size_t row = 0; row < components.numberOfRows(); ++row)
        std::printf("%-*s  %s\n", static_cast<int>(width), components.value(row, 0).c_str(),
                    components.value(row, 1).c_str());
}

// argc and argv are the arguments after "folders". Every pair is checked before any is written, so
// a refused one stores nothing. It then prints both tools' folders as getFlashFolder now resolves
// them. It returns 0 or kExitUsage; the caller's Quit is what writes the defaults.
int Folders(ConsoleApplication& program, int argc, char** argv)
{
    // Nothing of a refused command is stored: the folders are set once all are taken.
    std::vector<std::pair<const char*, std::string>> chosen;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        // Any argument other than the two options, such as a stray folder name, gives a null key
        // and ends as a usage error.
        const char* key = a == "--mx2004" ? app::keys::kFlashMX2004ComponentsFolder
                          : a == "--flash8" ? app::keys::kFlash8ApplicationFolder
                                            : nullptr;
        // An option given as the last argument has no folder after it. The message depends on
        // whether the option was known.
        if (key == nullptr || i + 1 >= argc) {
            std::fprintf(stderr, "quenby components folders: %s\n%s",
                         key ? (a + " needs a folder").c_str() : ("unknown option " + a).c_str(), kComponentsHelp);
            return kExitUsage;
        }
        // An empty folder stays empty, so the loop below removes its key. Any other folder is made
        // absolute and normalized, so the stored path does not depend on the directory the command
        // ran in.
        std::string folder = argv[++i];
        std::error_code ec;
        if (!folder.empty())
            folder = std::filesystem::absolute(folder, ec).lexically_normal().string();
        // A refusal returns before the storing loop, so the pairs already taken are not stored
        // either.
        if (const auto why = app::OptionModel::unstorableReason(platform::plist::Value(folder))) {
            std::fprintf(stderr, "quenby components folders: %s: %s\n", a.c_str(), why->c_str());
            return kExitUsage;
        }
        chosen.emplace_back(key, folder);
    }
    // Pairs are applied in order, so when one option is given twice the later folder wins.
    for (const auto& [key, folder] : chosen) {
        if (folder.empty())
            program.Defaults().Remove(key);
        else
            program.Defaults().Set(key, platform::plist::Value(folder));
    }
    // These are the codes getFlashFolder takes, and the names shown beside them.
    const struct {
        int code;
        const char* name;
    } tools[] = {{7, "Flash MX 2004"}, {8, "Flash 8"}};
    for (const auto& tool : tools) {
        const auto folder = program.App().getFlashFolder(tool.code);
        std::error_code ec;
        // A folder that is set but is not a directory is still printed, marked. The error_code
        // keeps is_directory from throwing.
        std::printf("%-14s %s%s\n", tool.name, folder ? folder->c_str() : "(not set)",
                    !folder ? "" : std::filesystem::is_directory(*folder, ec) ? "" : "  (no such folder)");
    }
    return 0;
}

} // namespace

// The verb and its argument count are checked before a ConsoleApplication is made, so a usage
// error launches nothing and stores nothing.
int Components(int argc, char** argv)
{
    if (argc < 1 || IsHelp(argv[0])) {
        std::fputs(kComponentsHelp, argc < 1 ? stderr : stdout);
        return argc < 1 ? kExitUsage : 0;
    }
    const std::string verb = argv[0];
    // "folders" accepts any arguments and lets Folders check them; list and fill take none; add
    // needs at least one path.
    const bool known = (verb == "list" && argc == 1) || (verb == "add" && argc >= 2) ||
                       (verb == "fill" && argc == 1) || verb == "folders";
    if (!known) {
        std::fprintf(stderr, "quenby components: unknown use\n%s", kComponentsHelp);
        return kExitUsage;
    }
    ConsoleApplication program(platform::ConsoleAlerts::Answer::Ask);
    if (!LaunchOrSayWhy(program))
        return kExitFailed;
    int status = 0;
    // A usage error from Folders still quits through QuitWith. Success needs Quit to write the
    // folders, and if it cannot, the status becomes kExitFailed.
    if (verb == "folders") {
        status = Folders(program, argc - 1, argv + 1);
        if (status != 0)
            return program.QuitWith(status);
        // Storing them is what the command is for.
        std::string why;
        if (!program.Quit(&why)) {
            std::fprintf(stderr, "quenby components folders: the folders were not stored: %s\n", why.c_str());
            return kExitFailed;
        }
        return 0;
    } else if (!program.App().componentStore()) {
        std::fprintf(stderr, "quenby components: there is no component store (see the warning above)\n");
        status = kExitFailed;
    } else {
        const std::filesystem::path store = *program.App().componentStore();
        // The lambda becomes what the Components window does. componentsAction below asks the view
        // to run that window, and ConsoleApplication::runComponentsWindow calls the lambda with
        // the window's controller. The lambda captures status, verb and argv by reference, so it
        // runs while this function is still active.
        program.SetComponentsCommand([&](app::ComponentsController& components) {
            if (verb == "add") {
                std::vector<std::pair<std::string, std::string>> refused;
                // Every path after "add" is offered. Each refusal is printed with its reason, and
                // any refusal makes the status kExitFailed, even when other packages were added.
                const auto added = components.addPaths(std::vector<std::string>(argv + 1, argv + argc), &refused);
                for (const auto& [path, why] : refused)
                    std::fprintf(stderr, "quenby components: %s was not added: %s\n", path.c_str(), why.c_str());
                if (added.empty())
                    std::printf("Nothing was added.\n");
                status = refused.empty() ? 0 : kExitFailed;
            } else if (verb == "fill") {
                std::error_code ec;
                // updateAction runs only when at least one of the two tool folders exists as a
                // directory. Otherwise the user is pointed to the folders verb.
                bool any = false;
                for (const int code : {7, 8}) {
                    const auto folder = program.App().getFlashFolder(code);
                    any = any || (folder && std::filesystem::is_directory(*folder, ec));
                }
                if (!any)
                    std::printf("No component folder of the Flash authoring tool was found (see 'quenby "
                                "components folders').\n");
                else if (components.updateAction().empty())
                    std::printf("No component package was found in the authoring tool's folders.\n");
            }
            // Every verb, list included, ends by printing the table as it now stands.
            PrintRows(components, store);
        });
        program.App().componentsAction();
    }
    return program.QuitWith(status);
}
