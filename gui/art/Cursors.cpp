/*
 * Builds each panel cursor from the picture of the given name, with its hot spot at (8, 8), and
 * keeps it in a function-local static.
 */
#include "gui/art/Cursors.h"

#include "gui/art/Artwork.h"

namespace gui {

namespace {

QCursor Made(const Artwork& art, const char* name)
{
    return QCursor(art.pixmap(name), 8, 8);
}

} // namespace

QCursor CanDragCursor(const Artwork& art)
{
    // The static is set on the first call only, so the Artwork passed to any later call is not
    // used.
    static const QCursor cursor = Made(art, "open_hand");
    return cursor;
}

QCursor DragCursor(const Artwork& art)
{
    static const QCursor cursor = Made(art, "closed_hand");
    return cursor;
}

QCursor ResizeCursor(const Artwork& art)
{
    static const QCursor cursor = Made(art, "resize");
    return cursor;
}

} // namespace gui
