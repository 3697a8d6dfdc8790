#pragma once

#include "LowCoreBase/base/Stream.h"
#include "fla/poifs/Poifs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Poifs {

// A byte stream that becomes one stream of a compound file as it is written, through a
// small buffer, so that the record writer never needs the whole stream in memory. It
// only appends: a seek moves nothing and answers the position, the number of bytes
// written so far.
class StreamWriter : public CStream {
public:
    explicit StreamWriter(Poifs& file);

    // Starts a new stream; false when the file refuses the name.
    bool Begin(const std::wstring& name);
    // Hands over what is buffered and ends the stream; false when any write failed.
    bool End();

    long Read(void*, long) override { return 0; }
    long Write(const void* buffer, long count) override;
    long Seek(long, SeekOrigin) override { return m_Position; }
    long GetSize() const override { return m_Position; }

private:
    bool Flush();

    static constexpr std::size_t kBufferSize = 64 * 1024;

    Poifs& m_File;
    std::vector<std::uint8_t> m_Buffer;
    long m_Position = 0;
    bool m_Failed = false;
};

} // namespace Poifs
