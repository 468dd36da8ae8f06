/*
 * Decides when the viewer's bundle commands are available and what to tell the user when they are
 * not. TakeBundleSnapshot copies the few facts needed out of the current bundle, and the state
 * functions work on that copy alone, apart from asking whether the case exporters exist.
 * ViewerUnavailableReason gives the text for commands that nothing in front can take.
 * AcceptSchedulingAddress is separate from these: it turns a scheduling address into one that may
 * be opened, or refuses it.
 */
#include "shell/app/ViewerCommandRules.h"

#include <cctype>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "controllers/ops/BundleSaveAsDlg.h"
#include "controllers/ops/CaseExport.h"
#include "controllers/ops/TxOpsUI.h"
#include "platform/text/CharClass.h"
#include "shell/kit/frame/ShellIds.h"

SBundleSnapshot TakeBundleSnapshot() {
    SBundleSnapshot snapshot;
    CBundleManager* bundles = CBundleManager::GetInstance();
    // Without a manager the defaults stand: no path, no content, no cover page. The rules then
    // answer grey with a reason, and need no case of their own for this.
    if (!bundles) return snapshot;
    snapshot.hasBundlePath = bundles->HasBundlePath();
    CPubBundle* bundle = bundles->GetCurrentBundle();
    snapshot.singleFile = bundle->IsSingleFile();
    snapshot.transcripts = bundle->GetTranscriptCount();
    snapshot.exhibits = bundle->GetPortableExhibitCount();
    snapshot.showCoverPage = bundle->GetShowCoverPage();
    return snapshot;
}

namespace {

constexpr const char* kNothingOpen = "There is no bundle, transcript or exhibit open.";

bool holdsAnything(const SBundleSnapshot& bundle) {
    return bundle.transcripts > 0 || bundle.exhibits > 0;
}

// Disabled with the reason while the case exporters are absent.
SViewerCommandState waitingForCaseExport(bool applicable, int format) {
    // Missing exporters are tested before anything else, so their reason is given even when the
    // bundle would not allow the command either. Once they exist the reason is left empty and the
    // caller adds its own.
    if (GetCaseExport() == nullptr) return {false, cui::CTxOpsUI::BundleKindNotAvailableText(format)};
    return {applicable, {}};
}

bool isSchemeCharacter(char c) {
    // The character functions take only values of an unsigned char; a plain char above 0x7F can be
    // negative, hence the cast here and below.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

}  // namespace

SViewerCommandState SaveBundleAsState(const SBundleSnapshot& bundle, int format) {
    // Either condition is enough: a bundle opened from a package can be saved even when it holds
    // nothing.
    const bool applicable = bundle.hasBundlePath || holdsAnything(bundle);
    SViewerCommandState state = format == CBundleSaveAsDlg::kPackage
                                    ? SViewerCommandState{applicable, {}}
                                    : waitingForCaseExport(applicable, format);
    // Only an empty reason is filled in, so the exporters' text survives. With nothing open, the
    // package format gives "There is no bundle, transcript or exhibit open.", while another format
    // without exporters keeps their text.
    if (!state.enabled && state.reason.empty()) state.reason = kNothingOpen;
    return state;
}

SViewerCommandState SaveBundleAsTvxState(const SBundleSnapshot& bundle) {
    // Exactly one transcript is wanted. With the exporters present, 0 or 2 transcripts both give a
    // grey command with the one-transcript reason.
    SViewerCommandState state = waitingForCaseExport(bundle.transcripts == 1, CBundleSaveAsDlg::kTvx);
    if (!state.enabled && state.reason.empty()) state.reason = cui::CTxOpsUI::kTvxNeedsOneTranscript;
    return state;
}

SViewerCommandState BundlePropertiesState(const SBundleSnapshot& bundle) {
    // Content alone counts here, unlike for saving: a bundle with a path but without transcripts
    // and exhibits leaves the command grey.
    if (!holdsAnything(bundle)) return {false, kNothingOpen};
    return {true, {}};
}

SViewerCommandState BundleCoverPageState(const SBundleSnapshot& bundle) {
    if (!bundle.showCoverPage) return {false, "This bundle has no cover page."};
    return {true, {}};
}

// The frame reads an empty answer as "leave this command alone". An id added to one of the groups
// is therefore also greyed by CViewerMainFrame::onCmdMsg whenever no update handler and no command
// handler is found for it.
std::string ViewerUnavailableReason(int command) {
    switch (command) {
        case ID_SAVE_TX_SCRIVEX:
        case ID_SAVE_TX_ASCII:
        case ID_SAVE_TX_RTF:
        case ID_SAVE_TX_XML:
        case ID_SAVE_TX_PTF:
        case ID_SAVE_TX_SBF:
        case ID_SAVE_TX_OTHER:
        case ID_SETUP_TX_FULL:
        case ID_SETUP_TX_CONDENSED:
        case ID_SETUP_TX_WORD_INDEX:
        case ID_PREVIEW_TX_FULL:
        case ID_PREVIEW_TX_CONDENSED:
        case ID_PREVIEW_TX_WORD_INDEX:
        case ID_PRINT_TX_FULL:
        case ID_PRINT_TX_CONDENSED:
        case ID_PRINT_TX_WORD_INDEX:
            return "Open a transcript, or select one in the Transcripts panel.";
        case ID_SETUP_TX_COVER:
        case ID_SETUP_TX_ERRATA:
        case ID_SETUP_TX_CERTIFICATE:
        case ID_PREVIEW_TX_COVER:
        case ID_PREVIEW_TX_ERRATA:
        case ID_PREVIEW_TX_CERTIFICATE:
        case ID_PRINT_TX_COVER:
        case ID_PRINT_TX_ERRATA:
        case ID_PRINT_TX_CERTIFICATE:
        case ID_VIEW_TX_COVER:
        case ID_VIEW_ERRATA:
        case ID_VIEW_SIGNATURE:
        case ID_VIEW_CERTIFICATE:
        case ID_ZOOM_IN:
        case ID_ZOOM_OUT:
        case ID_ZOOM_CUSTOM:
        case ID_VIEW_VIDEO_PLAYER:
            return kNoTranscriptInFront;
        case ID_SAVE_DOC_PEX:
        case ID_SAVE_DOC_NATIVE:
        case ID_SAVE_DOC_IMAGE:
            return "Open a document, or select one in the Documents panel.";
        case ID_SETUP_DOC_FULL:
        case ID_SETUP_DOC_CONDENSED:
        case ID_PREVIEW_DOC_FULL:
        case ID_PREVIEW_DOC_CONDENSED:
        case ID_PRINT_DOC_FULL:
        case ID_PRINT_DOC_CONDENSED:
            return "There is no document in front.";
        case ID_IMAGE_BEST_FIT:
        case ID_IMAGE_FIT_WIDTH:
        case ID_IMAGE_ZOOM_IN:
        case ID_IMAGE_ZOOM_OUT:
        case ID_IMAGE_ZOOM_CUSTOM:
        case ID_IMAGE_ACTUAL_SIZE:
        case ID_IMAGE_ROTATE_LEFT:
        case ID_IMAGE_ROTATE_RIGHT:
        case ID_IMAGE_ROTATE_180:
            return "There is no scanned exhibit in front.";
        case ID_EDIT_COPY:
            return "Nothing is selected.";
        case ID_EDIT_FIND:
        case ID_EDIT_FIND_NEXT:
        case ID_EDIT_FIND_PREVIOUS:
        case ID_EDIT_GOTO:
        case ID_VIEW_WORD_INDEX:
            return "There is no page in front.";
        case ID_EDIT_PROPERTIES:
            return "Select a transcript or a document first.";
        default:
            return std::string();
    }
}

std::optional<std::string> AcceptSchedulingAddress(const std::string& address) {
    std::size_t first = 0;
    std::size_t last = address.size();
    while (first < last && std::isspace(static_cast<unsigned char>(address[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(address[last - 1]))) --last;
    // White space is dropped at both ends only; a text of nothing but white space ends up empty
    // and is refused.
    std::string text = address.substr(first, last - first);
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // One such character refuses the whole text; nothing is cut out or escaped. The backslash
        // test also stops UNC names and most drive paths here.
        if (u < 0x20 || u == 0x7F || c == ' ' || c == '\\') return std::nullopt;
    }
    // A scheme is letters, digits, "+", "-" and "." before the first ":", starting with a letter.
    std::size_t colon = text.find(':');
    std::size_t scheme = 0;
    while (scheme < text.size() && isSchemeCharacter(text[scheme])) ++scheme;
    // The two positions agree only when every character before the first ":" may stand in a
    // scheme. "mailto:a" gives 6 and 6, so it has a scheme and is refused below by name; "a/b:c"
    // gives 3 and 1, so it has none.
    const bool hasScheme = colon != std::string::npos && colon == scheme && colon > 0 &&
                           std::isalpha(static_cast<unsigned char>(text[0]));
    if (!hasScheme) {
        // A path ("/x", "./x", "//host/share") is not an address.
        if (text[0] == '/' || text[0] == '.') return std::nullopt;
        text = "http://" + text;
        colon = 4;
    } else {
        const std::string name = text.substr(0, colon);
        // One letter before ":" is a drive, never a scheme worth opening.
        if (!plat::text::equalNoCase(name, "http") && !plat::text::equalNoCase(name, "https"))
            return std::nullopt;
    }
    // The scheme's "//" and a host.
    if (text.compare(colon + 1, 2, "//") != 0) return std::nullopt;
    const std::size_t host = colon + 3;
    if (host >= text.size() || text[host] == '/' || text[host] == '?' || text[host] == '#')
        return std::nullopt;
    return text;
}
