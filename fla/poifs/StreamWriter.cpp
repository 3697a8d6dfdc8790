/*
 * Buffers bytes written through the CStream interface and hands them to Poifs::Append in blocks of
 * up to 64 KiB. Begin opens the stream in the file, and End flushes the buffer and closes the
 * stream. After any failure, Write answers 0.
 */
#include "fla/poifs/StreamWriter.h"


namespace Poifs {

StreamWriter::StreamWriter(Poifs& file)
    : m_File(file)
{
    m_Buffer.reserve(kBufferSize);
}

bool StreamWriter::Begin(const std::wstring& name)
{
    m_Buffer.clear();
    m_Position = 0;
    m_Failed = !m_File.BeginStream(name);
    return !m_Failed;
}

bool StreamWriter::Flush()
{
    if (!m_Buffer.empty() && !m_Failed)
        m_Failed = !m_File.Append(m_Buffer.data(), m_Buffer.size());
    m_Buffer.clear();
    return !m_Failed;
}

bool StreamWriter::End()
{
    const bool flushed = Flush();
    // EndStream runs even after a failed flush, so the file's open stream is closed either way.
    return m_File.EndStream() && flushed;
}

long StreamWriter::Write(const void* buffer, long count)
{
    // This refuses a write that would take the stream to 2 GiB. Suppose 60 KiB is held: a 10 KiB
    // write flushes it and is then buffered, while a 100 KiB write flushes it and goes straight to
    // Append.
    if (count <= 0 || buffer == nullptr || m_Failed || static_cast<std::uint64_t>(count) >= kMaxFileSize - static_cast<std::uint64_t>(m_Position))
        return 0;
    const auto size = static_cast<std::size_t>(count);
    if (m_Buffer.size() + size > kBufferSize) {
        if (!Flush())
            return 0;
        // Large blocks go to the file without a copy.
        if (size >= kBufferSize) {
            m_Failed = !m_File.Append(buffer, size);
            if (m_Failed)
                return 0;
            m_Position += count;
            return count;
        }
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    m_Buffer.insert(m_Buffer.end(), bytes, bytes + size);
    m_Position += count;
    return count;
}

} // namespace Poifs
