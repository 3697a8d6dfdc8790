#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class AlertPresenter;
class Bundle;
} // namespace platform

namespace tavro {

// The preferences sheet: whether a finished document is opened, whether each run's log
// is appended to the log file, and where that file is (chosen, or emptied). OK ends it
// with 1, Cancel with 0; the owner reads the values back.
class PreferencesController : public QDialog {
public:
    // `chooseLogFile` is the save panel for the log file (the path proposed in, the
    // chosen one or nothing out).
    PreferencesController(const platform::Bundle& bundle, platform::AlertPresenter& alerts,
                          std::function<std::optional<std::string>(const std::string&)> chooseLogFile,
                          QWidget* parent = nullptr);

    bool createLog() const;
    void setCreateLog(bool on);
    bool openFLA() const;
    void setOpenFLA(bool on);
    std::string logFile() const;
    void setLogFile(const std::string& path);

    // The path, its label and its chooser can be used exactly while the log is kept.
    void updateStateAction();
    void selectFileAction();
    // Replaces the log file by an empty one; nothing when there is none.
    void clearLogAction();

    QCheckBox& createLogBox() { return *m_CreateLog; }
    QCheckBox& openFLABox() { return *m_OpenFLA; }
    QLineEdit& logFileField() { return *m_LogFile; }
    QPushButton& selectFileButton() { return *m_SelectFile; }
    QPushButton& clearLogButton() { return *m_ClearLog; }

private:
    const platform::Bundle& m_Bundle;
    platform::AlertPresenter& m_Alerts;
    std::function<std::optional<std::string>(const std::string&)> m_ChooseLogFile;
    QCheckBox* m_CreateLog;
    QCheckBox* m_OpenFLA;
    QLabel* m_LogFileLabel;
    QLineEdit* m_LogFile;
    QPushButton* m_SelectFile;
    QPushButton* m_ClearLog;
};

} // namespace tavro
