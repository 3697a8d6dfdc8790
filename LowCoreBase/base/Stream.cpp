/*
 * Puts two streams behind one Read/Write/Seek interface. CMemoryStream keeps its bytes in a vector
 * capped at kMaxSize and zero-fills it when a write or seek goes past the end. CFileStream wraps a
 * stdio file; in write mode it writes to a temporary file beside the target. Close renames that
 * file over the target only when every write, flush and close succeeded, and removes it otherwise.
 * An errno from a failure is kept in m_Error for GetErrorText.
 */
#include "LowCoreBase/base/Stream.h"

#include "LowCoreBase/base/AtomicFile.h"

#include <cerrno>
#include <cstring>

long CMemoryStream::Read(void* buffer, long count)
{
    if (count <= 0 || buffer == nullptr)
        return 0;
    // A read at the end returns 0, and a short read returns what is left: asking for 10 bytes with
    // 4 left gives 4.
    const long available = GetSize() - m_Position;
    if (available <= 0)
        return 0;
    const long n = count < available ? count : available;
    std::memcpy(buffer, m_Buffer.data() + m_Position, static_cast<size_t>(n));
    m_Position += n;
    return n;
}

long CMemoryStream::Write(const void* buffer, long count)
{
    if (count <= 0 || buffer == nullptr)
        return 0;
    // Comparing against kMaxSize - m_Position avoids the overflow that m_Position + count could
    // hit. A write that is too large writes nothing and returns 0.
    if (count > kMaxSize - m_Position)
        return 0;
    const long end = m_Position + count;
    // Growth zero-fills. If allocation fails, nothing is written and the position stays.
    if (end > GetSize() && !Grow(end))
        return 0;
    std::memcpy(m_Buffer.data() + m_Position, buffer, static_cast<size_t>(count));
    m_Position = end;
    return count;
}

long CMemoryStream::Seek(long offset, SeekOrigin origin)
{
    long base;
    switch (origin) {
    case Begin: base = 0; break;
    case Current: base = m_Position; break;
    case End: base = GetSize(); break;
    default: return m_Position;
    }
    // A target before the start stops at the start; one beyond the largest size is
    // refused, and the position stays.
    if (offset > 0 && offset > kMaxSize - base)
        return m_Position;
    // For example, Current at position 5 with offset -8 gives 0.
    const long target = offset < 0 && offset < -base ? 0 : base + offset;
    // Seeking past the end grows the buffer with zeros, so the size always reaches the position.
    if (target > GetSize() && !Grow(target))
        return m_Position;
    m_Position = target;
    return m_Position;
}

void CMemoryStream::SetSize(long size)
{
    if (size < 0 || size > kMaxSize)
        return;
    // Shrinking pulls the position back inside the new size. Sizes outside 0..kMaxSize are
    // ignored.
    m_Buffer.resize(static_cast<size_t>(size), 0);
    if (m_Position > size)
        m_Position = size;
}

void CMemoryStream::Clear()
{
    // Swapping with an empty vector releases the capacity, which clear() would keep.
    std::vector<std::uint8_t>().swap(m_Buffer);
    m_Position = 0;
}

bool CMemoryStream::Grow(long size)
{
    try {
        // resize may throw bad_alloc, which becomes false so that the caller sees a zero-byte
        // write.
        m_Buffer.resize(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

CFileStream::~CFileStream()
{
    // A stream destroyed with its temporary file still open discards it, so destruction without
    // Close never replaces the target.
    if (!m_TempPath.empty())
        Discard();
    else
        Close();
}

bool CFileStream::Open(const std::string& path, Mode mode)
{
    // A previous file is closed first. If that close (or its publish) fails, Open fails and opens
    // nothing new.
    if (!Close())
        return false;
    m_Failed = false;
    switch (mode) {
    case modeRead:
        m_File = std::fopen(path.c_str(), "rb");
        break;
    case modeReadWrite:
        m_File = std::fopen(path.c_str(), "r+b");
        break;
    case modeWrite: {
        std::string temp;
        // Write mode never opens the target itself. The temporary and target paths are recorded
        // only on success, and their presence tells Close to publish.
        m_File = OpenTemporaryBeside(path, temp);
        if (m_File == nullptr)
            m_Error = errno;
        if (m_File != nullptr) {
            m_TargetPath = path;
            m_TempPath = temp;
        }
        break;
    }
    default:
        return false;
    }
    return m_File != nullptr;
}

bool CFileStream::Close()
{
    if (m_File == nullptr)
        return true;
    // Success needs a good flush, no stream error and no short write recorded by Write.
    bool ok = std::fflush(m_File) == 0 && !std::ferror(m_File) && !m_Failed;
    // An errno already recorded by a failed Write is kept.
    if (!ok && m_Error == 0)
        m_Error = errno;
    // fclose always runs, but its errno is recorded only when nothing had failed before.
    if (std::fclose(m_File) != 0 && ok) {
        m_Error = errno;
        ok = false;
    }
    m_File = nullptr;
    if (!m_TempPath.empty()) {
        // Publishes only on success. On any failure the temporary file is removed and the target
        // is left as it was.
        if (ok && !PublishTemporary(m_TempPath, m_TargetPath)) {
            m_Error = errno;
            ok = false;
        } else if (!ok)
            RemoveTemporary(m_TempPath);
        m_TempPath.clear();
        m_TargetPath.clear();
    }
    return ok;
}

void CFileStream::Discard()
{
    // Closes without checking the flush, and removes the temporary file, so the target is never
    // touched.
    if (m_File != nullptr) {
        std::fclose(m_File);
        m_File = nullptr;
    }
    if (!m_TempPath.empty()) {
        RemoveTemporary(m_TempPath);
        m_TempPath.clear();
        m_TargetPath.clear();
    }
}

std::string CFileStream::GetErrorText() const
{
    return m_Error != 0 ? std::strerror(m_Error) : "unknown error";
}

long CFileStream::Read(void* buffer, long count)
{
    if (m_File == nullptr || count <= 0 || buffer == nullptr)
        return 0;
    // fread returns fewer bytes at the end or on error, and the two cases are not told apart here.
    return static_cast<long>(std::fread(buffer, 1, static_cast<size_t>(count), m_File));
}

long CFileStream::Write(const void* buffer, long count)
{
    if (m_File == nullptr || count <= 0 || buffer == nullptr)
        return 0;
    const long n = static_cast<long>(std::fwrite(buffer, 1, static_cast<size_t>(count), m_File));
    // A short fwrite marks the stream failed, so Close will not publish it.
    if (n != count) {
        m_Failed = true;
        m_Error = errno;
    }
    return n;
}

long CFileStream::Seek(long offset, SeekOrigin origin)
{
    if (m_File == nullptr)
        return -1;
    int whence;
    switch (origin) {
    case Begin: whence = SEEK_SET; break;
    case Current: whence = SEEK_CUR; break;
    case End: whence = SEEK_END; break;
    default: return static_cast<long>(ftello(m_File));
    }
    // A failed seek counts as a write failure only when the stream's error flag is set. The
    // position after the attempt is returned either way.
    if (fseeko(m_File, static_cast<off_t>(offset), whence) != 0 && std::ferror(m_File)) {
        // Seeking hands the buffered bytes to the file first: a write that failed there
        // fails the file as any other.
        m_Failed = true;
        m_Error = errno;
    }
    return static_cast<long>(ftello(m_File));
}

long CFileStream::GetSize() const
{
    if (m_File == nullptr)
        return -1;
    // Measures the size by seeking to the end and back, briefly moving the file position. It
    // returns -1 when the position is unknown or the seek fails.
    const off_t here = ftello(m_File);
    if (here < 0 || fseeko(m_File, 0, SEEK_END) != 0)
        return -1;
    const off_t end = ftello(m_File);
    fseeko(m_File, here, SEEK_SET);
    return static_cast<long>(end);
}
