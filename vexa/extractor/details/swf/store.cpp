#include "vexa/extractor/details/swf/store.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/movie/SWF.h"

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

bool model_out::store(CTag& tag)
{
    // A tag read from bytes belongs to the movie, as its list's items do.
    CTagsItem& tags = *m_movie.m_Tags;
    SWFObjectPtr made;
    tag.MakeCopy(&m_movie, tags.GetItemStyle(), made);
    if (!dyn_cast<CTag>(made.get()))
        return false;
    tags.Append(SWFItemPtr(static_cast<CSWFItem*>(made.release())));
    return true;
}

} // namespace vexa::extractor::details::swf
