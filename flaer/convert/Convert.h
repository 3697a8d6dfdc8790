#pragma once

#include "fla/FlaStream.h"
#include "flaer/options/Tuning.h"

#include <memory>
#include <string>

class CInterface;
class CSWF;

namespace AS2 {
class OopInfo;
}

namespace Fla {
class CFla;
}

// Converts a movie already read into a document file `name` in the folder `dir`,
// with its project and class files when the movie has ActionScript 2 classes. True
// only when everything was written; what went wrong has been reported through
// `iface`, which must not be null (callers without one pass a CNullInterface).
bool ConvertSwfToFla(CSWF* swf, const char* dir, const char* name, const Tavro::Tuning& tuning, CInterface* iface);

namespace Tavro {

bool ConvertAndSave(CSWF* swf, const std::string& dir, const std::string& name, const Tuning& tuning, CInterface* iface);
// The same with the default tuning: how a program has the extraction's one-object
// movies made into documents.
bool ConvertWithDefaults(CSWF& swf, const std::string& dir, const std::string& name, CInterface& iface);

// When the glyph symbols of the movie's fonts are drawn: while converting, which gives a
// document that stands alone, or, for those that need nothing of the conversion, as the
// document writes each one, from the movie's outlines. The second holds one glyph's
// layers at a time, not all of them, and needs the movie until the document is saved
// or freed.
enum class GlyphDrawing { WhileConverting, WhenWritten };

// Builds the document in memory: on success `fla` holds it, `classes` the rebuilt
// classes (or nothing), and `version` the version to save it in.
bool Convert(CSWF* swf, const Tuning& tuning, CInterface* iface, const std::string& classPath,
             std::unique_ptr<Fla::CFla>& fla, std::unique_ptr<AS2::OopInfo>& classes, Fla::CStream::Version& version,
             GlyphDrawing glyphs = GlyphDrawing::WhileConverting);

} // namespace Tavro
