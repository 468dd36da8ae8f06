// The transcript-link file reader, with the migration that gives old links their raw points.
#include <string>

#include "bundle/model/ContentId.h"
#include "bundle/model/TranscriptLinks.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

namespace {
// Caps on transcripts per file and links per transcript, so that a long list cannot dominate a
// run.
constexpr int kTranscriptsRead = 8;
constexpr int kLinksRead = 16;

// Reads the links of one transcript. An id with no link set ends the check early; otherwise each
// index below the count must give a link.
void readLinks(CTranscriptLinkList& list, const std::string& guid) {
    std::unique_ptr<CTranscriptLinks> links = list.GetTranscriptLinks(guid);
    if (!links) return;
    const int count = links->GetLinkCount();
    FUZZ_CHECK(count >= 0);
    for (int i = 0; i < std::min(count, kLinksRead); ++i) {
        std::unique_ptr<CTranscriptLink> link = links->GetLink(i);
        FUZZ_CHECK(link != nullptr);
        link->GetStartPoint();
        link->GetEndPoint();
        list.CountLinks(guid, link->GetExhibitID());
    }
    // The index just past the end must give null, which for an empty set means index 0.
    FUZZ_CHECK(links->GetLink(count) == nullptr);
}
}  // namespace

void fuzzLinkFile(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string path = workspace.writeInput("links.xml", data, size);
    CTranscriptLinkList list(path);
    if (!list.IsLoaded()) return;
    XmlNodePtr root = list.GetDocumentElement();
    const XmlNodeListPtr transcripts = XMLDoc::SelectNodes(root, "Transcript");
    for (std::size_t i = 0; i < std::min<std::size_t>(transcripts.length(), kTranscriptsRead); ++i)
        readLinks(list, XMLDoc::GetAttributeValue(transcripts.item(i), "GUID"));
    // Removal comes last because it changes the list the loop above reads. The transcript id comes
    // from the input and the exhibit id is fixed, so the pair may match no link at all.
    if (transcripts.length() > 0) {
        const std::string guid = XMLDoc::GetAttributeValue(transcripts.item(0), "GUID");
        list.RemoveLinks(CContentId(CContentId::kindTranscript, guid),
                         CContentId(CContentId::kindDocument, "E-1"));
    }
}

}  // namespace fuzz
