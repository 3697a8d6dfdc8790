#pragma once

class CSWFStream;
class CTag;

namespace vexa::extractor::details::swf {

// Appends a tag to a movie being written: its body as the model writes it (or as it
// came, when it did not read cleanly), under its code and its length form.
bool store_tag(CTag& tag, CSWFStream& out);

} // namespace vexa::extractor::details::swf
