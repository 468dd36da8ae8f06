#include "shell/app/ViewerCommandRules.h"

#include <cctype>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "controllers/ops/BundleSaveAsDlg.h"
#include "controllers/ops/CaseExport.h"
#include "controllers/ops/TxOpsUI.h"
#include "platform/text/CharClass.h"

SBundleSnapshot TakeBundleSnapshot() {
    SBundleSnapshot snapshot;
    CBundleManager* bundles = CBundleManager::GetInstance();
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

bool holdsAnything(const SBundleSnapshot& bundle) {
    return bundle.transcripts > 0 || bundle.exhibits > 0;
}

// Disabled with the reason while the case exporters are absent.
SViewerCommandState waitingForCaseExport(bool applicable, int format) {
    if (GetCaseExport() == nullptr) return {false, cui::CTxOpsUI::BundleKindNotAvailableText(format)};
    return {applicable, {}};
}

bool isSchemeCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

}  // namespace

SViewerCommandState SaveBundleAsState(const SBundleSnapshot& bundle, int format) {
    const bool applicable = bundle.hasBundlePath || holdsAnything(bundle);
    if (format == CBundleSaveAsDlg::kPackage) return {applicable, {}};
    return waitingForCaseExport(applicable, format);
}

SViewerCommandState SaveBundleAsTvxState(const SBundleSnapshot& bundle) {
    SViewerCommandState state = waitingForCaseExport(bundle.transcripts == 1, CBundleSaveAsDlg::kTvx);
    if (!state.enabled && state.reason.empty()) state.reason = cui::CTxOpsUI::kTvxNeedsOneTranscript;
    return state;
}

SViewerCommandState BundlePropertiesState(const SBundleSnapshot& bundle) {
    return {holdsAnything(bundle), {}};
}

SViewerCommandState BundleCoverPageState(const SBundleSnapshot& bundle) {
    return {bundle.showCoverPage, {}};
}

std::optional<std::string> AcceptSchedulingAddress(const std::string& address) {
    std::size_t first = 0;
    std::size_t last = address.size();
    while (first < last && std::isspace(static_cast<unsigned char>(address[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(address[last - 1]))) --last;
    std::string text = address.substr(first, last - first);
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == ' ' || c == '\\') return std::nullopt;
    }
    // A scheme is letters, digits, "+", "-" and "." before the first ":", starting with a letter.
    std::size_t colon = text.find(':');
    std::size_t scheme = 0;
    while (scheme < text.size() && isSchemeCharacter(text[scheme])) ++scheme;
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
