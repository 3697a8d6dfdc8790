#pragma once

#include "fla/FlaStream.h"

class CInterface;
class CSWF;

namespace Fla {
class CFla;
}

namespace Tavro {

// Names in the log, once per kind, what of the movie the document leaves out: what the
// conversion has no place for (colour transforms of buttons, filters and blend modes of
// button states, runtime bitmap caching and the other late placement settings, scaling
// grids), and the filters and blend modes of instances when the document is saved for
// a version before authoring 8, which keeps neither. Also a movie's ActionScript 3: its
// bytecode, or, without any, that it is marked as a movie of ActionScript 3.
void ReportLeftOut(const CSWF& swf, const Fla::CFla& fla, Fla::CStream::Version version, CInterface* iface);

} // namespace Tavro
