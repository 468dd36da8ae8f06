/*
 * Reads the host name into a string and turns an errno failure into the error number callers
 * expect.
 */
#include "platform/sys/HostName.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sys/LastError.h"

namespace plat::sys {

bool hostName(std::string& name, unsigned long& error) {
    // The call is told of one byte less than the zeroed buffer has, so even a cut name stays
    // terminated.
    char buffer[HOST_NAME_MAX + 1] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0) {
        error = errorFromErrno(errno);
        return false;
    }
    name = buffer;
    error = 0;
    return true;
}

}  // namespace plat::sys
