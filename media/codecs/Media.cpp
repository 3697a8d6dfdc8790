/*
 * Routes file loads and saves through the stream methods on an opened file stream.
 */
#include "media/codecs/Media.h"

#include "LowCoreBase/base/Stream.h"

namespace Media {

bool CMedia::LoadFromFile(const std::string& path)
{
    CFileStream file;
    if (!file.Open(path, CFileStream::modeRead))
        return false;
    return LoadFromStream(&file);
}

bool CMedia::SaveToFile(const std::string& path)
{
    CFileStream file;
    if (!file.Open(path, CFileStream::modeWrite))
        return false;
    if (!SaveToStream(&file)) {
        // Discarded rather than closed, so a partial write does not keep the file.
        file.Discard();
        return false;
    }
    // The Close result is the answer, so a failing final flush still reports false.
    return file.Close();
}

} // namespace Media
