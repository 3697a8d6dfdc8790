/*
 * Gives each node kind's default visit a body that passes the node, cast to the kind it derives
 * from, to that kind's visit. A node that no visitor handles therefore climbs the chain until it
 * reaches visit(resource&), which does nothing.
 */
#include "vexa/tree/visitor.h"

#include "vexa/tree/as/action.h"
#include "vexa/tree/button.h"
#include "vexa/tree/font.h"
#include "vexa/tree/image.h"
#include "vexa/tree/shape.h"
#include "vexa/tree/sound.h"
#include "vexa/tree/sprite.h"
#include "vexa/tree/text.h"
#include "vexa/tree/timeline.h"
#include "vexa/tree/video.h"

namespace vexa::tree {

// The cast picks the base overload; calling visit(n) uncast would select this same overload again
// and recurse without end.
void visitor::visit(identified& n) { visit(static_cast<resource&>(n)); }
void visitor::visit(streaming_sound& n) { visit(static_cast<resource&>(n)); }
void visitor::visit(frame& n) { visit(static_cast<resource&>(n)); }
void visitor::visit(as::action& n) { visit(static_cast<resource&>(n)); }
void visitor::visit(image& n) { visit(static_cast<identified&>(n)); }
void visitor::visit(font& n) { visit(static_cast<identified&>(n)); }
void visitor::visit(placeable& n) { visit(static_cast<identified&>(n)); }
void visitor::visit(showable& n) { visit(static_cast<placeable&>(n)); }
void visitor::visit(event_sound& n) { visit(static_cast<placeable&>(n)); }
void visitor::visit(image_user& n) { visit(static_cast<showable&>(n)); }
void visitor::visit(text& n) { visit(static_cast<showable&>(n)); }
void visitor::visit(video& n) { visit(static_cast<showable&>(n)); }
void visitor::visit(placeable_user& n) { visit(static_cast<showable&>(n)); }
void visitor::visit(shape& n) { visit(static_cast<image_user&>(n)); }
void visitor::visit(morph& n) { visit(static_cast<image_user&>(n)); }
void visitor::visit(static_text& n) { visit(static_cast<text&>(n)); }
void visitor::visit(dynamic_text& n) { visit(static_cast<text&>(n)); }
// For example, a sprite climbs sprite, placeable_user, showable, placeable, identified, resource
// and stops at the first override, which is how is_a<showable> comes out true for it.
void visitor::visit(sprite& n) { visit(static_cast<placeable_user&>(n)); }
void visitor::visit(button& n) { visit(static_cast<placeable_user&>(n)); }

} // namespace vexa::tree
