#include "vexa/extractor/details/swf/store.h"

#include "LowCore/core/SWFStream.h"

namespace vexa::extractor::details::swf {

bool store_tag(CTag& tag, CSWFStream& out)
{
    CSWFStream body;
    body.m_Sink = out.m_Sink;
    if (const std::string* original = tag.GetOriginalBody()) {
        if (!body.WriteBuf(original->data(), static_cast<unsigned long>(original->size())))
            return false;
    } else if (!tag.WriteSWF(&body)) {
        return false;
    }
    return out.AppendTag(tag.m_TagCode, tag.m_IsLong, &body);
}

} // namespace vexa::extractor::details::swf
