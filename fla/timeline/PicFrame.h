#pragma once

#include "fla/common/Peg.h"
#include "fla/drawing/Shape.h"
#include "fla/placement/PlaceObject.h"
#include "fla/timeline/FrameParts.h"

#include <cstdint>
#include <string>

namespace Fla {

class CMediaSound;

enum TweenType : std::uint8_t { NoTween = 0, MotionTween = 1, ShapeTween = 2 };

// One keyframe span of a layer: its own drawing, its placed objects, label, script and
// sound.
class CPicFrame : public CMfcObject {
public:
    enum Flags : std::uint8_t { Flag0 = 0x01, Flag1 = 0x02, Flag2 = 0x04, Flag3 = 0x08, Anchor = 0x10 };

    void Write(CStream& out) const override;
    const CMfcClass& GetClass() const override { return m_MfcClass; }

    static const CMfcClass m_MfcClass;

    TweenType GetTweenType() const { return static_cast<TweenType>(m_Tween & 0x0F); }
    std::uint8_t GetTweenOptions() const { return m_Tween >> 4; }
    void SetTween(TweenType type, std::uint8_t options)
    {
        m_Tween = static_cast<std::uint8_t>((type & 0x0F) | (options << 4));
    }

    CPeg m_Peg;
    CMatrix m_Matrix;
    CShape m_Shape;
    CPlaceObjectList m_Placements;
    CSoundInfo m_SoundInfo;
    std::string m_Label;
    CActionScript m_Script;
    const CMediaSound* m_Sound = nullptr;   // owned by the document
    std::uint16_t m_Duration = 1;           // frames in the span
    std::int8_t m_P = 0;
    std::int8_t m_Q = 0;
    std::uint8_t m_Tween = 0;               // low 4 bits the type, high 4 bits the options
    std::uint8_t m_Flags = Flag0;
};

} // namespace Fla
