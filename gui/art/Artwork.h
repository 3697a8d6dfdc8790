#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>

#include <functional>
#include <map>
#include <string>

namespace platform {
class Bundle;
}

namespace gui {

// The sizes the panels are drawn at: every panel is as wide as its images, and its
// top, content and bottom areas are as high as theirs.
namespace metrics {
inline constexpr int kPanelWidth = 440;
inline constexpr int kTopHeight = 160;
inline constexpr int kContentHeight = 328;
inline constexpr int kBottomHeight = 96;
} // namespace metrics

// The panels' pictures by name ("convert_top", "left_hover", "progress_inner", ...).
// A PNG of that name in the resource folder is used when there is one; otherwise the
// picture is drawn here, so the program carries its own art. Made once per name.
class Artwork {
public:
    // Pictures a program draws of its own, by name.
    using OwnDrawers = std::map<std::string, std::function<QImage()>>;

    // `bundle` may be null: then every picture is drawn. `own` are looked at before the
    // panels' pictures.
    explicit Artwork(const platform::Bundle* bundle = nullptr, const OwnDrawers* own = nullptr)
        : m_Bundle(bundle), m_Own(own)
    {
    }

    // The picture of a name; a null image for a name that is neither a file nor drawn.
    const QImage& image(const std::string& name) const;
    QPixmap pixmap(const std::string& name) const { return QPixmap::fromImage(image(name)); }

    // Whether a name is one of the drawn pictures.
    static bool IsDrawn(const std::string& name);
    // Every drawn name (for the art sheet and its test).
    static std::vector<std::string> DrawnNames();

    // The colour of each panel's art, for the widgets drawn over it.
    static QColor PanelColor(const std::string& panel);

private:
    const platform::Bundle* m_Bundle;
    const OwnDrawers* m_Own;
    mutable std::map<std::string, QImage> m_Cache;
};

} // namespace gui
