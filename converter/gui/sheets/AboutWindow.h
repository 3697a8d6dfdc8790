#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace gui {
class Artwork;
class DSHiperLink;
} // namespace gui
namespace platform {
class Bundle;
}

namespace tavro {

// The About window: borderless, over every other window, centred; a click anywhere on
// it but its link closes it. Shows the program's name, version and what it does, and a
// link that opens the folder of the component store.
class AboutWindow : public QDialog {
public:
    AboutWindow(const platform::Bundle& bundle, const gui::Artwork& art, const std::string& version,
                const std::string& storeFolder, std::function<bool(const QString&)> openUrl,
                QWidget* parent = nullptr);
    ~AboutWindow() override;

    gui::DSHiperLink* storeLink() { return m_Link.get(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const gui::Artwork& m_Art;
    std::unique_ptr<gui::DSHiperLink> m_Link;
};

} // namespace tavro
