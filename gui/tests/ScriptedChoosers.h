#pragma once

#include "gui/windows/Choosers.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

// Choosers answered from a script: each question takes the next answer (nothing:
// cancelled); what was asked is kept.
class ScriptedChoosers : public gui::Choosers {
public:
    // For example, inputFile("/tmp/a.swf") records "input /tmp/a.swf".
    std::optional<std::string> inputFile(const std::string& start) override { return next("input", start); }
    std::optional<std::string> outputFile(const std::string& start) override { return next("output", start); }
    std::optional<std::string> outputFolder(const std::string& start) override { return next("folder", start); }
    // Questions without a start are recorded with a trailing space, such as "log ".
    std::optional<std::string> logFile() override { return next("log", ""); }
    std::optional<std::string> optionsFile(bool forSaving) override { return next(forSaving ? "save" : "load", ""); }
    std::optional<std::string> pngFile(const std::string& start) override { return next("png", start); }
    std::vector<std::string> componentFiles() override
    {
        const auto chosen = next("components", "");
        // One scripted answer stands for the whole selection: a single file or none.
        return chosen ? std::vector<std::string>{*chosen} : std::vector<std::string>{};
    }

    std::deque<std::optional<std::string>> answers;
    // "kind start" for every question.
    std::vector<std::string> asked;

private:
    std::optional<std::string> next(const char* kind, const std::string& start)
    {
        asked.push_back(std::string(kind) + " " + start);
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};
