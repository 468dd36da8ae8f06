/*
 * Saves an exhibit under a name the user picks, as a PEX copy, as the native file stored in it, or
 * as converted pages. Execute drives the work: it gets the source path, fills the metadata, asks
 * for the target and picks the way of saving from the target's extension. GetSaveAsTypes and
 * IsNativeTarget both rest on the native file name of page 0, so the source path and metadata must
 * be in place before they are used. CPubDocSaveAs supplies these two for a document of the bundle,
 * through the document controller and the exhibit-files service.
 */
#include "controllers/core/PubSaveAs.h"

#include "controllers/core/PubDocController.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/files/XFileName.h"
#include "foundation/text/ImageTypes.h"
#include "foundation/text/LogLocation.h"
#include "platform/text/CharClass.h"

namespace {

// Maps one native extension, with its dot, to the one or two types offered for it. An empty
// description marks the second slot as unused.
struct NativeEntry {
    const char* extension;
    SSaveAsType types[2];
};

// The native types the program names itself; the second type is empty for one-entry types.
const NativeEntry kNativeTypes[] = {
    {".rtf", {{"Rich Text (*.rtf)", "*.rtf", "rtf"}, {}}},
    {".doc", {{"Microsoft Word 97-2003 (*.doc)", "*.doc", "doc"}, {}}},
    {".docx", {{"Microsoft Word (*.docx)", "*.docx", "docx"}, {}}},
    {".wp", {{"WordPerfect File (*.wp)", "*.wp", "wp"}, {"WordPerfect File (*.wpd)", "*.wpd", "wpd"}}},
    {".wpd", {{"WordPerfect File (*.wp)", "*.wp", "wp"}, {"WordPerfect File (*.wpd)", "*.wpd", "wpd"}}},
    {".msg", {{"Microsoft Outlook File (*.msg)", "*.msg", "msg"}, {}}},
    {".htm", {{"Web Page (*.htm)", "*.htm", "htm"}, {"Web Page (*.html)", "*.html", "html"}}},
    {".html", {{"Web Page (*.htm)", "*.htm", "htm"}, {"Web Page (*.html)", "*.html", "html"}}},
    {".txt", {{"Plain Text File (*.txt)", "*.txt", "txt"}, {}}},
};

// The entries of a system filter text, each with the first extension of its pattern.
std::vector<SSaveAsType> parseFilter(const std::string& filter) {
    // Splits at every bar, so descriptions land at even positions and patterns at odd ones.
    // "Text|*.txt||" gives "Text", "*.txt" and an empty part.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < filter.size()) {
        const std::size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::vector<SSaveAsType> types;
    // Walks in pairs: a last part without a partner is ignored, and an empty description ends the
    // list.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty()) break;
        const std::string& pattern = parts[i + 1];
        // Takes the text between the first dot and the first semicolon. In "*.tif;*.tiff" the dot
        // is at 1 and the semicolon at 5, so 3 characters from position 2 give "tif".
        const std::size_t dot = pattern.find('.');
        const std::size_t end = pattern.find(';');
        const std::string extension =
            dot == std::string::npos
                ? std::string()
                : pattern.substr(dot + 1, end == std::string::npos ? end : end - dot - 1);
        types.push_back({parts[i], pattern, extension});
    }
    return types;
}

// Returns the last extension with its dot, so "a.tar.gz" gives ".gz". A dot before the last
// separator belongs to a folder: "C:\a.b\file" gives an empty string.
std::string extensionOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot);
}

}  // namespace

// Tries the fixed table first, then the image filter, and last builds a type from the extension
// itself. The result therefore has at least one entry unless the image filter text holds no
// complete pair.
std::vector<SSaveAsType> CPubSaveAs::GetNativeTypes(const std::string& extension) {
    for (const NativeEntry& entry : kNativeTypes)
        if (extension == entry.extension) {
            std::vector<SSaveAsType> types{entry.types[0]};
            if (!entry.types[1].description.empty()) types.push_back(entry.types[1]);
            return types;
        }
    // The filter lookup takes a file name, so a one-letter name is put in front: ".png" is asked
    // for as "x.png".
    const std::string name = "x" + extension;
    const std::string imageFilter = GetImageFileFilter(name.c_str());
    if (!imageFilter.empty()) return parseFilter(imageFilter + "|");
    // A type neither table knows: its own pattern.
    const std::string bare = extension.empty() || extension[0] != '.' ? extension : extension.substr(1);
    // For ".xyz" this gives the description "(*.xyz)", the pattern "*.xyz" and the extension
    // "xyz".
    return {{"(*." + bare + ")", "*." + bare, bare}};
}

// Writes the form that parseFilter reads: each description and pattern is followed by a bar, and
// one more bar closes the list, as in "Text|*.txt||". An empty list gives an empty string without
// the closing bar.
std::string CPubSaveAs::FilterText(const std::vector<SSaveAsType>& types) {
    std::string filter;
    for (const SSaveAsType& type : types) filter += type.description + "|" + type.pattern + "|";
    return types.empty() ? filter : filter + "|";
}

std::string CPubSaveAs::ProposedName(const std::string& name, const std::string& defaultExtension) {
    std::string proposed = name;
    // Slashes are replaced before the general pass so that they become hyphens, not underscores:
    // "Smith/Jones" with ".pex" gives "Smith-Jones.pex".
    for (char& c : proposed)
        if (c == '/') c = '-';
    XBaseFileName::ReplaceInvalidChars(proposed, '_');
    return proposed + defaultExtension;
}

CPubSaveAs::CPubSaveAs(const CContentId& id, EPubDocSaveType kind) : m_contentId(id), m_eKind(kind) {
    VXLogPPDebug(KVO_LOG_LOCATION("").c_str());
}

CPubSaveAs::~CPubSaveAs() {
    VXLogPPDebug(KVO_LOG_LOCATION("").c_str());
}

std::vector<SSaveAsType> CPubSaveAs::GetSaveAsTypes(std::string& defaultExtension, int& filterIndex) {
    // Set before anything can fail, so the early returns leave an index of 1 and ".pex" beside the
    // empty list. The index counts from 1.
    filterIndex = 1;
    defaultExtension = ".pex";
    IExhibitFiles* exhibits = GetExhibitFiles();
    SExhibitMetadata stored;
    if (!exhibits || !exhibits->ReadMetadata(m_strSourcePath, stored)) {
        VXLogPPDebug(KVO_LOG_LOCATION("Unable to read PEX AuxData").c_str());
        return {};
    }
    // Without the page 0 name the native type is unknown, and the choices below cannot be worked
    // out.
    if (stored.m_strPage0FileName.empty()) {
        VXLogPPDebug(KVO_LOG_LOCATION("Unable to retrieve page 0 filename from PEX AuxDataPage").c_str());
        return {};
    }
    const std::string native = extensionOf(stored.m_strPage0FileName);
    std::vector<SSaveAsType> types;
    if (!stored.m_bIsImage) {
        // A document that is not an image is offered as itself only: its exhibit and its native file.
        types.push_back({"PEX File (*.pex)", "*.pex", "pex"});
        // When the native file is itself a PEX, the entry above already covers it and a second one
        // would be a duplicate.
        if (!plat::text::equalNoCase(native, ".pex"))
            for (const SSaveAsType& type : GetNativeTypes(native)) types.push_back(type);
    } else {
        std::vector<std::string> firsts;
        types = parseFilter(exhibits->BuildSaveAsFilter({"x.tif", "x.jpg", "x.pex", "x.png"}, firsts));
        bool listed = false;
        for (const SSaveAsType& type : types)
            listed = listed || plat::text::equalNoCase("." + type.extension, native);
        // The native type is added only when none of the entries has its extension as the first of
        // its pattern.
        if (!listed && !native.empty())
            for (const SSaveAsType& type : GetNativeTypes(native)) types.push_back(type);
    }
    const std::string wanted = m_eKind == kPubDocSaveNative  ? native
                               : m_eKind == kPubDocSaveImage ? (stored.m_bIsImage ? ".tif" : ".png")
                                                             : ".pex";
    // Picks the first entry with the wanted extension. For a .docx document saved as native the
    // list is PEX, then Word, so the index is 2 and the default ".docx".
    for (std::size_t i = 0; i < types.size(); ++i)
        if (plat::text::equalNoCase("." + types[i].extension, wanted)) {
            filterIndex = static_cast<int>(i) + 1;
            defaultExtension = "." + types[i].extension;
            return types;
        }
    // The wanted type is not offered, so the last entry is preselected. Asking for an image of a
    // .docx document wants ".png", which is not in its list, and again ends at index 2 with
    // ".docx".
    if (!types.empty()) {
        filterIndex = static_cast<int>(types.size());
        defaultExtension = "." + types.back().extension;
    }
    return types;
}

// Tells whether the target can take the stored native file as it is. Sibling extensions count too:
// a stored .htm page may be saved as .html. It reads m_auxData, so FillAuxData must have run, and
// a missing extension on either side gives false.
bool CPubSaveAs::IsNativeTarget(const std::string& target) const {
    const std::string extension = extensionOf(target);
    const std::string native = extensionOf(m_auxData.m_strPage0FileName);
    if (extension.empty() || native.empty()) return false;
    for (const SSaveAsType& type : GetNativeTypes(native))
        if (plat::text::equalNoCase("." + type.extension, extension)) return true;
    // Still needed after the loop, because a type holds only the first extension of its pattern: a
    // native ".tiff" would not match an entry whose extension is "tif".
    return plat::text::equalNoCase(extension, native);
}

bool CPubSaveAs::Execute(bool reportFailure) {
    VXLogPPDebug(KVO_LOG_LOCATION("").c_str());
    // Stands in the failure message when no target was chosen before the save ended.
    std::string target = "*UNDEFINED*";
    bool saved = false;
    try {
        // The source path comes first because CPubDocSaveAs::FillAuxData and GetSaveAsTypes both
        // read the exhibit at m_strSourcePath.
        m_strSourcePath = GetSourcePexPath();
        FillAuxData(m_auxData);
        const std::string chosen = GetSavePathname();
        if (!chosen.empty()) {
            target = chosen;
            const std::string extension = extensionOf(target);
            // "C:\out\Ex 1.tif" splits into the folder "C:\out\" with its separator, the name "Ex
            // 1.tif" and the title "Ex 1". The extension is always a tail of the name, so the
            // subtraction for the title cannot go below zero.
            const std::size_t slash = target.find_last_of("/\\");
            const std::string folder =
                slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
            const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
            const std::string title = name.substr(0, name.size() - extension.size());
            IExhibitFiles* exhibits = GetExhibitFiles();
            // The order decides the result: a .pex target gets an exhibit copy, and a native match
            // gets the stored file extracted without conversion. Only an image reaches the
            // conversion. A document that is not an image, given any other extension, leaves saved
            // false.
            if (plat::text::equalNoCase(extension, ".pex")) {
                FillAuxData(m_auxData);
                saved = SaveAsPEX(target);
            } else if (IsNativeTarget(target)) {
                saved = SaveAsNative(target);
            } else if (m_auxData.m_bIsImage && exhibits) {
                // Another type than the stored file's: the pages are converted, when the image
                // library writes that type.
                saved = exhibits->SavePagesAs(m_strSourcePath, folder, title, extension);
            }
        }
    } catch (CVXException* error) {
        // Exceptions from the steps above end as a false result and do not reach the caller of
        // Execute.
        LogVXException(error, __FILE__, __LINE__, true);
        saved = false;
    } catch (...) {
        saved = false;
    }
    // With reportFailure off, the return value is the only sign of a failure for the caller.
    if (!saved && reportFailure) {
        std::string message;
        FormatVXError(message, "Failed to save %s to %s", m_strSourcePath.c_str(), target.c_str());
        ReportVXException(new CVXException(0, message.c_str(), nullptr, __FILE__, __LINE__), nullptr, true);
    }
    return saved;
}

bool CPubSaveAs::SaveAsNative(const std::string& target) {
    VXLogPPDebug(KVO_LOG_LOCATION("").c_str());
    IExhibitFiles* exhibits = GetExhibitFiles();
    // An absent exhibit-files service counts as a failed save, and the log line below is written
    // either way.
    const bool saved = exhibits && exhibits->ExtractNativeFile(m_strSourcePath, target);
    VXLogPPDebugF("Save of input PEX file 0 as %s %s", target.c_str(), saved ? "succeeded" : "failed");
    return saved;
}

bool CPubSaveAs::SaveAsPEX(const std::string& target) {
    VXLogPPDebug(KVO_LOG_LOCATION("").c_str());
    IExhibitFiles* exhibits = GetExhibitFiles();
    // The copy is given m_auxData, so whatever FillAuxData last put there goes with the new file.
    // Execute refills it just before this call.
    const bool saved = exhibits && exhibits->CopyWithMetadata(m_strSourcePath, target, m_auxData);
    VXLogPPDebugF("Save of PEX %s as PEX %s with AuxData %s", m_strSourcePath.c_str(), target.c_str(),
                  saved ? "succeeded" : "failed");
    return saved;
}

CPubDocSaveAs::CPubDocSaveAs(const CContentId& id, EPubDocSaveType kind) : CPubSaveAs(id, kind) {
    VXLogPPDebug(KVO_LOG_LOCATION("").c_str());
}

CPubDocSaveAs::~CPubDocSaveAs() {
    VXLogPPDebug(KVO_LOG_LOCATION("").c_str());
}

std::string CPubDocSaveAs::GetSourcePexPath() {
    // An empty string is the only sign of failure here; the result of GetDocumentPath is not
    // passed on.
    cui::CPubDocController* documents = RqxGetPubDocController();
    std::string path;
    if (documents) documents->GetDocumentPath(m_contentId, path);
    return path;
}

bool CPubDocSaveAs::FillAuxData(SExhibitMetadata& data) {
    VXLogPPDebug(KVO_LOG_LOCATION("").c_str());
    // The exhibit's own metadata (its record and the native file name of its first page).
    IExhibitFiles* exhibits = GetExhibitFiles();
    // Reads from m_strSourcePath, which Execute has to set before calling this. It returns false
    // when the service is absent or the read fails.
    return exhibits && exhibits->ReadMetadata(m_strSourcePath, data);
}
