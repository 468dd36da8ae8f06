#pragma once
#include <string>

namespace plat::sys {

// The computer's host name (as gethostname gives it). False when it cannot be read; `error`
// is then the Windows error number of the failure.
bool hostName(std::string& name, unsigned long& error);

}  // namespace plat::sys
