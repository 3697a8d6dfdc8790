/*
 * Writes a static or dynamic text as TXT, HTML or RTF. extract_text opens a two-step subtask under
 * the caller's progress and picks a converter by format; convert calls the converter's overload
 * for the text's kind, and export_as counts one step after converting, then writes the content to
 * the file.
 */
#include "vexa/extractor/text.h"

#include "vexa/extractor/details/text/converters.h"
#include "vexa/extractor/details/write.h"
#include "vexa/progress/progress.h"
#include "vexa/tree/text.h"
#include "vexa/tree/visitor.h"

namespace vexa::extractor {

namespace {

template <class Converter>
auto convert(tree::text& text)
{
    Converter converter;
    // Only a dynamic text takes the dynamic overload; every other text is cast to a static one.
    if (tree::is_a<tree::dynamic_text>(text))
        return converter.convert(static_cast<tree::dynamic_text&>(text));
    return converter.convert(static_cast<tree::static_text&>(text));
}

template <class Converter>
bool export_as(tree::text& text, progress::progress& task, const OutputPath& file, std::string& why)
{
    const auto content = convert<Converter>(text);
    task.step();
    return details::write_text(content, file, &why);
}

} // namespace

bool extract_text(tree::text& text, progress::progress& parent, const OutputPath& file, text_format format,
                  std::string& why)
{
    progress::progress task(parent, 2);
    switch (format) {
    case text_format::txt: return export_as<details::text::to_txt>(text, task, file, why);
    case text_format::html: return export_as<details::text::to_html>(text, task, file, why);
    case text_format::rtf: return export_as<details::text::to_rtf>(text, task, file, why);
    // These formats fall through to the failure below; naming them keeps the switch covering every
    // enumerator.
    case text_format::swf: case text_format::fla: case text_format::count: break;
    }
    why = "the text format is not one of TXT, HTML and RTF";
    return false;
}

} // namespace vexa::extractor
