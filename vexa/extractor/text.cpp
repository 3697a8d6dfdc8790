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
    if (tree::is_a<tree::dynamic_text>(text))
        return converter.convert(static_cast<tree::dynamic_text&>(text));
    return converter.convert(static_cast<tree::static_text&>(text));
}

template <class Converter>
bool export_as(tree::text& text, progress::progress& task, const OutputPath& path, const char* extension,
               std::string& why)
{
    const auto content = convert<Converter>(text);
    task.step();
    return details::write_text(content, path + extension, &why);
}

} // namespace

bool extract_text(tree::text& text, progress::progress& parent, const OutputPath& path, text_format format,
                  std::string& why)
{
    progress::progress task(parent, 2);
    switch (format) {
    case text_format::txt: return export_as<details::text::to_txt>(text, task, path, ".txt", why);
    case text_format::html: return export_as<details::text::to_html>(text, task, path, ".html", why);
    case text_format::rtf: return export_as<details::text::to_rtf>(text, task, path, ".rtf", why);
    case text_format::swf: case text_format::fla: break;
    }
    why = "the text format is not one of TXT, HTML and RTF";
    return false;
}

} // namespace vexa::extractor
