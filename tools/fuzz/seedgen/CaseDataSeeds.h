#pragma once
#include <filesystem>

namespace seedgen {

// Writes the seeds of the portable transcript target into <corpus>/ptf/ (files of the PTF test
// generator, with every section kind, both line ends and the begin=begin loop case).
void ptfSeeds(const std::filesystem::path& corpus);
// Writes the seeds of the Tvx package target into <corpus>/tvx_package/: packages of a header
// and an archive from the zip test writer, with plain, encrypted, repeated and hostile names.
void tvxPackageSeeds(const std::filesystem::path& corpus);
// Adds Sanction databases (tables Info, Main and MPEGS) to <corpus>/jet_file/, written by the
// Jet 4 writer through the scratch folder.
void sanctionJetSeeds(const std::filesystem::path& corpus, const std::filesystem::path& scratch);

}  // namespace seedgen
