#pragma once

#include "app/gui/windows/PanelWindow.h"
#include "app/panels/AboutController.h"
#include "gui/widgets/DSHiperLink.h"

namespace gui {

// The About panel: the program's version and build, what it does, and three links.
class AboutWindow : public PanelWindow {
public:
    explicit AboutWindow(GuiContext& context);

    void attach(app::AboutController& controller);

    QLabel& versionLabel() { return *m_Version; }
    QLabel& buildLabel() { return *m_Build; }
    DSHiperLink& pageLink() { return *m_Page; }
    DSHiperLink& mailLink() { return *m_Mail; }
    DSHiperLink& creditsLink() { return *m_Credits; }

private:
    QLabel* m_Version;
    QLabel* m_Build;
    DSHiperLink* m_Page;
    DSHiperLink* m_Mail;
    DSHiperLink* m_Credits;
};

} // namespace gui
