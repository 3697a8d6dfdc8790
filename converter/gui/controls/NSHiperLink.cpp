/*
 * Builds the converter's link from a DSHiperLink: its text not centred, the art's can-drag cursor
 * while hovered and its drag cursor while pressed. The caller owns the returned widget.
 */
#include "converter/gui/controls/NSHiperLink.h"

#include "gui/art/Cursors.h"

namespace tavro {

std::unique_ptr<gui::DSHiperLink> MakeHiperLink(const gui::Artwork& art, std::function<bool(const QString&)> open,
                                                QWidget* parent)
{
    auto link = std::make_unique<gui::DSHiperLink>(std::move(open), parent);
    link->setCentered(false);
    link->setCursor(gui::CanDragCursor(art));
    link->setPressCursor(gui::DragCursor(art));
    return link;
}

} // namespace tavro
