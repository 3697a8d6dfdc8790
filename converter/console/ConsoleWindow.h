#pragma once

#include "appbase/shared/ConsoleLog.h"
#include "converter/controllers/MainWindowDelegate.h"

#include <string>

// The main window on a terminal: the two fields are plain texts, the log and progress
// go to the console log; the rest of the window has nothing to show here.
class ConsoleWindow : public converter::MainWindowView {
public:
    ConsoleWindow()
    {
        m_Console.Attach(&m_Log.logArray());
        m_Console.Restart();
    }

    std::string swfName() const override { return m_SwfName; }
    std::string flaName() const override { return m_FlaName; }
    void setSwfName(const std::string& path) override { m_SwfName = path; }
    void setFlaName(const std::string& path) override { m_FlaName = path; }

    converter::LogTableDataSource& dataSource() override { return m_Log; }
    void reloadData() override;
    void reloadDataThrough(std::size_t rows) override { m_Console.reloadLog(rows); }
    void scrollRowToVisible(std::size_t) override {}
    void setNumberValue(double value) override;
    void terminate() override { m_Terminated = true; }

    bool terminated() const { return m_Terminated; }
    app::ConsoleLog& console() { return m_Console; }

private:
    std::string m_SwfName;
    std::string m_FlaName;
    converter::LogTableDataSource m_Log;
    app::ConsoleLog m_Console;
    bool m_Terminated = false;
};
