#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Abstract byte stream with a current position.
class CStream {
public:
    enum SeekOrigin { Begin = 0, Current = 1, End = 2 };

    virtual ~CStream() = default;
    // Copies up to count bytes from the position; returns the number copied.
    virtual long Read(void* buffer, long count) = 0;
    // Writes count bytes at the position; returns the number written.
    virtual long Write(const void* buffer, long count) = 0;
    // Moves the position and returns the new absolute position.
    virtual long Seek(long offset, SeekOrigin origin) = 0;
    virtual long GetSize() const = 0;
    // A stream that cannot be resized keeps its size.
    virtual void SetSize(long) {}

    bool IsAtEnd() { return Seek(0, Current) == GetSize(); }
};

// Growable in-memory byte buffer.
class CMemoryStream : public CStream {
public:
    // Positions and sizes are signed 32-bit quantities in the file formats that use this stream.
    static constexpr long kMaxSize = 0x7FFFFFFF;

    CMemoryStream() = default;
    CMemoryStream(const CMemoryStream&) = default;
    CMemoryStream& operator=(const CMemoryStream&) = default;
    CMemoryStream(CMemoryStream&&) noexcept = default;
    CMemoryStream& operator=(CMemoryStream&&) noexcept = default;

    long Read(void* buffer, long count) override;
    long Write(const void* buffer, long count) override;
    long Seek(long offset, SeekOrigin origin) override;
    long GetSize() const override { return static_cast<long>(m_Buffer.size()); }
    void SetSize(long size) override;

    // Position 0 and the storage released.
    void Clear();
    long GetPosition() const { return m_Position; }

    std::vector<std::uint8_t> m_Buffer;

private:
    bool Grow(long size);

    long m_Position = 0;
};

// A file opened by path. Files opened for writing are written under a temporary name
// in the target folder and take their real name only when Close() succeeds, so a
// failed or abandoned write never leaves a half-written file behind.
class CFileStream : public CStream {
public:
    enum Mode { modeRead = 1, modeWrite = 2, modeReadWrite = 3 };

    CFileStream() = default;
    CFileStream(const CFileStream&) = delete;
    CFileStream& operator=(const CFileStream&) = delete;
    ~CFileStream() override;

    bool Open(const std::string& path, Mode mode);
    // For a file opened for writing, also publishes it under its real name; false
    // when any write failed, when flushing failed or when the rename failed.
    bool Close();
    // Abandons a file opened for writing: the temporary file is removed.
    void Discard();

    long Read(void* buffer, long count) override;
    long Write(const void* buffer, long count) override;
    long Seek(long offset, SeekOrigin origin) override;
    long GetSize() const override;

    bool IsOpen() const { return m_File != nullptr; }
    bool HasFailed() const { return m_Failed; }
    // What the system said when opening, writing or publishing last failed.
    std::string GetErrorText() const;
    // The same as the system's error number; 0 when it said nothing.
    int GetErrorCode() const { return m_Error; }

private:
    std::FILE* m_File = nullptr;
    std::string m_TargetPath;   // real name of a file being written
    std::string m_TempPath;     // its temporary name while open
    bool m_Failed = false;      // a write to this file fell short
    int m_Error = 0;            // errno of the last failure
};
