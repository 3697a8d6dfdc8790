/*
 * Declares the Choosers that answer each question with a Qt file dialog, titled and filtered with
 * strings from the bundle. Each dialog takes the window set through setParentWindow as its parent,
 * and has none until a window is set. The bundle is held by reference, so it must outlive this
 * object.
 */
#pragma once

#include "gui/windows/Choosers.h"

class QWidget;

namespace platform {
class Bundle;
}

namespace gui {

// The choosers as the desktop's file dialogs over the window.
class DialogChoosers : public Choosers {
public:
    explicit DialogChoosers(const platform::Bundle& bundle) : m_Bundle(bundle) {}
    void setParentWindow(QWidget* window) { m_Window = window; }

    std::optional<std::string> inputFile(const std::string& start) override;
    std::optional<std::string> outputFile(const std::string& start) override;
    std::optional<std::string> outputFolder(const std::string& start) override;
    std::optional<std::string> logFile() override;
    std::optional<std::string> optionsFile(bool forSaving) override;
    std::optional<std::string> pngFile(const std::string& start) override;
    std::vector<std::string> componentFiles() override;

private:
    const platform::Bundle& m_Bundle;
    QWidget* m_Window = nullptr;
};

} // namespace gui
