#pragma once

#include "vexa/extractor/extract_all.h"
#include "platform/foundation/PropertyList.h"
#include "app/jobs/JobController.h"

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CSWFStream;

namespace app {

// One of the eleven kinds of objects the Extract panel offers: its check box and its
// keys in the stored "ExportOptions". Its format pop-up offers the rows of the kind's
// table (vexa/extractor/formats.h), in order: the chosen item's index is the code.
struct ExportGroup {
    vexa::tree::resource_kind kind;
    const char* title;
    const char* stateKey;
    const char* formatKey;

    std::span<const vexa::extractor::format_row> formats() const
    {
        return vexa::extractor::formats_of(kind).rows;
    }
};

// In the panel's order: images, sounds, video, shapes, morphs, fonts, texts, buttons,
// sprites, frames, scripts.
const std::array<ExportGroup, vexa::tree::resource_kind_count>& ExportGroups();

// The extraction engine's entry.
using ExtractEngine = std::function<bool(CSWFStream* stream, const vexa::extractor::format_codes& formats,
                                         CInterface* iface, const std::string& folder)>;

// The program's extraction: the conversion makes its documents.
bool ExtractWithDocuments(CSWFStream* stream, const vexa::extractor::format_codes& formats, CInterface* iface,
                          const std::string& folder);

// The Extract panel without its window: the eleven choices and the job that writes the
// chosen kinds of objects of the stored input ("InputFile") into the stored output
// folder ("OutputFolder").
class ExtractController : public JobController {
public:
    ExtractController(const AppServices& services, PanelView& view,
                      ExtractEngine engine = ExtractWithDocuments);

    // The choice of one group, by its place in ExportGroups().
    struct Choice {
        bool on = true;
        int format = 0;
    };
    // Loads the stored choices (without any, every group is on with its first format)
    // and shows them.
    void initOptions() override;
    // Stores the choices as "ExportOptions" (22 numbers) and writes the defaults.
    void saveOptions() override;
    const Choice& choice(std::size_t group) const { return m_Choices.at(group); }
    void setChoice(std::size_t group, Choice choice) { m_Choices.at(group) = choice; }

    // The format code of every group (indexed by resource kind) from a stored options
    // dictionary: -1 for a group switched off, its format entry for one switched on,
    // 0 where a key is missing. False when there is no dictionary or every group is
    // off.
    static bool configureFormats(const platform::plist::Dictionary* options, vexa::extractor::format_codes& codes);

    // The paths of the running or last job, as copied when it started.
    const std::string& jobInput() const { return m_Input; }
    const std::string& jobOutput() const { return m_Output; }

protected:
    bool prepareJob() override;
    void runSteps(CMessageInterface& messages, platform::WorkerThread& worker) override;
    std::string alertMessageFor(const std::string& name) const override;
    void jobFinished(bool succeeded) override;
    const char* outputKey() const override { return "OutputFolder"; }
    std::vector<std::filesystem::path> outputLocations() const override { return {m_Output}; }
    bool keepsFinishedFiles() const override { return true; }

private:
    ExtractEngine m_Engine;
    std::array<Choice, vexa::tree::resource_kind_count> m_Choices;
    std::string m_Input;
    std::string m_Output;
    std::optional<platform::plist::Dictionary> m_JobOptions;
};

} // namespace app
