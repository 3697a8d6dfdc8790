#pragma once

#include "vexa/tree/resource.h"

#include <utility>
#include <vector>

class CVideoFrameTag;

namespace vexa::tree {

class frame;

// DefineVideoStream and the VideoFrame tags that timelines hold for it.
class video : public showable {
public:
    video(swf& tree, CTag* tag);
    static std::uint32_t id_of(const CTag& tag);

    // Attaches a VideoFrame met in `where` to the video of its stream id; nothing
    // when the movie defines no such video.
    static void add_videoframe(swf& tree, frame* where, CVideoFrameTag* tag);

    // In the order the frames were built.
    const std::vector<std::pair<frame*, CVideoFrameTag*>>& get_frames() const { return m_frames; }

protected:
    void do_accept_visitor(visitor& v) override;

private:
    std::vector<std::pair<frame*, CVideoFrameTag*>> m_frames;
};

} // namespace vexa::tree
