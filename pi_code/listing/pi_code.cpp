/*
 * A fresh printer is made for each call, so no state carries between listings.
 */
#include "pi_code/listing/pi_code.h"

#include "pi_code/listing/details/printer.h"

namespace pi_code {

std::wstring get_pi_code(CActionsItem& actions, int flags) { return details::printer(actions, flags).print(); }

} // namespace pi_code
