#pragma once

#include "app/gui/windows/LogView.h"
#include "app/gui/windows/PanelWindow.h"
#include "app/jobs/JobController.h"
#include "gui/widgets/DSImageProgress.h"

#include <QColor>
#include <QTimer>

class QLineEdit;

namespace gui {

// The string-table keys of a job panel's own texts.
struct JobPanelTexts {
    const char* caption;
    const char* intro;
    const char* input;
    const char* output;
    const char* log;
    const char* inputPlaceholder;
    const char* outputPlaceholder;
    const char* inputTooltip;
    const char* outputTooltip;
    const char* shrinkTooltip;
    // The action button's title and tooltip at rest.
    const char* action;
    const char* actionTooltip;
    // The colour of the action button's title.
    QColor actionTitle;
};

// What the Convert and Extract panels share: the input and output fields with their
// choosers at the top, the progress bar at the bottom, and the log that replaces the
// settings while a job runs and after it.
class JobPanelWindow : public PanelWindow {
public:
    JobPanelWindow(GuiContext& context, const std::string& panel, const JobPanelTexts& texts);

    void attachJob(app::JobController& job);

    // app::PanelView
    void showContentView(int id) override;
    void setActionTitle(const std::string& title, const std::string& tooltip) override;
    void setActionEnabled(bool enabled) override;
    void setProgressValue(double value) override;
    void reloadLog() override;
    void showPaths(const app::PathField& input, const app::PathField& output) override;

    QLineEdit& inputField() { return *m_InputField; }
    QLineEdit& outputField() { return *m_OutputField; }
    DSImageButton& inputButton() { return *m_InputButton; }
    DSImageButton& outputButton() { return *m_OutputButton; }
    DSImageProgress& progress() { return *m_Progress; }
    LogView& logView() { return *m_LogView; }

    // While a job runs, the log looks for its new lines this often: the job may log
    // thousands a second, and tells the window of none of them; the window keeps pace
    // by taking them in batches.
    static constexpr int kLogPaceMs = 50;

protected:
    // The keyboard loop: the two fields and their buttons, then the settings' controls
    // in order, then the log, and back to the input field, which takes the focus.
    // Controls that are not shown (the settings while the log is, both while folded
    // away) are passed over.
    void orderKeyLoop(const std::vector<QWidget*>& settings);

private:
    void showPath(QLineEdit& field, const app::PathField& path);
    void showNewLogLines();

    JobPanelTexts m_Texts;
    app::JobController* m_Job = nullptr;
    QLineEdit* m_InputField;
    QLineEdit* m_OutputField;
    DSImageButton* m_InputButton;
    DSImageButton* m_OutputButton;
    DSImageProgress* m_Progress;
    LogView* m_LogView;
    std::size_t m_LogShown = 0;
    QTimer m_LogPace;
};

} // namespace gui
