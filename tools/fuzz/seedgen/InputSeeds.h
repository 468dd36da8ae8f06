#pragma once
#include <filesystem>

namespace seedgen {

// Seeds of the import's inputs, written into <corpus>/<target>/ after the other generators ran
// (some are their seeds under another target): the input type detection (XML of each kind, a
// container, texts), the container input (plain and protected containers), repagination (the
// containers behind four bytes of choices), Sanction databases, Tvx packages as the package
// input prepares them (each transcript form, an annotated text, the other files), and small
// packages whose members state large sizes for the extraction guard.
void importInputSeeds(const std::filesystem::path& corpus, const std::filesystem::path& scratch);

// Seeds of the video synchronisation file as the case exports read it: files of the export
// tests' bundle maker, and the video-document target's seeds.
void videoExportSeeds(const std::filesystem::path& corpus, const std::filesystem::path& scratch);

// Seeds of the installer's readers: mimeapps.list and MIME glob files written by the
// file-association action (and update-mime-database where it is installed), and action
// parameters.
void installerSeeds(const std::filesystem::path& corpus, const std::filesystem::path& scratch);

}  // namespace seedgen
