/*
 * Converts between filesystem paths and the "file:" URLs the recoder hands to FFmpeg.
 */
#include "media/recoder/RetortUrl.h"

#include <system_error>

std::string FileUrlFromPath(const std::filesystem::path& path)
{
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec || path.empty())
        return {};
    return "file://" + absolute.string();
}

std::string PathOfFileUrl(const std::string& url)
{
    // "file:/tmp/a.avi" gives "/tmp/a.avi".
    static const std::string scheme = "file:";
    if (url.compare(0, scheme.size(), scheme) == 0)
        return url.substr(scheme.size());
    return url;
}
