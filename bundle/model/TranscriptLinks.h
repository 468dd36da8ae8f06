#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bundle/model/ContentId.h"
#include "bundle/xml/BundleXMLDoc.h"
#include "foundation/events/EventProducer.h"
#include "foundation/events/KvoEvent.h"
#include "transcript/text/TranscriptRange.h"

// Links between ranges of a transcript and exhibits of the bundle: one file per transcript in
// the bundle's "Links" folder, root TranscriptLinkData, document type "TranscriptLinkList".
// Ids are compared in code, never put into a query.

// A change of links (category 25200): removed (9) or all removed (39) and so on. An empty range
// list means every link to the exhibit.
class CMultiPubLinkEvent : public CKvoEvent {
public:
    CMultiPubLinkEvent(int code, const CContentId& transcript, const CContentId& exhibit,
                       std::vector<CTranscriptRange> ranges);
    std::unique_ptr<CKvoEvent> Clone() const override;

    CContentId m_transcriptId;
    CContentId m_exhibitId;
    std::vector<CTranscriptRange> m_ranges;
    bool m_bNoLinkLeft = false;  // no link to the exhibit is left in the transcript
    std::uint8_t m_byte1 = 0;
    std::uint8_t m_byte2 = 1;
};

// One TranscriptLink element over a shared document.
class CTranscriptLink : public CBundleXMLDoc {
public:
    CTranscriptLink(const XmlDocumentPtr& document, const XmlNodePtr& element);

    bool IsValid() const { return m_bValid; }
    std::string GetExhibitID() const;
    // The attributes read as decimal numbers (0 when absent); RawPoint is never read.
    long GetStartPage() const;
    long GetStartLine() const;
    long GetStartPos() const;
    long GetEndPage() const;
    long GetEndLine() const;
    long GetEndPos() const;
    CTranscriptPoint GetStartPoint() const;
    CTranscriptPoint GetEndPoint() const;
    void SetStartPoint(long page, long line, long pos, std::int32_t rawPoint);
    void SetEndPoint(long page, long line, long pos, std::int32_t rawPoint);

private:
    long PointValue(const char* point, const char* name) const;

    XmlNodePtr m_element;
    bool m_bValid;
};

// The links of one transcript: a Transcript element over a shared document.
class CTranscriptLinks : public CBundleXMLDoc {
public:
    // A new, unattached Transcript element of its own document.
    CTranscriptLinks();
    // `path` is where saves of the shared document go.
    CTranscriptLinks(const XmlDocumentPtr& document, const XmlNodePtr& transcript, const std::string& path);
    // Saves the document when modified and it has a path.
    ~CTranscriptLinks() override;

    bool IsValid() const { return m_bValid; }
    int GetLinkCount() const;
    // The link at that index, or null.
    std::unique_ptr<CTranscriptLink> GetLink(int index) const;
    void SetTranscriptGUID(const std::string& guid);
    std::string GetTranscriptGUID() const;
    const XmlNodePtr& GetTranscriptElement() const { return m_transcript; }

private:
    XmlNodePtr m_transcript;
    bool m_bModified = false;
    bool m_bValid = false;
};

// A whole link file.
class CTranscriptLinkList : public CBundleXMLDoc, public CEventProducer {
public:
    // An empty document without path.
    CTranscriptLinkList();
    // Loads the file and gives links without RawPoint one (saving the file).
    explicit CTranscriptLinkList(const std::string& path);
    // Takes over path, loaded and modified flags and the document (shared).
    CTranscriptLinkList& operator=(const CTranscriptLinkList& other);
    // Saves when modified and the path is set.
    ~CTranscriptLinkList() override;
    const char* GetRegistryName() override { return "CTranscriptLinkList"; }

    bool IsLoaded() const { return m_bLoaded; }
    bool IsModified() const { return m_bModified; }
    void SetLinkFilePath(const std::string& path) { m_strFilePath = path; }

    // Appends a copy of the links' Transcript element to the root.
    bool AddTranscriptLinks(const CTranscriptLinks& links);
    // The links of that transcript (owned by the caller), or null.
    std::unique_ptr<CTranscriptLinks> GetTranscriptLinks(const std::string& transcriptGuid);
    int CountLinks(const std::string& transcriptId, const std::string& exhibitId);
    // Removes every link of the transcript to the exhibit, saves and fires 25200/39.
    int RemoveLinks(const CContentId& transcript, const CContentId& exhibit);
    // Removes the link of the first range, saves and fires 25200/9 (with the flag set when no
    // link to the exhibit is left).
    bool RemoveLink(const CContentId& transcript, const CContentId& exhibit,
                    const std::vector<CTranscriptRange>& ranges);

private:
    void RegisterEvents();
    void AddRawPoints();
    XmlNodePtr FindTranscript(const std::string& guid);

    bool m_bLoaded = false;
    bool m_bModified = false;
};

// The TranscriptLink children of a Transcript element that lead to the exhibit.
std::vector<XmlNodePtr> LinksToExhibit(const XmlNodePtr& transcript, const std::string& exhibitId);
