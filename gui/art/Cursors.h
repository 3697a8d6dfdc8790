#pragma once

#include <QCursor>

namespace gui {

class Artwork;

// The three cursors of the panels, made from their pictures with the hot spot at
// (8, 8), once per process.
QCursor CanDragCursor(const Artwork& art);
QCursor DragCursor(const Artwork& art);
QCursor ResizeCursor(const Artwork& art);

} // namespace gui
