/*
 * Builds the DefineSound node: it takes the tag's sound parameters as its format and adds one data
 * span when the tag has a data item, an empty span if that item holds no stream.
 */
#include "vexa/tree/sound.h"

#include "vexa/tree/visitor.h"

#include "LowCore/core/ClassCast.h"
#include "LowCore/media/Sounds.h"

namespace vexa::tree {

event_sound::event_sound(swf& tree, CTag* tag) : placeable(tree, tag, id_of(*tag))
{
    auto* define = dyn_cast<CDefineSoundTag>(tag);
    if (define && define->m_AudioData) {
        set_parameters(define->m_AudioData->m_SoundParameters.get());
        const CSoundDataItem* data = define->m_AudioData->m_SoundData.get();
        if (data) {
            const CSWFStream* bytes = data->m_Data ? data->m_Data->m_Data.get() : nullptr;
            // An empty span still counts as the one block, so get_data() then has one entry and
            // get_data_size() is 0.
            add_data(bytes ? std::span<const std::uint8_t>(bytes->GetData(), bytes->GetSize())
                           : std::span<const std::uint8_t>());
        }
    }
}

std::uint32_t event_sound::id_of(const CTag& tag)
{
    auto* define = dyn_cast<const CDefineSoundTag>(&tag);
    return define ? define->m_CharacterID : 0;
}

void event_sound::do_accept_visitor(visitor& v) { v.visit(*this); }

} // namespace vexa::tree
