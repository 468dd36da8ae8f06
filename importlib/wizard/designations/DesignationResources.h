#pragma once

namespace impora {

// Templates of the designations import wizard: the file pages, the review pages and the options
// dialogs, one each for annotations and for designations.
constexpr int IDD_ANNOTATION_OPTIONS = 400;
constexpr int IDD_ANNOTATIONS_FILE = 403;
constexpr int IDD_DESIGNATIONS_FILE = 1470;
constexpr int IDD_DESIGNATIONS_REVIEW = 1471;
constexpr int IDD_ANNOTATIONS_REVIEW = 1508;
constexpr int IDD_DESIGNATION_OPTIONS = 1509;

// Registers the templates and header strings above with the library's other resources; later
// calls do nothing.
void EnsureDesignationResources();

}  // namespace impora
