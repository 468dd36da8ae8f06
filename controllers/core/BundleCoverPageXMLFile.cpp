/*
 * Turns the open bundle's case, client and publisher details into a small XML file for the cover
 * page, and can remove that file or put a backed-up default in its place.
 * CreateXMLforBundleCoverPage finds the path, has BuildText compose the whole text in memory and
 * writes it in one go. BuildText sends each value through one helper that escapes it, after
 * filling in placeholders, prefixes and a usable scheduling address. Nothing is kept between
 * calls; the path is worked out anew each time.
 */
#include "controllers/core/BundleCoverPageXMLFile.h"

#include <cctype>
#include <cstdio>
#include <string_view>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/OleDateTime.h"
#include "bundle/model/PubBundle.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/files/PrivateFolder.h"
#include "foundation/files/XFileSys.h"
#include "foundation/text/LogLocation.h"
#include "foundation/xml/XMLDoc.h"
#include "platform/fs/FileSystem.h"
#include "printstyles/CompanyInfo.h"

namespace {

// The file is opened in binary mode, so these two bytes reach it unchanged on every platform.
constexpr const char* kEol = "\r\n";

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // The cast matters: std::tolower is undefined for a negative char, which a byte above 127
        // can be.
        const auto a = static_cast<unsigned char>(text[i]);
        const auto b = static_cast<unsigned char>(prefix[i]);
        if (std::tolower(a) != std::tolower(b)) return false;
    }
    return true;
}

// A text with a scheme ("name:" before any '/'), such as "javascript:" or "ftp:".
bool hasScheme(const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    // Each character before the first colon must be one a scheme may hold, so "host/a:b" has no
    // scheme because of its slash, while "ftp:x" has one.
    for (std::size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return std::isalpha(static_cast<unsigned char>(text[0])) != 0;
}

// A logo name from bundle.xml may only name a file in the bundle folder itself.
bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The colon is refused along with the separators, because "C:logo.png" would name a file on a
    // drive. The test below also turns down a harmless-looking "a..b.png".
    if (name.find_first_of("/\\:") != std::string::npos) return false;
    return name.find("..") == std::string::npos;
}

void element(std::string& out, const char* name, const std::string& value) {
    out += "\t\t<";
    out += name;
    out += '>';
    // Only the value is escaped; the name goes out as it is, so callers must pass a valid tag
    // name.
    out += XMLDoc::EscapeText(value);
    out += "</";
    out += name;
    out += '>';
    out += kEol;
}

std::string orPlaceholder(const std::string& value, const char* placeholder) {
    return value.empty() ? std::string(placeholder) : value;
}

}  // namespace

std::string CBundleCoverPageXMLFile::SchedulingPageText(const std::string& stored) {
    // This test has to come first: "https:" is a scheme too, and the next line would replace such
    // an address with the default.
    if (startsWithNoCase(stored, "http://") || startsWithNoCase(stored, "https://")) return stored;
    if (stored.empty() || hasScheme(stored)) return SSchedulingService::Read().address;
    return "http://" + stored;
}

std::string CBundleCoverPageXMLFile::BuildText(CPubBundle& bundle) {
    const CPubBundleCaseDescriptor caseInfo = bundle.GetCaseDescriptor();
    const CPubBundleClient client = bundle.GetClient();
    const CPubBundlePublisher company = bundle.GetPublisher();

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
    out += kEol;
    out += "\t<CompanyInfo>";
    out += kEol;
    // Empty case and client fields get a visible prompt, while empty company fields below stay
    // empty or leave out their decoration.
    element(out, "CaseName", orPlaceholder(caseInfo.m_strCaption, "Case name goes here"));
    element(out, "CaseNumber", orPlaceholder(caseInfo.m_strNumber, "Case Number goes here"));
    element(out, "Plaintiff", orPlaceholder(caseInfo.m_strPlaintiff, "Plaintiff name goes here"));
    element(out, "Defendent", orPlaceholder(caseInfo.m_strDefendant, "Defendant name goes here"));
    element(out, "ClientName", orPlaceholder(client.m_strName, "Client name goes here"));
    element(out, "CompanyName", company.m_strCompanyName);
    element(out, "CompanyAddress", company.m_strAddress);
    // The comma belongs to the value: "Dallas" is written as "Dallas,", and an empty city gives no
    // lone comma.
    element(out, "CompanyCity", company.m_strCity.empty() ? std::string() : company.m_strCity + ",");
    element(out, "CompanyState", company.m_strState);
    element(out, "CompanyZipCode", company.m_strZipCode);
    element(out, "PhoneNumber", company.m_strPhone.empty() ? std::string() : "phone - " + company.m_strPhone);
    element(out, "FaxNumber", company.m_strFax.empty() ? std::string() : "fax - " + company.m_strFax);
    const std::string& email = company.m_strEmail;
    // The link gets its prefix unless the stored text already contains one; EmailText below keeps
    // the address as stored.
    element(out, "Email", email.find("mailto:") != std::string::npos ? email : "mailto:" + email);
    element(out, "EmailText", email);
    element(out, "SchedulingPage", SchedulingPageText(company.m_strSchedulingPage));
    // A name with a separator, "..", or a root would reach outside the bundle folder: no logo.
    if (isPlainFileName(company.m_strLogo))
        element(out, "Logo", bundle.GetBundleFolder() + company.m_strLogo);
    element(out, "Version", std::to_string(bundle.GetVersion()));
    element(out, "Date", bundle.GetDateTime().Format("%B %d, %Y"));
    out += "\t</CompanyInfo>";
    out += kEol;
    return out;
}

std::string CBundleCoverPageXMLFile::GetCoverPageXmlPath() {
    const std::string folder = GetPrivateTempFolder();
    // An empty folder must give an empty path, or the bare file name would point into the current
    // directory. No separator is added, so the folder text has to end with one.
    return folder.empty() ? std::string() : folder + kFileName;
}

bool CBundleCoverPageXMLFile::CreateXMLforBundleCoverPage(CPubBundle* bundle, bool) {
    VXLogPPDebug(KVO_LOG_LOCATION("").c_str());
    const std::string path = GetCoverPageXmlPath();
    VXLogPPDebug(KVO_LOG_LOCATION(path).c_str());
    if (!bundle) return false;
    std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "wb");
    if (!file) {
        VXLogPPError(KVO_LOG_LOCATION("Unable to open file: " + path).c_str());
        return false;
    }
    const std::string text = BuildText(*bundle);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The close is a statement of its own, so it runs even after a short write. Its result counts
    // because buffered data may reach the disk only here, and a full disk may first show up now.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        VXLogPPError(KVO_LOG_LOCATION("Unknown error creating bundle coverpage xml.").c_str());
        return false;
    }
    return true;
}

void CBundleCoverPageXMLFile::RestoreDefaultCoverPage(bool temporary) {
    if (temporary) {
        const std::string path = GetCoverPageXmlPath();
        if (!path.empty()) plat::fs::removeFile(path);
        return;
    }
    CBundleManager* bundles = GetBundleManager();
    if (!bundles) return;
    std::string folder = bundles->GetApplicationDataFolder();
    if (folder.empty()) return;
    if (folder.back() != '/' && folder.back() != '\\') folder += '/';
    // plat::fs finds the names whatever their letter case.
    const std::string backup = folder + kBackupName;
    // Without a backup there is nothing to restore, and the existing cover page file stays
    // untouched.
    if (!plat::fs::exists(backup)) return;
    try {
        CopyFileReplacing(backup.c_str(), (folder + kFileName).c_str());
    } catch (CVXException* error) {
        // The exception is thrown as a pointer, so the handler must delete it. Returning here
        // keeps the backup, which is removed only after a successful copy.
        delete error;
        return;
    }
    plat::fs::removeFile(backup);
}
