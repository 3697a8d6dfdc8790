/*
 * Lets a visitor handle script nodes through its action overload.
 */
#include "tree/as/action.h"

#include "tree/visitor.h"

namespace vexa::tree::as {

void action::do_accept_visitor(visitor& v) { v.visit(*this); }

} // namespace vexa::tree::as
