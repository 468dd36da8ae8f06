/*
 * Saves the current bundle as a version 4 bundle: it copies the folder, then rewrites the copy so
 * that its exhibits are image packages. Export runs the steps in a fixed order, because the later
 * ones read and change the bundle.xml and the documents that the folder copy has put in the
 * target. For each exhibit, one of the converters or RenderDocument fills m_arrPageFiles, BuildV1
 * packs those pages, and the locator is then pointed at the new package. Progress and cancelling
 * run through ProgressStep, which sets m_bCancelled; the steps test that flag and stop early, and
 * Export turns it into a false result.
 */
#include "exchange/ui/Pub4BundleExporter.h"

#include <cctype>
#include <cstdio>
#include <set>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/Bundle.h"
#include "bundle/model/BundleElements.h"
#include "bundle/model/PubBundle.h"
#include "bundle/xml/BundleXMLDoc.h"
#include "controllers/core/OptionsController.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "exchange/ExportText.h"
#include "foundation/imaging/DibApi.h"
#include "images/engine/ImageManager.h"
#include "images/exhibits/PEXFile.h"
#include "images/exhibits/PdfExportOptions.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/WriterPEX.h"
#include "platform/fs/FileSystem.h"
#include "platform/gfx/Image.h"
#include "platform/text/CharClass.h"
#include "platform/ui/frame/Desktop.h"
#include "shell/kit/GenericProgress.h"

#ifdef TESSALY_HAVE_BUNDLE_RENDER
#include "bundle/render/StellentCtlr.h"
#endif

namespace {

constexpr const char* kCaption = "Save Zevudezir 4 Bundle";
constexpr const char* kConverting = "Converting exhibits...";

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

std::string withSeparator(std::string path) {
    if (!path.empty() && !isSeparator(path.back())) path += '/';
    return path;
}

// Gives "." for a bare file name, so the result can still be joined with a further part.
std::string folderOf(const std::string& path) {
    const std::size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? std::string(".") : path.substr(0, at);
}

// The path without the extension of its last part.
std::string withoutExtension(const std::string& path) {
    // The dot counts only when it lies in the last part: "/out/v1.2/Case" is unchanged, while
    // "/out/Case.v1.xml" gives "/out/Case.v1".
    const std::size_t dot = path.rfind('.');
    const std::size_t separator = path.find_last_of("/\\");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return path;
    return path.substr(0, dot);
}

// The path's parts with "." and ".." resolved, separators of either kind; false when ".." would
// climb above the start.
bool normalParts(const std::string& path, std::vector<std::string>& parts) {
    parts.clear();
    std::string part;
    // Closes the part gathered so far. Empty parts, from doubled or leading separators, and "."
    // add nothing; ".." takes back the part before it. "/a/./b/../c" therefore gives "a", "c". The
    // root is not recorded, so whoever joins the parts again must put it back.
    auto flush = [&]() {
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else {
            parts.push_back(part);
        }
        part.clear();
        return true;
    };
    for (char c : path) {
        if (isSeparator(c)) {
            if (!flush()) return false;
        } else {
            part += c;
        }
    }
    // The last part has no separator after it and needs its own flush.
    return flush();
}

bool equalNoCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    // Both texts must end together, so "PDF" does not match "PDFX".
    return i == a.size() && !b[i];
}

// The pattern must take one text and two integers, in that order. A long exhibit name is cut at
// the buffer's size.
std::string format(const char* pattern, const std::string& text, int a, int b) {
    char line[512];
    std::snprintf(line, sizeof line, pattern, text.c_str(), a, b);
    return line;
}

// The picture as the bitmap saver takes it.
DibCanvas canvasOf(const plat::gfx::Image& image) {
    DibCanvas canvas(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const plat::gfx::Color c = image.pixel(x, y);
            // Packed as 0x00RRGGBB: red 255, green 128 and blue 0 give 0xFF8000.
            canvas.pixel(x, y) = static_cast<std::uint32_t>(plat::gfx::redOf(c)) << 16 |
                                 static_cast<std::uint32_t>(plat::gfx::greenOf(c)) << 8 |
                                 static_cast<std::uint32_t>(plat::gfx::blueOf(c));
        }
    return canvas;
}

// Reports an exception escaping one exhibit's conversion; the export goes on.
template <class Work>
bool Guarded(Work&& work) {
    try {
        return work();
    } catch (CVXException* e) {
        ReportVXException(e, nullptr, true);
    } catch (...) {
        ReportUnknownException(nullptr);
    }
    // Reached only after an exception. The caller treats it like a conversion that built nothing,
    // so the locator is left alone and the export's result becomes false.
    return false;
}

}  // namespace

CPub4BundleExporter::CPub4BundleExporter(const std::string& target, plat::ui::Window*)
    : m_strTarget(target) {}

CPub4BundleExporter::~CPub4BundleExporter() {
    // Closes the window also when Export is left by an exception; after a normal end it finds
    // nothing to close.
    ProgressEnd();
}

// Accepts the 36-character form, bare or in braces: hexadecimal digits with dashes at 8, 13, 18
// and 23. Text that passes holds no separator and no dot, which is why the callers may build file
// names from it. The braces are removed for the test only; callers go on using the text as given.
bool CPub4BundleExporter::IsGuidText(const std::string& text) {
    std::string core = text;
    if (core.size() == 38 && core.front() == '{' && core.back() == '}') core = core.substr(1, 36);
    if (core.size() != 36) return false;
    for (std::size_t i = 0; i < core.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? core[i] != '-' : !std::isxdigit(static_cast<unsigned char>(core[i]))) return false;
    }
    return true;
}

std::string CPub4BundleExporter::CollapseSeparators(const std::string& path) {
    const bool network = path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
    std::string out;
    for (char c : path) {
        if (c == '\\' && !out.empty() && out.back() == '\\') continue;
        out += c;
    }
    // The loop has also reduced the leading pair of a network path to one backslash, so one is put
    // back: "\\srv\\x" gives "\\srv\x". Forward slashes are not collapsed.
    return network ? "\\" + out : out;
}

// True only for a path strictly below the folder. Whole parts are compared, so "/out/Case2/x" is
// not inside "/out/Case", which a plain prefix test would accept. A path that climbs above its
// start is refused.
bool CPub4BundleExporter::InsideTarget(const std::string& folder, const std::string& path) {
    std::vector<std::string> target, parts;
    if (!normalParts(folder, target) || !normalParts(path, parts)) return false;
    if (parts.size() <= target.size()) return false;
    for (std::size_t i = 0; i < target.size(); ++i)
        if (parts[i] != target[i]) return false;
    return true;
}

std::string CPub4BundleExporter::FreshWorkFolder() {
    // The counter goes up with each call, so exhibits whose page files have the same names, such
    // as page_0.jpg, do not overwrite each other.
    const std::string folder = m_tempFolder.GetPath() + "/work" + std::to_string(++m_nWorkFolders);
    plat::fs::makeDirectory(folder);
    return folder;
}

void CPub4BundleExporter::ProgressBegin(int range, const char* caption, const char* firstLabel,
                                        const char* secondLabel) {
    // The window is made once and reused by later calls. A null label leaves the present text as
    // it is.
    if (!m_spProgress) {
        m_spProgress = std::make_shared<CGenericProgress>(plat::ui::mainWindow(), true, false, false);
        m_spProgress->Create();
    }
    m_spProgress->Begin(caption, range);
    if (firstLabel) m_spProgress->SetMessage(firstLabel);
    if (secondLabel) m_spProgress->SetDetail(secondLabel);
    m_spProgress->Show();
}

// The detail label comes before the message here, the reverse of ProgressBegin. A delta of 0 moves
// nothing but still picks up a cancel, and the flag, once set, is not cleared again. Without a
// window the call does nothing, so no cancel can be noticed then.
void CPub4BundleExporter::ProgressStep(int delta, const char* secondLabel, const char* firstLabel) {
    if (!m_spProgress) return;
    m_spProgress->Step(delta);
    if (secondLabel) m_spProgress->SetDetail(secondLabel);
    if (firstLabel) m_spProgress->SetMessage(firstLabel);
    if (m_spProgress->IsCancelled()) m_bCancelled = true;
}

void CPub4BundleExporter::ProgressEnd() {
    m_spProgress.reset();
}

void CPub4BundleExporter::PageProgress(int pageIndex) {
    if (!m_spProgress || m_nPageCount == 0) return;
    const std::string label = format("%s: Page %d of %d", m_strProgressLabel, pageIndex + 1, m_nPageCount);
    // An exhibit owns 1000 units of the bar, shared among its pages by whole division: 3 pages
    // take 333 each and leave 1 over. The test above also keeps a page count of 0 from being
    // divided by.
    ProgressStep(1000 / m_nPageCount, label.c_str(), kConverting);
}

void CPub4BundleExporter::OnPageExtracted(int pageIndex, int) {
    PageProgress(pageIndex);
}

// A plain function for the image manager's callback; the exporter itself travels as the untyped
// data. Page indexes start at 0 and are shown from 1.
void CPub4BundleExporter::PageProgressCallback(short pageIndex, void* exporter) {
    static_cast<CPub4BundleExporter*>(exporter)->PageProgress(pageIndex);
}

void CPub4BundleExporter::CopyProgressCallback(const char*, int percent, void* exporter) {
    auto* self = static_cast<CPub4BundleExporter*>(exporter);
    if (!self->m_spProgress) return;
    char label[64];
    std::snprintf(label, sizeof label, "File %d of %d...", self->m_nCurrentFile, self->m_nFileCount);
    int step = 0;
    // The label was made before the counter moves, so it still names the file just finished. The
    // 200 units must match the share per file in Export's range.
    if (percent == 100) {
        ++self->m_nCurrentFile;
        step = 200;
    }
    self->ProgressStep(step, label, nullptr);
}

// The result is true only when the steps that count succeeded and the user did not cancel. A
// cancel takes nothing back: what has been written to the target so far stays there.
bool CPub4BundleExporter::Export(bool viewer) {
    CBundleManager* bundles = GetBundleManager();
    if (!bundles) return false;
    // The chosen name without its extension names the folder, in the spelling the user chose.
    m_strSource = withSeparator(bundles->GetCurrentBundleFolder());
    // "/out/Case.xml" becomes the folder "/out/Case/". The later steps append names straight to
    // this text and rely on the closing separator.
    m_strTarget = withSeparator(withoutExtension(m_strTarget));

    // The total counts what is copied: the bundle's files as the copy meets them (empty ones
    // included) and the videos copied beside them.
    CBundleFolderCopy copy(false, false, false, &CopyProgressCallback, this);
    const int fileCount = copy.CountFiles(m_strSource, std::string()) +
                          static_cast<int>(VideosToCopy(m_strSource).size());
    const int exhibitCount = bundles->GetCurrentBundle()->GetPortableExhibitCount();

    m_nFileCount = fileCount;
    m_nCurrentFile = 1;
    // 3 exhibits and 10 files give 3 * 1000 + 10 * 200 = 5000. The steps taken later use the same
    // shares, or the bar would end short or overrun.
    m_nProgressRange = exhibitCount * 1000 + fileCount * 200;
    char label[64];
    std::snprintf(label, sizeof label, "File %d of %d...", 1, fileCount);
    ProgressBegin(m_nProgressRange, kCaption, "Copying bundle files...", label);

    // The folders above the target are made first; the copy makes the target itself.
    for (std::size_t at = m_strTarget.find_first_of("/\\", 1);
         at != std::string::npos && at + 1 < m_strTarget.size();
         at = m_strTarget.find_first_of("/\\", at + 1)) {
        const std::string folder = m_strTarget.substr(0, at);
        if (!plat::fs::isDirectory(folder)) plat::fs::makeDirectory(folder);
    }
    std::string source = m_strSource, target = m_strTarget, sub;
    bool ok = copy.CopyFolder(source, sub, target);
    if (!ok)
        VXLogPPErrorF("Save Zevudezir 4 Bundle: copying %s to %s failed", m_strSource.c_str(),
                      m_strTarget.c_str());

    // The call stands before "&& ok", so the step runs even after an earlier failure and the
    // failure is still kept. Exhibits come first, then links: both load bundle.xml from disk and
    // save it, so the second starts from the first one's result. A missing video is only logged
    // and does not change the result.
    if (!m_bCancelled) ok = CheckAndFixPdfExport(m_strTarget, viewer) && ok;
    if (!m_bCancelled) ok = FixTranscriptLinks(m_strTarget) && ok;
    if (!m_bCancelled) CopyVideoFiles(m_strTarget);
    ProgressEnd();
    return ok && !m_bCancelled;
}

// The transcripts come from the open bundle, while the synchronisation documents are read below
// the given folder. Export calls this on the source to count the videos, and CopyVideoFiles calls
// it on the target once those documents have been copied there.
std::vector<CPub4BundleExporter::SVideoCopy> CPub4BundleExporter::VideosToCopy(const std::string& folder) {
    // The videos lie outside the bundle folder, where the synchronisation or the player's
    // remembered folder says; the saved bundle carries a copy of each in its "Videos" folder, as
    // the case database export does.
    std::vector<SVideoCopy> videos;
    CBundleManager* bundles = GetBundleManager();
    CPubBundle* bundle = bundles ? bundles->GetCurrentBundle() : nullptr;
    if (!bundle) return videos;
    std::set<std::string> names;
    for (const auto& [guid, record] : bundle->GetTranscriptMap()) {
        (void)record;
        // The GUID names the synchronisation document.
        if (!IsGuidText(guid)) continue;
        std::vector<CCaseVideo> sources;
        if (!ReadCaseVideoSources(folder + "Video/" + guid + ".xml", sources)) continue;
        for (const CCaseVideo& source : sources) {
            const std::string name = exporttext::Safe(exporttext::FileNamePart(source.sourcePath));
            // One copy of each file name: the player looks a video up by its name.
            if (names.insert(name).second) videos.push_back(SVideoCopy{guid, source, name});
        }
    }
    return videos;
}

int CPub4BundleExporter::CopyVideoFiles(const std::string& target) {
    const std::string folder = target + "Videos";
    int copied = 0;
    for (const SVideoCopy& video : VideosToCopy(target)) {
        // Made inside the loop, so a bundle without videos gets no empty folder.
        if (!plat::fs::isDirectory(folder)) plat::fs::makeDirectory(folder);
        // Counted as the bundle's files are.
        CopyProgressCallback(video.source.sourcePath.c_str(), 0, this);
        if (CopyCaseVideoFile(video.source, video.guid, folder + "/" + video.name))
            ++copied;
        else
            VXLogPPWarnF("Save Zevudezir 4 Bundle: the video %s of %s was not found; the saved bundle "
                         "has no copy of it",
                         video.source.sourcePath.c_str(), video.guid.c_str());
        // Reported as finished even when the video was not found, because its 200 units are
        // already part of the range.
        CopyProgressCallback(video.source.sourcePath.c_str(), 100, this);
    }
    return copied;
}

// "Path" is pointed at the image package in the V1 folder, while "PathV2" names the package
// directly under Exhibits. A locator that already has a "PathV2" keeps it, so a second pass does
// not add another.
void CPub4BundleExporter::UpdateLocator(XmlNodePtr locator, const std::string& guid) {
    if (XmlNodePtr path = XMLDoc::FindChildNode(locator, "Path"))
        XMLDoc::PutNodeText(path, ".\\Exhibits\\V1\\" + guid + ".pex");
    if (XMLDoc::FindChildNode(locator, "PathV2")) return;
    XmlDocumentPtr document = locator.ownerDocument();
    XmlNodePtr added = document.createElement("PathV2");
    if (!added) return;
    added.setAttribute("Type", "RELATIVE");
    added.setText(".\\Exhibits\\" + guid + ".pex");
    locator.appendChild(added);
}

// Packs the files in m_arrPageFiles, in their order, as the exhibit's pages. The caller must have
// filled that list, and CheckAndFixPdfExport must have set m_strExhibitFolder. A null ocrPath
// means that no OCR file is handed over.
bool CPub4BundleExporter::BuildV1(const std::string& guid, CPexAuxData* record, const std::string* ocrPath) {
    const std::string v1 = m_strExhibitFolder + "/V1";
    if (!plat::fs::isDirectory(v1)) plat::fs::makeDirectory(v1);
    const std::uint16_t result =
        CPEXFileFactory::ConstructImagePEXFile(v1 + "/" + guid + ".pex", &m_arrPageFiles, record, 1, ocrPath);
    if (result != PEX_CONSTRUCT_OK)
        VXLogPPErrorF("Save Zevudezir 4 Bundle: the image exhibit of %s was not built (%u)", guid.c_str(),
                      static_cast<unsigned>(result));
    return result == PEX_CONSTRUCT_OK;
}

bool CPub4BundleExporter::CheckAndFixPdfExport(std::string& target, bool viewer) {
    ProgressStep(0, "Gathering info...", kConverting);
    // True here does not hide the cancel: Export tests the flag itself.
    if (m_bCancelled) return true;
    CBundle bundle(target + "bundle.xml", false);
    if (!bundle.IsLoaded()) return true;
    // Without options ConvertPdfExhibit gives up, while RenderDocument falls back to a resolution
    // of 150.
    if (COptionsController* options = RqxGetOptionsController())
        m_pPdfOptions = options->GetPdfExportOptions(viewer);

    bool ok = true;
    const XmlNodeListPtr exhibits = bundle.GetDocumentElement().selectNodes("//BundlePortableExhibit");
    const std::size_t count = exhibits ? exhibits.length() : 0;
    for (std::size_t i = 0; i < count && !m_bCancelled; ++i) {
        const XmlNodePtr exhibit = exhibits.item(i);
        // These members carry data to the converters and must start empty, or an exhibit could
        // receive the pages or OCR text of the one before it.
        m_arrPageFiles.clear();
        m_spAuxData.reset();
        m_spOcrFile.reset();
        XmlNodePtr locator = XMLDoc::FindChildNode(exhibit, "Locator");
        if (!locator) continue;
        const std::string guid = XMLDoc::GetAttributeValue(exhibit, "GUID");
        // The GUID names the new package: only a GUID text is taken.
        if (!IsGuidText(guid)) {
            VXLogPPWarnF("Save Zevudezir 4 Bundle: skipped an exhibit whose GUID is not a GUID: %s",
                         guid.c_str());
            continue;
        }
        const CBundleLocator wrapper(*bundle.GetDocument(), locator);
        const std::string path = CollapseSeparators(GetLocatorFullPath(wrapper, &bundle));
        if (!InsideTarget(target, path)) {
            VXLogPPWarnF(
                "Save Zevudezir 4 Bundle: skipped the exhibit %s, whose file lies outside the bundle: %s",
                guid.c_str(), path.c_str());
            continue;
        }
        // The resolved path, "." and ".." parts gone, with the host's separators.
        std::vector<std::string> parts;
        // The result needs no test: InsideTarget has already split this same path successfully.
        normalParts(path, parts);
        std::string resolved;
        for (const std::string& part : parts) resolved += "/" + part;
        m_strExhibitPath = resolved;
        m_strExhibitFolder = folderOf(resolved);
        auto reader = std::make_unique<CReaderPEX>();
        if (!reader->Open(resolved.c_str())) continue;
        m_spAuxData = std::make_shared<CPexAuxData>();
        if (!reader->ReadAuxData(m_spAuxData.get(), PEX_AUX_ALL)) continue;
        // An exhibit without a number takes its name as the number.
        if (m_spAuxData->m_strExhibitNumber.empty()) m_spAuxData->m_strExhibitNumber = m_spAuxData->m_strName;
        m_nPageCount = static_cast<int>(m_spAuxData->m_dwTotalPages);

        // The first page's type decides how the whole exhibit is converted.
        const CPexAuxDataPage* first =
            m_spAuxData->m_Pages.empty() ? nullptr : m_spAuxData->m_Pages.front().get();
        const std::string type = first ? first->m_strType : std::string();
        bool built = false;
        if (first && (equalNoCase(type, "PDF") || equalNoCase(type, "PNG") || equalNoCase(type, "JBIG2"))) {
            m_spAuxData->m_strType = "Image";
            m_strExhibitName = m_spAuxData->m_strName;
            m_strProgressLabel = m_strExhibitName;
            // Only the PDF conversion reads this page file, and it refuses an empty path. The PNG
            // and JBIG2 conversions work from the package at m_strExhibitPath.
            if (!reader->GetPageFile(first, m_strPageSource)) m_strPageSource.clear();
            if (m_spAuxData->m_bHasOcr) {
                m_spOcrFile = std::make_shared<CAddFilePEX>();
                if (reader->GetOcrFile(m_spOcrFile->m_strSource))
                    m_spOcrFile->m_strID = m_spAuxData->m_strGUID;
                else
                    m_spOcrFile.reset();
            }
            if (equalNoCase(type, "PDF"))
                built = Guarded([&] { return ConvertPdfExhibit(exhibit); });
            else if (equalNoCase(type, "PNG"))
                built = Guarded([&] { return ConvertPngExhibit(exhibit); });
            else
                built = Guarded([&] { return ConvertJbig2Exhibit(exhibit); });
        } else if (m_spAuxData->m_bIsImage) {
            // The reader is released before the package it was reading is rewritten in place.
            reader.reset();
            if (!WritePEXAuxData(resolved.c_str(), m_spAuxData.get())) {
                VXLogPPErrorF(" Unable to rewrite auxdata for %s", resolved.c_str());
                ok = false;
            }
            // No pages are reported on this path, so the exhibit's full share is taken at once.
            // The locator is not touched, since no new package was made.
            ProgressStep(1000, nullptr, nullptr);
            continue;
        } else {
            reader.reset();
            bool rendered = false;
            // A false return ends the loop and the whole step. When only "rendered" is false, the
            // exhibit counts as not built and the loop goes on, unless the user cancelled.
            if (!RenderDocument(guid, rendered)) {
                if (CVXLogger::GetLogger() && CVXLogger::GetLogger()->LoggingAtLevel(3))
                    VXLogPPErrorF("Failed to print VT doc to file.\tPub4BundleExporter %d %s", __LINE__,
                                  "bool CPub4BundleExporter::CheckAndFixPdfExport(std::string&, bool)");
                return false;
            }
            built = rendered;
        }
        // Tested before "built", so a cancelled conversion is not counted as a failed one.
        if (m_bCancelled) break;
        if (!built) {
            // The locator keeps naming the current file, which is still there.
            ok = false;
            continue;
        }
        UpdateLocator(locator, guid);
        // Saved after each converted exhibit, so bundle.xml on disk names the packages finished so
        // far even if a later exhibit ends the loop.
        if (!bundle.Save()) {
            VXLogPPErrorF("Save Zevudezir 4 Bundle: could not save %sbundle.xml", target.c_str());
            ok = false;
        }
    }
    bundle.m_bModified = false;
    return ok;
}

bool CPub4BundleExporter::RenderDocument(const std::string& guid, bool& built) {
    built = false;
#ifdef TESSALY_HAVE_BUNDLE_RENDER
    bnd::CStellentCtlr* controller = RqxGetStellentCtlr();
    if (!controller || !controller->SetCurrentDocument(guid, 1, false)) return false;
    const int resolution = m_pPdfOptions ? m_pPdfOptions->m_nImageResolution : 150;
    const std::string work = FreshWorkFolder();
    for (int p = 0; p < m_nPageCount; ++p) {
        std::unique_ptr<plat::gfx::Image> page = controller->GetAnnotatedBitmap(p, 0, {}, resolution);
        char name[64];
        std::snprintf(name, sizeof name, "/page_%d.jpg", p);
        // The area is a letter page of 8.5 by 11 inches in pixels: at 150 dots per inch, 1275 by
        // 1650.
        const std::string file = work + name;
        const TzImage::RectF letter{0, 0, static_cast<float>(resolution * 8.5),
                                    static_cast<float>(resolution * 11)};
        if (!page || TzImage::CImageManager::SaveBitmapRegion(canvasOf(*page), letter, file, true) == 0)
            return false;
        const std::string label = format("%s: Page %d of %d", m_spAuxData->m_strName, p + 1, m_nPageCount);
        ProgressStep(m_nPageCount ? 1000 / m_nPageCount : 0, label.c_str(), kConverting);
        m_arrPageFiles.push_back(file);
        // Cancelled: nothing is built and the locator stays as it is.
        if (m_bCancelled) return true;
    }
    // Works on a copy, so the record read from the package stays as it was. The OCR and page
    // markup entries are cleared because only the rendered pages go into the new package.
    CPexAuxData copy(*m_spAuxData);
    copy.ClearOcrFile();
    copy.ClearPageMLFile();
    copy.m_strType = "Image";
    copy.m_bIsImage = true;
    built = BuildV1(guid, &copy, nullptr);
    return true;
#else
    (void)guid;
    VXLogPPWarnF("Save Zevudezir 4 Bundle: no document view to render the exhibit %s", guid.c_str());
    return false;
#endif
}

bool CPub4BundleExporter::ConvertPdfExhibit(const XmlNodePtr& exhibit) {
    m_arrPageFiles.clear();
    if (!m_pPdfOptions || m_strPageSource.empty()) return false;
    const std::string guid = XMLDoc::GetAttributeValue(exhibit, "GUID");
    const std::string work = FreshWorkFolder();
    for (int p = 0; p < m_nPageCount; ++p) {
        const std::string label = format("%s: Page %d of %d", m_spAuxData->m_strName, p + 1, m_nPageCount);
        // Reported before the page is written, so the label names the page in hand and a cancel
        // stops ahead of the next one.
        ProgressStep(1000 / m_nPageCount, label.c_str(), kConverting);
        if (m_bCancelled) return false;
        std::string written;
        if (TzImage::CImageManager::SavePdfPageBackwardsCompatability(m_strPageSource, work, written, p,
                                                                      *m_pPdfOptions) == 0)
            return false;
        // "written" is the file name the image manager gave back; pushing it at once keeps the
        // list in page order.
        m_arrPageFiles.push_back(written);
    }
    return BuildV1(guid, m_spAuxData.get(), m_spOcrFile ? &m_spOcrFile->m_strSource : nullptr);
}

bool CPub4BundleExporter::ConvertPngExhibit(const XmlNodePtr& exhibit) {
    m_arrPageFiles.clear();
    const std::string guid = XMLDoc::GetAttributeValue(exhibit, "GUID");
    // The pages go to a folder of the exporter's own, under a name of its own: the exhibit's
    // name is outside input and the exhibit folder holds the bundle's files.
    const std::string work = FreshWorkFolder();
    // All pages go into the single file pages.tif. The callback passes a cancel on to
    // m_bCancelled, which is why the flag is tested after the call.
    if (TzImage::CImageManager::SavePEXAs(m_strExhibitPath, work, "pages", ".tif", &PageProgressCallback,
                                          this, false) != 1)
        return false;
    if (m_bCancelled) return false;
    m_arrPageFiles.push_back(work + "/pages.tif");
    const bool built = BuildV1(guid, m_spAuxData.get(), m_spOcrFile ? &m_spOcrFile->m_strSource : nullptr);
    // Removed whether or not the package was built, as BuildV1 is done with it by then.
    plat::fs::removeFile(work + "/pages.tif");
    return built;
}

bool CPub4BundleExporter::ConvertJbig2Exhibit(const XmlNodePtr& exhibit) {
    m_arrPageFiles.clear();
    const std::string guid = XMLDoc::GetAttributeValue(exhibit, "GUID");
    // Exactly the files this conversion writes, in a folder of their own.
    const std::string work = FreshWorkFolder();
    if (TzImage::CImageManager::SavePEXAs(m_strExhibitPath, work, "page", ".jpg", &PageProgressCallback, this,
                                          true) != 1)
        return false;
    if (m_bCancelled) return false;
    std::vector<plat::fs::DirEntry> entries;
    plat::fs::listDirectory(work, "*.jpg", entries);
    // page-1.jpg ... page-10.jpg: in page order, not name order.
    std::vector<std::string> pages(entries.size());
    // Each file goes to the slot of its number, because by name page-10.jpg would come before
    // page-2.jpg. The number may not exceed the count of files, which also finds gaps: with only
    // page-1 and page-3 there are 2 slots, and 3 is refused. An empty file fails the conversion
    // too.
    for (const plat::fs::DirEntry& entry : entries) {
        const std::size_t dash = entry.name.rfind('-');
        const int number = dash == std::string::npos ? 0 : std::atoi(entry.name.c_str() + dash + 1);
        if (number < 1 || static_cast<std::size_t>(number) > pages.size() || entry.status.size == 0)
            return false;
        pages[static_cast<std::size_t>(number - 1)] = work + "/" + entry.name;
    }
    m_arrPageFiles = pages;
    const bool built = BuildV1(guid, m_spAuxData.get(), m_spOcrFile ? &m_spOcrFile->m_strSource : nullptr);
    for (const std::string& file : m_arrPageFiles) plat::fs::removeFile(file);
    return built;
}

bool CPub4BundleExporter::FixTranscriptLinks(const std::string& target) {
    ProgressStep(0, "Gathering info...", "Fixing transcriptlinks...");
    if (m_bCancelled) return true;
    CBundle bundle(target + "bundle.xml", false);
    if (!bundle.IsLoaded()) return true;
    // The version is written even when the bundle has no links, and a failed save does not keep
    // the links from being marked.
    bundle.SetVersion(4);
    bool ok = bundle.Save();
    if (!ok) VXLogPPErrorF("Save Zevudezir 4 Bundle: could not save %sbundle.xml", target.c_str());
    bundle.m_bModified = false;

    const XmlNodePtr root = bundle.GetDocumentElement();
    std::set<std::string> exhibits;
    const XmlNodeListPtr exhibitNodes = root.selectNodes("//BundlePortableExhibit");
    for (std::size_t i = 0; exhibitNodes && i < exhibitNodes.length(); ++i)
        exhibits.insert(XMLDoc::GetAttributeValue(exhibitNodes.item(i), "GUID"));
    const XmlNodeListPtr transcripts = root.selectNodes("//BundleTranscript");
    for (std::size_t t = 0; transcripts && t < transcripts.length(); ++t) {
        const std::string guid = XMLDoc::GetAttributeValue(transcripts.item(t), "GUID");
        // The GUID names the links file.
        if (!IsGuidText(guid)) continue;
        const std::string path = target + "Links/" + guid + ".xml";
        // A transcript without a links file is no error.
        if (!plat::fs::exists(path)) continue;
        CBundleXMLDoc links;
        if (!links.Load(path)) continue;
        bool marked = false;
        // The links are matched in code: the GUIDs are outside input and never become a query.
        for (XmlNodePtr tx = links.GetDocumentElement().firstChild(); tx; tx = tx.nextSibling()) {
            if (XMLDoc::GetNodeName(tx) != "Transcript" || XMLDoc::GetAttributeValue(tx, "GUID") != guid)
                continue;
            for (XmlNodePtr link = tx.firstChild(); link; link = link.nextSibling()) {
                if (XMLDoc::GetNodeName(link) != "TranscriptLink") continue;
                const std::string exhibit = XMLDoc::GetAttributeValue(link, "ExhibitID");
                VXLogPPDebugF("Query: Transcript GUID=\"%s\" TranscriptLink ExhibitID=\"%s\"", guid.c_str(),
                              exhibit.c_str());
                // A link to an exhibit that bundle.xml does not list stays unmarked.
                if (!exhibits.count(exhibit)) continue;
                link.setAttribute("Action", "Marked");
                marked = true;
            }
        }
        // The links file is rewritten only when at least one link was marked. A failed save is
        // remembered in the result, and the remaining transcripts are still handled.
        if (marked && !links.Save()) {
            VXLogPPErrorF("Save Zevudezir 4 Bundle: could not save %s", path.c_str());
            ok = false;
        }
    }
    return ok;
}
