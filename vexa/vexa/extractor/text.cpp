/*
 * Writes one text resource as a .txt, .html or .rtf file, converting it with the converter of the
 * chosen format and reporting a failed write through why.
 */
#include "extractor/text.h"

#include "extractor/details/text/converters.h"
#include "extractor/details/write.h"
#include "progress/progress.h"
#include "tree/text.h"
#include "tree/visitor.h"

namespace vexa::extractor {

namespace {

template <class Converter>
auto convert(tree::text& text)
{
    Converter converter;
    // Dynamic texts and static texts use separate converter overloads, chosen by the node's
    // runtime kind.
    if (tree::is_a<tree::dynamic_text>(text))
        return converter.convert(static_cast<tree::dynamic_text&>(text));
    return converter.convert(static_cast<tree::static_text&>(text));
}

template <class Converter>
bool export_as(tree::text& text, progress::progress& task, std::filesystem::path file, const char* extension)
{
    const auto content = convert<Converter>(text);
    task.step();
    // file is a copy, so adding the suffix leaves the caller's path unchanged.
    return details::write_text(content, file += extension);
}

} // namespace

bool extract_text(tree::text& text, progress::progress& parent, const std::filesystem::path& path, text_format format,
                  std::string& why)
{
    progress::progress task(parent, 2);
    bool ok = false;
    switch (format) {
    case text_format::txt: ok = export_as<details::text::to_txt>(text, task, path, ".txt"); break;
    case text_format::html: ok = export_as<details::text::to_html>(text, task, path, ".html"); break;
    case text_format::rtf: ok = export_as<details::text::to_rtf>(text, task, path, ".rtf"); break;
    }
    // A format outside the three cases leaves ok false, so it is also reported as a write failure.
    if (!ok)
        why = details::write_failure();
    return ok;
}

} // namespace vexa::extractor
