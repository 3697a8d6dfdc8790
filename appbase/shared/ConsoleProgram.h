#pragma once

#include "appbase/shared/AppServices.h"
#include "appbase/shared/OptionModel.h"

#include "platform/desktop/Alerts.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/threads/MainThread.h"

#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

// What the programs' console front ends share: their services, option settings given
// on the command line, and Ctrl-C.
namespace app {

// Everything one run of a console program shares: the main thread's queue, the
// resources, the stored settings and alerts on the terminal. Problems with the
// resources or the settings are said on standard error.
struct ConsoleProgram {
    // `name` is the application's ("Quenby"); `formats` the string-table keys whose texts
    // are formats.
    ConsoleProgram(const std::string& name, std::span<const platform::EmbeddedResource> embedded,
                   std::map<std::string, std::string> formats, platform::ConsoleAlerts::Answer answer);

    // A finished document is opened with the desktop when there is one.
    AppServices Services();

    std::string command;   // the program's name on the command line ("quenby")
    platform::MainQueue main;
    platform::Bundle bundle;
    platform::UserDefaults defaults;
    std::unique_ptr<platform::ConsoleAlerts> alerts;
};

// "--help" or "-h".
bool IsHelp(const char* argument);
bool IsVersion(const char* argument);

void PrintWarnings(const std::vector<std::string>& warnings);

// Sets one option from "KEY=VALUE"; false (and why, on standard error, after
// `program`) when it is no known key, no value of its kind or a text the option does
// not take.
bool ApplySetting(OptionModel& model, const std::string& assignment, const char* program);

// An option value as the console shows it: yes/no, numbers, quoted texts, colours as
// #rrggbbaa.
std::string ShownValue(const platform::plist::Value* value);
// The value of an option, and for a choice the translated item it stands for.
std::string ShownOption(const OptionModel& model, const platform::Bundle& bundle, const std::string& key);

// Ctrl-C, SIGTERM and SIGHUP, blocked before any other thread starts so that every
// thread inherits the mask, and then taken by a thread of their own, so that what they
// do is ordinary code: the first one runs `onFirst` with its number, a second one ends
// the program at once with `exitStatus`, removing the files it was still writing and
// saying so under the name `program`.
sigset_t BlockSignals();
void WatchSignals(sigset_t set, std::function<void(int signal)> onFirst, int exitStatus,
                  const char* program = "quenby");

} // namespace app
