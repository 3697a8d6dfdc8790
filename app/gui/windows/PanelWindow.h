#pragma once

#include "app/gui/windows/WindowHost.h"
#include "app/panels/CustomController.h"
#include "gui/widgets/DSBgImageView.h"
#include "gui/widgets/DSImageButton.h"
#include "gui/widgets/FrameAnimation.h"

#include <QKeySequence>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QMimeData;

namespace gui {

// The frame every panel is built in: the top picture, the inner area that shows the
// settings or the log, and the bottom picture with the navigation, action and shrink
// buttons. It folds the inner area away and back with a slide, and hands dropped
// files to the application. Drawn at a fixed size, the window follows its height.
class PanelWindow : public QWidget, public app::PanelView {
public:
    // `panel` names the panel's pictures ("convert" takes "convert_top", ...).
    PanelWindow(GuiContext& context, std::string panel);
    ~PanelWindow() override;

    void attachController(app::CustomController& controller) { m_Controller = &controller; }
    app::CustomController* controller() const { return m_Controller; }
    const std::string& panelName() const { return m_Panel; }

    // app::PanelView
    void showContentView(int id) override;
    void slideWindow(bool shrunk, bool animate, std::function<void()> finished) override;
    void requestAttention(bool critical) override;
    void terminate() override;
    bool selectInput() override;

    // The options changed outside the panel (a menu command): show them again.
    virtual void refresh() {}
    // Orders the keyboard loop for what is shown now and puts the focus at its start.
    virtual void updateKeyLoop() {}

    // The panel's keys, Ctrl+Alt with the arrows and Return, belong to the panel as long
    // as it is shown, whatever its buttons' titles and states: a key whose button rests
    // (disabled, hidden, or the shrink key of the other state) does nothing, and never
    // reaches the control that has the focus.
    enum class PanelKey { Left, Right, Up, Down, Return };
    static constexpr PanelKey kPanelKeys[] = {PanelKey::Left, PanelKey::Right, PanelKey::Up, PanelKey::Down,
                                              PanelKey::Return};
    static QKeySequence KeyOf(PanelKey key);

    bool isSliding() const { return m_Slide.isRunning(); }
    // The content shown: 0 the settings, 1 the log, -1 none yet.
    int shownContent() const { return m_Shown; }
    // The height of the inner area now (0 while folded away).
    int innerHeight() const { return m_InnerHeight; }

    DSBgImageView& topView() { return *m_Top; }
    DSBgImageView& innerView() { return *m_Inner; }
    DSBgImageView& contentView(int id) { return *m_Content[id]; }
    DSBgImageView& bottomView() { return *m_Bottom; }
    DSImageButton& leftButton() { return *m_Left; }
    DSImageButton& rightButton() { return *m_Right; }
    DSImageButton& actionButton() { return *m_Action; }
    DSImageButton& shrinkButton() { return *m_Shrink; }

protected:
    // The navigation buttons: where each leads, with its title and tooltip keys.
    struct Navigation {
        int panelID;
        const char* title;
        const char* tooltip;
    };
    void setNavigation(const Navigation& left, const Navigation& right);
    // The shrink button's pictures ("PANEL_up_*" open, "PANEL_down_*" while folded).
    void dressShrinkButton(const char* tooltipKey);
    // A label in white on the panel's pictures.
    QLabel* makeLabel(QWidget* parent, const QRect& frame, const QString& text, int pixelSize = 12,
                      bool bold = false) const;
    static QFont Font(int pixelSize, bool bold);

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    GuiContext& m_Context;
    DSBgImageView* m_Top;
    DSBgImageView* m_Inner;
    DSBgImageView* m_Content[2];
    DSBgImageView* m_Bottom;
    DSImageButton* m_Left;
    DSImageButton* m_Right;
    DSImageButton* m_Action;
    DSImageButton* m_Shrink;

private:
    // The files of a drag that the application would open now.
    std::vector<std::string> droppableFiles(const QMimeData* data) const;
    void makeKeys();
    void keyPressed(PanelKey key);
    void updateSlidingView(double progress);
    void slideEnded();
    void showCurrentContent();

    std::string m_Panel;
    app::CustomController* m_Controller = nullptr;
    int m_Shown = -1;
    bool m_Shrunk = false;
    int m_InnerHeight;
    SlidingAnimation m_Slide;
    std::function<void()> m_SlideFinished;
    QPixmap m_SlidePicture;
};

// The window of a panel as the application's window reaches it from the panel's
// controller.
class PanelAccess {
public:
    virtual ~PanelAccess() = default;
    virtual PanelWindow& panelWindow() = 0;
};

} // namespace gui
