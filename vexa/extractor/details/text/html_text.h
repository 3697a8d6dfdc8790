#pragma once

#include <string>

// The HTML of dynamic texts: the small set of tags the player understands.
namespace vexa::extractor::details::text {

// Text with '&', '<', '>' and '"' written as entities.
std::wstring escape_html(const std::wstring& text);

// A text field's HTML made fit for a page: the tags the player knows (a, b, br,
// font, i, img, li, p, span, textformat, u) with their known attributes, closed in
// order and all closed by the end; other tags go, as the player ignores them; text
// and attribute values are escaped where the markup needs it.
std::wstring filter_html(const std::wstring& html);

// The text a field's HTML shows: no tags, entities decoded, a line end for each
// line break, paragraph and list item.
std::wstring html_to_plain(const std::wstring& html);

} // namespace vexa::extractor::details::text
