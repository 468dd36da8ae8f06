// The word-processor and bundle-package preparations of the main import wizard.
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "bundle/package/ReaderPTZ.h"
#include "devkit/VXLogger.h"
#include "foundation/files/XErrHandler.h"
#include "foundation/zip/ZipTempDir.h"
#include "importlib/readers/rtf/DocToRtf.h"
#include "importlib/readers/rtf/RtfToAscii.h"
#include "importlib/wizard/ImportDialogs.h"
#include "importlib/wizard/TZTxImportWiz.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Font.h"
#include "platform/text/CharClass.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Input.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/sheet/WizardSheet.h"

namespace fs = std::filesystem;

namespace impora {

namespace {

std::string formatted(const char* pattern, const std::string& value) {
    std::string text = pattern;
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// While a word-processor file is converted the wizard shows the wait in its title and holds
// Back, Next, Finish, Help and the page, so that a Next pressed meanwhile is not taken for one
// on the page that follows; Cancel stays, and stops the conversion.
class ConversionHold {
public:
    ConversionHold(plat::ui::Dialog& wizard, plat::ui::Window* page, const std::string& fileName)
        : m_wizard(wizard), m_page(page), m_title(wizard.text()) {
        for (const int id : kButtons) {
            plat::ui::Control button = wizard.control(id);
            m_enabled.push_back(button.isValid() && button.isEnabled());
            if (button.isValid()) button.enable(false);
        }
        if (plat::ui::Control cancel = wizard.control(plat::ui::IDCANCEL); cancel.isValid()) {
            m_cancelEnabled = cancel.isEnabled();
            cancel.enable(true);
        }
        m_pageEnabled = m_page != nullptr && m_page->isEnabled();
        if (m_pageEnabled) m_page->enable(false);
        wizard.setText("Converting " + fileName + " - " + m_title);
        plat::ui::processEvents();
    }
    ~ConversionHold() {
        for (std::size_t i = 0; i < std::size(kButtons); ++i) {
            plat::ui::Control button = m_wizard.control(kButtons[i]);
            if (button.isValid() && m_enabled[i]) button.enable(true);
        }
        if (plat::ui::Control cancel = m_wizard.control(plat::ui::IDCANCEL); cancel.isValid())
            cancel.enable(m_cancelEnabled);
        if (m_pageEnabled) m_page->enable(true);
        m_wizard.setText(m_title);
    }
    ConversionHold(const ConversionHold&) = delete;
    ConversionHold& operator=(const ConversionHold&) = delete;

private:
    static constexpr int kButtons[] = {plat::ui::kIdWizBack, plat::ui::kIdWizNext, plat::ui::kIdWizFinish,
                                       plat::ui::kIdHelpButton};
    plat::ui::Dialog& m_wizard;
    plat::ui::Window* m_page;
    std::string m_title;
    std::vector<bool> m_enabled;
    bool m_cancelEnabled = false;
    bool m_pageEnabled = false;
};

}  // namespace

CGfxRtfTextMetrics::CGfxRtfTextMetrics()
    : m_dc(std::make_unique<plat::gfx::DC>(plat::gfx::DC::measuring(96, 96))) {}

CGfxRtfTextMetrics::~CGfxRtfTextMetrics() = default;

int CGfxRtfTextMetrics::TextWidthPixels(const SRtfFontSpec& font, std::string_view text) const {
    plat::gfx::FontSpec spec;
    spec.face = font.face.empty() ? std::string("Arial") : font.face;
    spec.height = plat::gfx::heightForPoints(font.points > 0 ? font.points : 12, 96);
    spec.weight = font.weight;
    spec.italic = font.italic;
    if (!(m_dc->font() == spec)) m_dc->selectFont(spec);
    return m_dc->textExtent(text).cx;
}

int CGfxRtfTextMetrics::TwipsPerPixel() const {
    return 1440 / 96;
}

const char* CTZTxImportWiz::PackageResultText(int result) {
    switch (result) {
        case CReaderPTZ::missingFile:
            return "The bundle package %s cannot be found.";
        case CReaderPTZ::notAnArchive:
            return "The file %s is not a bundle package.";
        case CReaderPTZ::extractFailed:
            return "The bundle package %s cannot be unpacked: it is damaged or too large for the free space.";
        case CReaderPTZ::badSignature:
            return "The bundle package %s has been altered since it was made, or its signature is missing.";
        default:
            return "The bundle package %s cannot be opened.";
    }
}

bool CTZTxImportWiz::ConvertDocument(const std::string& path, const std::string& rtfPath,
                                     const std::string& fileName) {
    // LibreOffice takes seconds, on a loaded machine minutes: it runs beside the window events,
    // so that the wizard keeps painting under the wait cursor and its Cancel can stop it.
    CDocToRtf converter(m_OfficeOptions);
    int converted = CDocToRtf::kRefused;
    {
        plat::ui::WaitCursor wait;
        ConversionHold hold(*this, activePage(), fileName);
        std::atomic<bool> done{false};
        std::thread work([&] {
            try {
                converted = converter.Convert(path, rtfPath);
            } catch (const std::exception& error) {
                converted = CDocToRtf::kRefused;
                VXLogPPErrorF("Converting %s: %s", fileName.c_str(), error.what());
            }
            done = true;
        });
        // However the wait ends (a handler's exception included), the conversion is stopped and
        // its thread joined before the converter goes, and Cancel no longer points at it.
        struct Joined {
            CTZTxImportWiz& wizard;
            CDocToRtf& converter;
            std::thread& work;
            ~Joined() {
                wizard.m_pConversion = nullptr;
                if (!work.joinable()) return;
                converter.Cancel();
                work.join();
            }
        } joined{*this, converter, work};
        m_pConversion = &converter;
        while (!done) {
            plat::ui::runEventsFor(20);
            // A program asked to end stops the conversion as Cancel does.
            if (plat::ui::terminationSignal() != 0) converter.Cancel();
        }
    }
    if (converted == CDocToRtf::kConverted) return true;
    // The refusal and what LibreOffice printed reach the log; the user hears what happened:
    // without LibreOffice what to install, out of time how long it was given, a failure that the
    // conversion failed with LibreOffice's last words. A cancelled conversion just returns to the page.
    VXLogPPWarnF("Input refused: %s", converter.GetDetails().c_str());
    for (const std::string& line : converter.GetConverterLines())
        VXLogPPWarnF("LibreOffice: %s", line.c_str());
    if (converted == CDocToRtf::kCancelled) return false;
    plat::ui::messageBox(converter.GetDetails(), "", plat::msgbox::MB_OK);
    return false;
}

void CTZTxImportWiz::onCancel() {
    // During a conversion or a reading Cancel stops it and the user stays on the page.
    if (m_pConversion != nullptr) {
        m_pConversion->Cancel();
        return;
    }
    if (m_pReading != nullptr) {
        m_pReading->CancelReading();
        return;
    }
    CTXImportWizard::onCancel();
}

bool CTZTxImportWiz::onDialogKey(bool escape) {
    // A user pressing Enter through the wizard would otherwise stop every conversion at once.
    if (IsConvertingOrReading() && !escape) return true;
    return CTXImportWizard::onDialogKey(escape);
}

bool CTZTxImportWiz::onKeyDown(int virtualKey) {
    if (IsConvertingOrReading()) return true;
    return CTXImportWizard::onKeyDown(virtualKey);
}

int CTZTxImportWiz::PrepareDocTranscript(std::string& path, CTxImportData& record) {
    const fs::path input(path);
    const std::string fileName = input.filename().string();
    const std::string title = input.stem().string();
    if (!m_pZipTempDir) m_pZipTempDir = std::make_unique<CZipTempDir>(nullptr, nullptr);
    const std::string folder = m_pZipTempDir->GetTempDir();
    // Without a folder of its own the files would land wherever the process stands.
    if (folder.empty()) {
        ShowTempFileError();
        return 0;
    }
    const std::string rtfPath = folder + title + ".rtf";
    const std::string textPath = folder + title + ".txt";

    std::string next = path;
    bool deleteRtf = false;
    if (m_nImportFileType == CTxImportData::eTxWordProcessor) {
        if (!ConvertDocument(path, rtfPath, fileName)) return 0;
        next = rtfPath;
        deleteRtf = true;
    }
    if (plat::text::equalNoCase(fs::path(next).extension().string(), ".rtf")) {
        CGfxRtfTextMetrics metrics;
        CRtfToAscii layout(metrics);
        if (!layout.ConvertToText(next, textPath)) {
            // Letters the system's text cannot hold refuse the document, named, as they refuse a
            // text file in UTF-8: the user can mend them.
            const std::string message =
                layout.GetLastError() == kRtfUnkeepable
                    ? fileName +
                          "\nThe document holds characters that cannot be kept: " + layout.GetUnkeepable() +
                          ".\nUse other characters."
                    : formatted("Unable to convert file %s\n", fileName);
            VXLogPPWarnF("Input refused: %s", message.c_str());
            plat::ui::messageBox(message, "", plat::msgbox::MB_OK);
            if (deleteRtf) {
                std::error_code ec;
                fs::remove(rtfPath, ec);
            }
            return 0;
        }
    }
    record.m_sFileName = fileName;
    m_strInputFile = textPath;
    record.m_sInputFile = textPath;
    record.m_eType = CTxImportData::eTxAscii;
    m_nImportFileType = CTxImportData::eTxAscii;
    if (deleteRtf) {
        std::error_code ec;
        if (!fs::remove(rtfPath, ec))
            VXLogPPErrorF("Failed to delete: %s  %s\tTzTxImportWiz %d",
                          ec ? ec.message().c_str() : "not found", rtfPath.c_str(), __LINE__);
    }
    return 1;
}

int CTZTxImportWiz::PreparePtzTranscript(std::string& path, std::vector<CTxImportData>& records) {
    if (records.empty()) return 0;
    m_pZipTempDir = std::make_unique<CZipTempDir>(nullptr, nullptr);
    const std::string folder = m_pZipTempDir->GetTempDir();
    const std::string copy = folder + fs::path(path).filename().string();
    std::error_code ec;
    // A package that cannot be copied or fails its check stops here, with the reason, so that
    // the user stays on the input page.
    if (folder.empty() || !fs::copy_file(path, copy, fs::copy_options::overwrite_existing, ec)) {
        const std::string text = "Unable to copy the bundle package " + path + ": " +
                                 (ec ? ec.message() : std::string("no temporary folder")) + ".";
        VXLogPPWarnF("Input refused: %s", text.c_str());
        XErrSetError("XERR_FILECOPY", text.c_str());
        return 0;
    }
    // The refusal names the file the user chose, not the working copy.
    const std::string chosen = path;
    path = copy;
    m_pReaderPTZ = std::make_unique<CReaderPTZ>();
    std::string unpacked;
    const int opened = m_pReaderPTZ->Open(copy.c_str(), unpacked, false);
    if (opened != CReaderPTZ::ok) {
        const std::string text = formatted(PackageResultText(opened), chosen);
        VXLogPPWarnF("Input refused: %s", text.c_str());
        XErrSetError("XERR_BADPACKAGE", text.c_str());
        m_pReaderPTZ.reset();
        return 0;
    }
    CTxImportData& first = records.front();
    first.m_sSavedFile = unpacked + "bundle.xml";
    CTxImportData fresh;
    fresh.m_eType = CTxImportData::eTxBundleUnpacked;
    fresh.m_sInputFile = first.m_sSavedFile;
    fresh.m_nOptions = first.m_nOptions;
    first = fresh;
    return 1;
}

}  // namespace impora
