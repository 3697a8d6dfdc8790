/*
 * Writes tags into a movie being made. store_tag writes a tag's body into a fresh stream and
 * appends it under the tag's code. tag_size predicts those bytes, header included.
 * model_out::store adds a copy to the movie's tag list instead.
 */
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

// A short body of 62 bytes takes 64; one of 63 takes 69.
std::uint64_t tag_size(CTag& tag)
{
    std::uint64_t body = 0;
    if (const std::string* original = tag.GetOriginalBody()) {
        body = original->size();
    } else {
        CSWFStream written;
        // A body that cannot be written counts as 0, header and all.
        if (!tag.WriteSWF(&written))
            return 0;
        body = written.GetSize();
    }
    // The short form holds lengths below 63.
    return body + (tag.m_IsLong || body >= 63 ? 6 : 2);
}

bool model_out::store(CTag& tag)
{
    // A tag read from bytes belongs to the movie, as its list's items do.
    CTagsItem& tags = *m_movie.m_Tags;
    SWFObjectPtr made;
    tag.MakeCopy(&m_movie, tags.GetItemStyle(), made);
    if (!dyn_cast<CTag>(made.get()))
        return false;
    // The list takes ownership of the copy.
    tags.Append(SWFItemPtr(static_cast<CSWFItem*>(made.release())));
    return true;
}

} // namespace vexa::extractor::details::swf
