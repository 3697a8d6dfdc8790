#pragma once

#include "app/jobs/JobController.h"
#include "app/options/ConvertOptionModel.h"
#include "appbase/shared/ConvertStep.h"

#include <functional>
#include <optional>

class CSWF;

namespace app {

// The Convert panel without its window: the option model and the job that converts
// the stored input ("InputFile") into the stored output FLA ("OutputFile").
class ConvertController : public JobController {
public:
    ConvertController(const AppServices& services, PanelView& view, ConvertEngine engine);

    // Loads the options and shows the settings; stores the options.
    void initOptions() override;
    void saveOptions() override;

    // The items of the outline's menu (tags 0 collapse all, 1 expand all, 2 default,
    // 3 save and 4 load options) and of the patches menu (2601 + the patch's index,
    // checked while the patch is on): the option commands only while no job runs.
    MenuItemState validateMenuItem(int tag) const;
    // An item of the patches menu: switches its patch.
    void corruptedItemAction(int tag);

    ConvertOptionModel& model() { return m_Model; }
    const ConvertOptionModel& model() const { return m_Model; }

    // The paths of the running or last job, as copied when it started.
    const std::string& jobInput() const { return m_Input; }
    const std::string& jobOutput() const { return m_Output; }

protected:
    bool prepareJob() override;
    void runSteps(CMessageInterface& messages, platform::WorkerThread& worker) override;
    std::string alertMessageFor(const std::string& name) const override;
    bool endsApplication(const std::string& name) const override { return name == "InternalError"; }
    void jobFinished(bool succeeded) override;
    const char* outputKey() const override { return "OutputFile"; }
    std::vector<std::filesystem::path> outputLocations() const override;

private:
    ConvertOptionModel m_Model;
    ConvertEngine m_Engine;
    std::string m_Input;
    std::string m_Output;
    std::optional<platform::plist::Dictionary> m_JobOptions;
};

} // namespace app
