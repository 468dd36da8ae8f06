/*
 * Maps target names to the functions that run them, and raises a time limit that is too short for
 * a slow target. The functions are declared here by hand, with one signature, and the table in
 * allTargets takes their addresses. Preprocessor switches decide which optional entries a build
 * has. withUnitTimeout looks a target up in that same table, so a slow target's seconds are set in
 * its table entry and nowhere else.
 */
#include <cstdlib>

#include "tools/fuzz/targets/FuzzTargets.h"

namespace fuzz {

// These declarations must match the definitions exactly, namespace and parameter types included: a
// different parameter list would declare another overload, and the table's use of it would fail at
// link time. A new target needs both a declaration here and a table entry, or nothing can find it
// by name.
void fuzzLh5(const std::uint8_t* data, std::size_t size);
void fuzzIndexFiles(const std::uint8_t* data, std::size_t size);
void fuzzContainer(const std::uint8_t* data, std::size_t size);
void fuzzContainerPassword(const std::uint8_t* data, std::size_t size);
void fuzzPageItem(const std::uint8_t* data, std::size_t size);
void fuzzZip(const std::uint8_t* data, std::size_t size);
void fuzzXml(const std::uint8_t* data, std::size_t size);
void fuzzBundleXml(const std::uint8_t* data, std::size_t size);
void fuzzDib(const std::uint8_t* data, std::size_t size);
void fuzzTiff(const std::uint8_t* data, std::size_t size);
void fuzzAuxStream(const std::uint8_t* data, std::size_t size);
void fuzzLinkFile(const std::uint8_t* data, std::size_t size);
void fuzzBundleIndex(const std::uint8_t* data, std::size_t size);
void fuzzPackage(const std::uint8_t* data, std::size_t size);
void fuzzOcrWords(const std::uint8_t* data, std::size_t size);
// The first call builds a small index on disk and keeps it for the life of the process, so the
// first input costs more than later ones.
void fuzzSearchQuery(const std::uint8_t* data, std::size_t size);
void fuzzPexAuxData(const std::uint8_t* data, std::size_t size);
void fuzzPexPackage(const std::uint8_t* data, std::size_t size);
void fuzzImagePages(const std::uint8_t* data, std::size_t size);
void fuzzRtf(const std::uint8_t* data, std::size_t size);
void fuzzRtfToText(const std::uint8_t* data, std::size_t size);
void fuzzJbig2(const std::uint8_t* data, std::size_t size);
void fuzzJetFile(const std::uint8_t* data, std::size_t size);
// Declared in every build, but its table entry depends on TESSALY_FUZZ_DOCVIEW. A declaration that
// is never used needs no definition, so builds without the switch still link.
void fuzzMail(const std::uint8_t* data, std::size_t size);
#ifdef TESSALY_FUZZ_WIZARD
// Guarded by the same switch as its table entry; the two must change together, or the entry would
// name an undeclared function.
void fuzzWizardSanction(const std::uint8_t* data, std::size_t size);
#endif
#ifdef TESSALY_FUZZ_MEDIA
void fuzzMediaSeekPlace(const std::uint8_t* data, std::size_t size);
#endif
void fuzzHtmlFlatten(const std::uint8_t* data, std::size_t size);
// Has a switch of its own, apart from the one that html_flatten shares with mail, so a build can
// have either without the other.
void fuzzHtmlLayout(const std::uint8_t* data, std::size_t size);
void fuzzPageInfo(const std::uint8_t* data, std::size_t size);
void fuzzWordOffsets(const std::uint8_t* data, std::size_t size);
void fuzzOcrSax(const std::uint8_t* data, std::size_t size);
void fuzzTiffHeader(const std::uint8_t* data, std::size_t size);
void fuzzSignReply(const std::uint8_t* data, std::size_t size);
void fuzzVideoLocations(const std::uint8_t* data, std::size_t size);
void fuzzVideoSync(const std::uint8_t* data, std::size_t size);
void fuzzLoadFile(const std::uint8_t* data, std::size_t size);
void fuzzLoadFileDescription(const std::uint8_t* data, std::size_t size);
void fuzzCoverPage(const std::uint8_t* data, std::size_t size);
void fuzzTranscriptIndex(const std::uint8_t* data, std::size_t size);
void fuzzPdfText(const std::uint8_t* data, std::size_t size);
void fuzzDocviewModel(const std::uint8_t* data, std::size_t size);
void fuzzTextExhibit(const std::uint8_t* data, std::size_t size);
void fuzzImportText(const std::uint8_t* data, std::size_t size);
void fuzzAsciiImport(const std::uint8_t* data, std::size_t size);
void fuzzSanctionOptions(const std::uint8_t* data, std::size_t size);
void fuzzPtf(const std::uint8_t* data, std::size_t size);
void fuzzTvxPackage(const std::uint8_t* data, std::size_t size);
void fuzzTranscriptXml(const std::uint8_t* data, std::size_t size);
void fuzzTvxXml(const std::uint8_t* data, std::size_t size);
void fuzzTrn(const std::uint8_t* data, std::size_t size);
void fuzzTvxAnnotationPlaces(const std::uint8_t* data, std::size_t size);
void fuzzTrnAnnotationPlaces(const std::uint8_t* data, std::size_t size);
void fuzzZpxZpn(const std::uint8_t* data, std::size_t size);
void fuzzPresentation(const std::uint8_t* data, std::size_t size);
void fuzzInputType(const std::uint8_t* data, std::size_t size);
// Inputs over 4 MiB return at once, and the pauses between attempts to open a file are turned off
// for the whole process on the first call that gets past that size check.
void fuzzSanction(const std::uint8_t* data, std::size_t size);
// Takes tab-separated rows as its input, not a database file as fuzzSanction does, and ignores
// inputs over 1 MiB.
void fuzzSanctionImport(const std::uint8_t* data, std::size_t size);
void fuzzVideoExport(const std::uint8_t* data, std::size_t size);
void fuzzTvxInput(const std::uint8_t* data, std::size_t size);
void fuzzContainerInput(const std::uint8_t* data, std::size_t size);
void fuzzRepaginate(const std::uint8_t* data, std::size_t size);
void fuzzMimeApps(const std::uint8_t* data, std::size_t size);
void fuzzMimeGlobs(const std::uint8_t* data, std::size_t size);
void fuzzInstallParams(const std::uint8_t* data, std::size_t size);
void fuzzSqlBrowser(const std::uint8_t* data, std::size_t size);
void fuzzMigrateSettings(const std::uint8_t* data, std::size_t size);
void fuzzDesignationCsv(const std::uint8_t* data, std::size_t size);
void fuzzDesktopApps(const std::uint8_t* data, std::size_t size);
void fuzzIniProfile(const std::uint8_t* data, std::size_t size);
void fuzzLogLevel(const std::uint8_t* data, std::size_t size);
void fuzzOfficeBounds(const std::uint8_t* data, std::size_t size);
// Registered under TESSALY_FUZZ_DOCVIEW_MODEL, although fuzzRtf, which runs the same reader, is
// registered in every build.
void fuzzRtfPrintLayout(const std::uint8_t* data, std::size_t size);

const std::vector<Target>& allTargets() {
    // Built on the first call and kept until the program ends, so references to its entries stay
    // valid. A third value, such as the 30 for jbig2, is the least seconds one input must be
    // allowed; entries without it take Target's default. Names should stay unique, since the
    // lookup below does not stop at the first match.
    static const std::vector<Target> targets = {
        {"lh5", fuzzLh5},
        {"index_files", fuzzIndexFiles},
        {"container", fuzzContainer},
        {"container_password", fuzzContainerPassword},
        {"page_item", fuzzPageItem},
        {"zip", fuzzZip},
        {"xml", fuzzXml},
        {"bundle_xml", fuzzBundleXml},
        {"dib", fuzzDib},
        {"tiff", fuzzTiff},
        {"aux_stream", fuzzAuxStream},
        {"link_file", fuzzLinkFile},
        {"bundle_index", fuzzBundleIndex},
        {"package", fuzzPackage},
        {"ocr_words", fuzzOcrWords},
        {"search_query", fuzzSearchQuery},
        {"pex_aux_data", fuzzPexAuxData},
        {"pex_package", fuzzPexPackage},
        {"image_pages", fuzzImagePages},
        {"rtf", fuzzRtf},
        {"rtf_to_text", fuzzRtfToText},
        {"jbig2", fuzzJbig2, 30},
        {"jet_file", fuzzJetFile},
        {"ocr_sax", fuzzOcrSax},
        {"tiff_header", fuzzTiffHeader},
        {"sign_reply", fuzzSignReply},
        {"video_locations", fuzzVideoLocations},
        {"video_sync", fuzzVideoSync},
        {"load_file", fuzzLoadFile},
        {"load_file_description", fuzzLoadFileDescription},
        {"cover_page", fuzzCoverPage},
        {"transcript_index", fuzzTranscriptIndex},
        {"import_text", fuzzImportText},
        {"ascii_import", fuzzAsciiImport},
        {"sanction_options", fuzzSanctionOptions},
        {"ptf", fuzzPtf},
        {"tvx_package", fuzzTvxPackage},
        {"transcript_xml", fuzzTranscriptXml},
        {"tvx_xml", fuzzTvxXml},
        {"trn", fuzzTrn},
        {"tvx_annotation_places", fuzzTvxAnnotationPlaces},
        {"trn_annotation_places", fuzzTrnAnnotationPlaces},
        {"zpx_zpn", fuzzZpxZpn},
        {"presentation", fuzzPresentation},
        {"input_type", fuzzInputType},
        {"sanction", fuzzSanction},
        {"sanction_import", fuzzSanctionImport},
        {"tvx_input", fuzzTvxInput},
        {"container_input", fuzzContainerInput},
        {"repaginate", fuzzRepaginate},
        {"mimeapps", fuzzMimeApps},
        {"mime_globs", fuzzMimeGlobs},
        {"install_params", fuzzInstallParams},
        {"sql_browser", fuzzSqlBrowser},
        {"migrate_settings", fuzzMigrateSettings},
        {"designation_csv", fuzzDesignationCsv},
        {"desktop_apps", fuzzDesktopApps},
        {"ini_profile", fuzzIniProfile},
        {"log_level", fuzzLogLevel},
#ifdef TESSALY_FUZZ_WIZARD
        {"wizard_sanction", fuzzWizardSanction},
#endif
#ifdef TESSALY_FUZZ_VIDEO_EXPORT
        {"video_export", fuzzVideoExport},
#endif
#ifdef TESSALY_FUZZ_PDF
        {"pdf_text", fuzzPdfText},
#endif
#ifdef TESSALY_FUZZ_MEDIA
        {"media_seek_place", fuzzMediaSeekPlace},
#endif
#ifdef TESSALY_FUZZ_DOCVIEW
        {"mail", fuzzMail},
        {"html_flatten", fuzzHtmlFlatten},
#endif
#ifdef TESSALY_FUZZ_HTML_LAYOUT
        {"html_layout", fuzzHtmlLayout, 30},
#endif
#ifdef TESSALY_FUZZ_DOCVIEW_MODEL
        {"docview_model", fuzzDocviewModel, 30},
        {"office_bounds", fuzzOfficeBounds},
        {"rtf_print_layout", fuzzRtfPrintLayout},
#endif
#ifdef TESSALY_FUZZ_DOCVIEW_CONTENT
        {"page_info", fuzzPageInfo},
        {"word_offsets", fuzzWordOffsets},
        {"text_exhibit", fuzzTextExhibit},
#endif
    };
    return targets;
}

// Works on its own copy of the arguments, so the caller's list is unchanged. For jbig2, which
// needs 30, "-timeout=10" gains a following "-timeout=30", while "-timeout=60" stays as it is.
std::vector<std::string> withUnitTimeout(const std::string& target, std::vector<std::string> arguments) {
    int least = 0;
    for (const Target& candidate : allTargets())
        if (target == candidate.name) least = candidate.unitSeconds;
    // An unknown name leaves the minimum at 0 and ends here too, with the arguments untouched.
    if (least <= 0) return arguments;
    // Stays -1 when no timeout is given; nothing is then added, and the runner's own default
    // applies.
    int given = -1;
    // The search from position 0 matches only at the start of an argument, and 9 is the length of
    // "-timeout=". The last match wins: 10 followed by 60 counts as 60. Text that is not a number
    // reads as 0 and so counts as given.
    for (const std::string& argument : arguments)
        if (argument.rfind("-timeout=", 0) == 0) given = std::atoi(argument.c_str() + 9);
    // The larger value is appended and the earlier one left in place, which relies on the reader
    // of the arguments letting the last one win.
    if (given >= 0 && given < least) arguments.push_back("-timeout=" + std::to_string(least));
    return arguments;
}

}  // namespace fuzz
