#pragma once

#include "gui/widgets/DSHiperLink.h"

#include <memory>

namespace gui {
class Artwork;
}

namespace tavro {

// The converter's link: the text at its left edge, the open hand while the mouse is over
// it and the closed hand while it is pressed; a click opens its address (its own text
// when it has none), never an action.
std::unique_ptr<gui::DSHiperLink> MakeHiperLink(const gui::Artwork& art, std::function<bool(const QString&)> open,
                                                QWidget* parent);

} // namespace tavro
