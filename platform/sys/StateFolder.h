#pragma once
#include <string>

namespace plat::sys {

// The user's state folder: $XDG_STATE_HOME when it is an absolute path, else
// $HOME/.local/state. Files that belong at a drive root go here. The folder may not exist yet.
std::string stateFolder();

}  // namespace plat::sys
