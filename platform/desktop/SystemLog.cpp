/*
 * Hands one line to syslog as a user-facility warning; "%s" keeps any percent signs in it literal.
 */
#include "platform/desktop/SystemLog.h"

#include <syslog.h>

namespace platform {

void WriteSystemLog(const std::string& line)
{
    syslog(LOG_USER | LOG_WARNING, "%s", line.c_str());
}

} // namespace platform
