#pragma once
#include <string>

namespace plat::sys {

// The name of the file that the build writes beside every program it makes (never installed).
inline constexpr const char* kBuildTreeFile = "tessaly-build-tree";

// For a program run from the build tree: the path that the file "tessaly-build-tree" beside the
// program (its real location) records under `name` ("lib" the modules, "docview-layout" and
// "pdf-check" the helper programs, "viewer" the viewer, "dtd" the DTDs); "" without the file or
// the name. An installed program has no such file: it finds its helpers beside itself only.
std::string buildTreePath(const std::string& name);

}  // namespace plat::sys
