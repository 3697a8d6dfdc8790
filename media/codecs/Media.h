#pragma once

#include <cstdint>
#include <string>

class CStream;

namespace Media {

// A media object that loads itself from and saves itself to byte streams and files.
class CMedia {
public:
    virtual ~CMedia() = default;

    virtual bool LoadFromStream(CStream* stream) = 0;
    // False when the file cannot be opened.
    virtual bool LoadFromFile(const std::string& path);
    virtual bool SaveToStream(CStream* stream) = 0;
    // The file takes its name only when everything was written; false otherwise.
    virtual bool SaveToFile(const std::string& path);

    virtual std::uint8_t* GetData() = 0;
    virtual const std::uint8_t* GetData() const = 0;
    virtual unsigned long GetDataSize() const = 0;
};

} // namespace Media
