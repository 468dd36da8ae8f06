#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace bench {

// Runs `work` and gives the number of files created below `folder` meanwhile, counting files
// that were created and removed again, and files in folders created during the run. Watching
// costs time, so benchmarks count in a run of their own, not in a timed one.
std::size_t CountCreatedFiles(const std::string& folder, const std::function<void()>& work);

}  // namespace bench
