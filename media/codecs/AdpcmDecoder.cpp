/*
 * Decodes ADPCM blocks to 16-bit little-endian PCM and wraps it in a CWavSound. Each block begins
 * with a 2-bit field giving 2 to 5 bits per code. Packets follow, each holding, for every channel,
 * a 16-bit sample and a 6-bit step index, then up to 4095 codes per channel, interleaved. One
 * CAdpcmDecoder per channel carries the sample and step index from one MakeStep call to the next,
 * and Start resets them at each packet. The stream overload reads the rest of the stream as one
 * block.
 */
#include "media/codecs/AdpcmDecoder.h"

#include "LowCoreBase/base/Stream.h"
#include "media/codecs/Limits.h"

#include <algorithm>

namespace Media {

namespace {

// 89 steps, indexed by a step index that is always kept within 0..88.
constexpr int kStepTable[89] = {
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97,
    107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796,
    876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428,
    4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350,
    22385, 24623, 27086, 29794, 32767};

// Index adjustments by whole code, sign bit included, so each half repeats the other.
constexpr int kIndex2[4] = {-1, 2, -1, 2};
constexpr int kIndex3[8] = {-1, -1, 2, 4, -1, -1, 2, 4};
constexpr int kIndex4[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kIndex5[32] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16,
                             -1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};

// The constructor clamps code sizes to 2..5, so the default case serves only size 4.
const int* IndexTable(int codeSize)
{
    switch (codeSize) {
    case 2: return kIndex2;
    case 3: return kIndex3;
    case 5: return kIndex5;
    default: return kIndex4;
    }
}

constexpr int kPacketCodes = 4095;       // codes after the initial sample of a packet
constexpr std::uint64_t kPacketHeaderBits = 22;   // 16-bit sample and 6-bit step index
// One initial sample plus 4095 codes, two bytes each: 4096 × 2 = 8192 bytes per channel.
constexpr std::size_t kMaxPacketBytes = (kPacketCodes + 1) * 2;

// Bits most significant first; reading past the end yields zero bits.
class BitStream {
public:
    explicit BitStream(std::span<const std::uint8_t> data) : m_Data(data) {}

    std::uint64_t BitsRemaining() const { return std::uint64_t(m_Data.size()) * 8 - m_BitPosition; }

    // For example, with the first byte 0xA0, GetU(3) reads the bits 1, 0, 1 and returns 5.
    std::uint32_t GetU(int n)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < n; ++i) {
            std::uint32_t bit = 0;
            if (m_BitPosition < std::uint64_t(m_Data.size()) * 8) {
                bit = (m_Data[m_BitPosition >> 3] >> (7 - (m_BitPosition & 7))) & 1;
                ++m_BitPosition;
            }
            value = value << 1 | bit;
        }
        return value;
    }

    // Sign-extends n bits. For n = 4 and bits 1100, value 12 and sign 8 give (12 ^ 8) - 8 = 4 - 8
    // = -4, computed with unsigned wraparound before the cast.
    std::int32_t GetS(int n)
    {
        const std::uint32_t value = GetU(n);
        const std::uint32_t sign = std::uint32_t(1) << (n - 1);
        return static_cast<std::int32_t>((value ^ sign) - sign);
    }

private:
    std::span<const std::uint8_t> m_Data;
    std::uint64_t m_BitPosition = 0;
};

void PutSample(std::vector<std::uint8_t>& pcm, long sample)
{
    pcm.push_back(static_cast<std::uint8_t>(sample & 0xFF));
    pcm.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
}

std::unique_ptr<CWavSound> MakeSound(std::vector<std::uint8_t>&& pcm, unsigned long rate, bool stereo)
{
    CMemoryStream stream;
    stream.m_Buffer = std::move(pcm);
    auto sound = std::make_unique<CWavSound>();
    if (!sound->LoadFromRawStream(&stream, rate, 16, stereo))
        return nullptr;
    return sound;
}

} // namespace

CAdpcmDecoder::CAdpcmDecoder(int codeSize)
    : m_CodeSize(std::clamp(codeSize, 2, 5)), m_IndexTable(IndexTable(m_CodeSize))
{
}

void CAdpcmDecoder::Start(long sample, int stepIndex)
{
    m_Sample = sample;
    m_StepIndex = std::clamp(stepIndex, 0, 88);
}

long CAdpcmDecoder::MakeStep(long code)
{
    const int bits = m_CodeSize;
    const long signBit = 1L << (bits - 1);
    code &= (1L << bits) - 1;
    // The step is read before the index moves, so each code is scaled by the step in force when it
    // was coded.
    m_Step = kStepTable[m_StepIndex];
    m_StepIndex = std::clamp(m_StepIndex + m_IndexTable[code], 0, 88);
    // Worked example with 4-bit code 0101 and step 7: the delta starts at 7 >> 3 = 0, then adds 7
    // for bit 2 and 7 >> 2 = 1 for bit 0, giving 8. The sign bit is clear, so the sample rises by
    // 8, and kIndex4[5] moves the index up by 4.
    long delta = m_Step >> (bits - 1);
    for (int k = 0; k < bits - 1; ++k)
        if (code & (1L << (bits - 2 - k)))
            delta += m_Step >> k;
    if (code & signBit)
        m_Sample = std::max(m_Sample - delta, -32768L);
    else
        m_Sample = std::min(m_Sample + delta, 32767L);
    return m_Sample;
}

bool CAdpcmDecoder::DecodeBlock(std::span<const std::uint8_t> block, bool stereo, std::vector<std::uint8_t>& pcm)
{
    BitStream bits(block);
    // The code size is read once per block, and fresh per-channel states are made for each block.
    const int codeSize = static_cast<int>(bits.GetU(2)) + 2;
    const int channels = stereo ? 2 : 1;
    CAdpcmDecoder state[2] = {CAdpcmDecoder(codeSize), CAdpcmDecoder(codeSize)};
    // A packet needs the whole header of every channel; fewer bits are padding.
    while (bits.BitsRemaining() >= kPacketHeaderBits * channels) {
        // Before each packet, room for the largest packet of every channel is reserved, so `pcm`
        // never exceeds kMaxPcmBytes. Returning false makes Decode give null.
        if (pcm.size() + kMaxPacketBytes * channels > kMaxPcmBytes)
            return false;
        for (int c = 0; c < channels; ++c) {
            const long sample = bits.GetS(16);
            state[c].Start(sample, static_cast<int>(bits.GetU(6)));
            PutSample(pcm, sample);
        }
        // A packet stops early when too few bits are left for one code of every channel.
        for (int i = 0; i < kPacketCodes && bits.BitsRemaining() >= std::uint64_t(codeSize) * channels; ++i)
            for (int c = 0; c < channels; ++c)
                PutSample(pcm, state[c].MakeStep(static_cast<long>(bits.GetU(codeSize))));
    }
    return true;
}

std::unique_ptr<CWavSound> CAdpcmDecoder::Decode(CStream* data, unsigned long rate, bool stereo)
{
    std::vector<std::uint8_t> block;
    // Seek(0, Current) yields the current position, so `left` is the number of bytes not yet read.
    const long left = data->GetSize() - data->Seek(0, CStream::Current);
    if (left > 0) {
        block.resize(static_cast<std::size_t>(left));
        // Read may return fewer bytes, or a negative count, so the block is shrunk to what was
        // actually read.
        block.resize(static_cast<std::size_t>(std::max(0L, data->Read(block.data(), left))));
    }
    return Decode(std::vector<std::span<const std::uint8_t>>{block}, rate, stereo);
}

std::unique_ptr<CWavSound> CAdpcmDecoder::Decode(const std::vector<std::span<const std::uint8_t>>& blocks,
                                                 unsigned long rate, bool stereo)
{
    std::vector<std::uint8_t> pcm;
    for (const auto& block : blocks)
        if (!DecodeBlock(block, stereo, pcm))
            return nullptr;
    return MakeSound(std::move(pcm), rate, stereo);
}

} // namespace Media
