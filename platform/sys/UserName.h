#pragma once
#include <string>

namespace plat::sys {

// The login name of the user running the process: the name of the effective user id in the
// password database, else $USER or $LOGNAME, else the user id as decimal text. Never empty.
std::string userName();

}  // namespace plat::sys
