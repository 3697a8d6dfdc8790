#pragma once

#include "flaer/model/Library.h"

#include <cstdint>

class CColorItem;
class CInterface;
class CSWF;
class CTag;

namespace RavuRiza {

// The model of one movie: its header, library and main scene.
class CRavuRizaSwf : public CHCObject {
public:
    // Warnings about what the model leaves out go to `messages` when given.
    explicit CRavuRizaSwf(CInterface* messages = nullptr) : m_Messages(messages) {}
    CRavuRizaSwf(const CRavuRizaSwf&) = delete;
    CRavuRizaSwf& operator=(const CRavuRizaSwf&) = delete;

    // Reads the header and fills the model. The model rejects nothing.
    bool Load(CSWF* swf);

    std::int32_t m_XMin = 0;
    std::int32_t m_XMax = 0;
    std::int32_t m_YMin = 0;
    std::int32_t m_YMax = 0;
    float m_FrameRate = 12.0f;
    std::uint8_t m_Compressed = 0;
    std::uint8_t m_Version = 0;
    std::unique_ptr<CLib> m_Library;
    CScene m_Scene;
    CTag* m_JpegTables = nullptr;
    CColorItem* m_BackgroundColor = nullptr;

private:
    void ReadHeader(CSWF* swf);
    void FillModel(CSWF* swf);

    CInterface* m_Messages;
};

} // namespace RavuRiza
