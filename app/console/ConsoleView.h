#pragma once

#include "app/jobs/JobController.h"
#include "appbase/shared/ConsoleLog.h"

#include <string>

// A job panel on a terminal: its log and progress printed by the console log while the
// log is shown.
class ConsoleView : public app::PanelView, public app::ConsoleLog {
public:
    void setProgressValue(double value) override { ConsoleLog::setProgressValue(value); }
    void reloadLog() override { ConsoleLog::reloadLog(); }
    void reloadLogThrough(std::size_t lines) override { ConsoleLog::reloadLog(lines); }
    void terminate() override { m_Terminated = true; }
    void showContentView(int id) override;

    bool terminated() const { return m_Terminated; }

private:
    bool m_Terminated = false;
};
