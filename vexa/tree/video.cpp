/*
 * Builds video nodes from DefineVideoStream tags and attaches each VideoFrame tag to the video
 * whose character id equals the frame's stream id, in the order frames are built.
 */
#include "vexa/tree/video.h"

#include "vexa/tree/swf.h"
#include "vexa/tree/visitor.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/media/Video.h"

namespace vexa::tree {

video::video(swf& tree, CTag* tag) : showable(tree, tag, id_of(*tag)) {}

std::uint32_t video::id_of(const CTag& tag)
{
    auto* define = dyn_cast<const CDefineVideoStreamTag>(&tag);
    // Any other tag gets id 0.
    return define ? define->m_CharacterID : 0;
}

void video::add_videoframe(swf& tree, frame* where, CVideoFrameTag* tag)
{
    if (video* target = tree.get_videos().find(tag->m_StreamID))
        target->m_frames.emplace_back(where, tag);
}

void video::do_accept_visitor(visitor& v) { v.visit(*this); }

} // namespace vexa::tree
