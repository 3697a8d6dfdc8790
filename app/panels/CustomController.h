#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The panels of the one window, by their controller ID.
enum PanelID : int { kConvertPanel = 1, kExtractPanel = 2, kAboutPanel = 3 };

// The key equivalent of a menu item, held with Command and Option.
enum class MenuKey { None, LeftArrow, RightArrow, UpArrow, DownArrow };

// How a menu item is shown now.
struct MenuItemState {
    bool enabled = false;
    // Set for the items whose title follows the state (already translated).
    std::optional<std::string> title;
    // Set for the items whose key equivalent follows the state.
    std::optional<MenuKey> key;
    // Set for the items that carry a check mark.
    std::optional<bool> checked;
};

// What a panel shows in one of its path fields: the last component of the stored path,
// and the whole path as its tooltip (both empty when nothing is stored).
struct PathField {
    std::string text;
    std::string tooltip;
};

// What a window (or the console) shows of a panel. Called on the main thread.
class PanelView {
public:
    virtual ~PanelView() = default;
    virtual void setActionTitle(const std::string& /*title*/, const std::string& /*tooltip*/) {}
    // Whether the action button takes presses now (not while a cancelled job stops).
    virtual void setActionEnabled(bool /*enabled*/) {}
    virtual void setProgressValue(double /*value*/) {}
    virtual void reloadLog() {}
    // Shows the new lines up to the first `lines` of the log: the progress shown next
    // stands after them. A view whose progress is not among its lines shows them all.
    virtual void reloadLogThrough(std::size_t /*lines*/) { reloadLog(); }
    // 0: the settings, 1: the log.
    virtual void showContentView(int /*id*/) {}
    virtual void requestAttention(bool /*critical*/) {}
    // The application is to end (after an internal error).
    virtual void terminate() {}
    // Runs the input chooser; true when an input was chosen and stored.
    virtual bool selectInput() { return false; }
    virtual void showPaths(const PathField& /*input*/, const PathField& /*output*/) {}
    // Folds the panel's inner area away (`shrunk`) or opens it again; `finished` is to be
    // called once the slide has ended (at once when it is not animated).
    virtual void slideWindow(bool /*shrunk*/, bool /*animate*/, std::function<void()> finished) { finished(); }
};

// The one lock that lets only one panel flip or slide run at a time. Taken without
// waiting (a request made while it is held is dropped) and released by whoever took it;
// releasing it when free leaves it free. Main thread.
class FlipLock {
public:
    bool tryLock() { return !m_Held.exchange(true); }
    void unlock() { m_Held.store(false); }
    bool isLocked() const { return m_Held.load(); }

private:
    std::atomic<bool> m_Held{false};
};

// The common part of the window's panels (Convert, Extract, About) without a window:
// which content is shown (settings or log), the shrink state, the hooks each panel fills
// in, and the shared flip lock.
class CustomController {
public:
    CustomController(PanelView& view, int controllerID, bool canShrink);
    virtual ~CustomController() = default;
    CustomController(const CustomController&) = delete;
    CustomController& operator=(const CustomController&) = delete;

    // The panel's window has loaded: the panel shows its first content and its paths.
    void windowDidLoad();
    // The panel is closed: it stores its options.
    void close() { saveOptions(); }

    // Hooks.
    virtual void initOptions() { showContentView1(); }
    virtual void saveOptions() {}
    virtual void updateFiles() {}
    virtual void mainAction() {}
    virtual bool inProgress() const { return false; }
    // A job was cancelled and has not stopped yet: the start command waits for it.
    virtual bool isStopping() const { return false; }
    virtual bool canSaveLog() const { return false; }
    virtual std::vector<std::string> logData() const { return {}; }
    // The string-table key of the start command's title.
    virtual std::string menuStartTitle() const { return {}; }
    // The application quits while the panel's job runs: the job is stopped and waited
    // for; what it wrote whole is kept, what it left half-written is removed (the paths
    // answered).
    virtual std::vector<std::filesystem::path> stopForQuit() { return {}; }

    int controllerID() const { return m_ControllerID; }
    // -1 before the first content is shown, 0 the settings, 1 the log.
    int currentContentViewID() const { return m_VisibleView; }
    // Files are taken only while the settings are shown.
    bool canOpenFile() const { return m_VisibleView == 0; }

    bool canShrink() const { return m_CanShrink; }
    bool isShrinked() const { return m_IsShrinked; }
    // The shrink button: slides the inner area away or back, holding the flip lock until
    // the slide ends; dropped while the lock is held.
    void shrinkAction();
    void constrictWindow(bool animate);
    void expandWindow(bool animate);

    void setFlipLock(FlipLock* lock) { m_FlipLock = lock; }
    FlipLock* flipLock() const { return m_FlipLock; }

protected:
    void showContentView1();
    void showContentView2();

    PanelView& m_View;

private:
    void slide(bool shrunk, bool animate);

    int m_ControllerID;
    bool m_CanShrink;
    bool m_IsShrinked = false;
    int m_VisibleView = -1;
    FlipLock* m_FlipLock = nullptr;
};

} // namespace app
