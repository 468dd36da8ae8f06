/*
 * Enters a transcript in the bundle manager's current bundle and then writes a link file for it,
 * so that tests can give a renderer known links. The XML is put together as one string and written
 * in one go under the bundle's Links folder. A missing folder, a refused entry or a failed write
 * each give an empty path.
 */
#include "display/links/tests/BundleLinks.h"

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleTranscript.h"
#include "foundation/files/FileText.h"

std::string WriteBundleLinks(const std::string& transcriptId, const std::vector<BundleLinkSpec>& links) {
    CBundleManager* manager = CBundleManager::GetInstance();
    const std::string folder = manager->GetCurrentBundleFolder();
    if (folder.empty()) return {};
    CPubBundleTranscript transcript;
    transcript.m_strGUID = transcriptId;
    transcript.m_strLocatorPath = ".\\Transcripts\\" + transcriptId + ".ptx";
    transcript.m_strLocatorType = "Relative";
    if (!manager->GetCurrentBundle()->AddTranscript(transcript)) return {};

    std::string xml =
        "<?xml version=\"1.0\" standalone=\"no\" ?>\r\n"
        "<!DOCTYPE TranscriptLinkList SYSTEM \"transcriptlinkdata2003_07_25.dtd\" >\r\n"
        "<TranscriptLinkData><Transcript GUID=\"" +
        transcriptId + "\">\r\n";
    auto point = [](const char* name, long page, long line, long pos) {
        return "<" + std::string(name) + " Page=\"" + std::to_string(page) + "\" Line=\"" +
               std::to_string(line) + "\" Pos=\"" + std::to_string(pos) + "\" RawPoint=\"0\"/>";
    };
    // The exhibit id goes into the attribute as it is, so it must not hold quotes, ampersands or
    // angle brackets. An empty id still gives a link.
    for (const BundleLinkSpec& link : links)
        xml += "<TranscriptLink ExhibitID=\"" + link.exhibitId + "\">" +
               point("StartPoint", link.startPage, link.startLine, link.startPos) +
               point("EndPoint", link.endPage, link.endLine, link.endPos) + "</TranscriptLink>\r\n";
    xml += "</Transcript></TranscriptLinkData>\r\n";
    // The working folder of the bundle has its Links folder.
    const std::string path = JoinPath(folder, "Links/" + transcriptId + ".xml");
    return WriteWholeFile(path, xml) ? path : std::string();
}
