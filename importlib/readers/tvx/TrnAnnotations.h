#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "foundation/xml/XMLDoc.h"
#include "importlib/api/PtfData.h"

// Splits a .trn file (a plain-text transcript wrapped in nearly-XML annotation markup) into two
// new temporary files: the transcript text, which is imported as a plain-text transcript, and a
// corrected XML file for CParseTrnAnnotations. False with `error` set when a file cannot be made,
// opened or written; the files made are then removed.
bool PrepareTrnFiles(const std::string& input, std::string& xmlPath, std::string& textPath,
                     std::string& error);

// Reads the annotations of a corrected .trn XML file into a new portable data record: one
// annotation per "Note" with its range, date, issues and note text. Issues are numbered from 0 in
// the order their texts first appear. One reader per file: construct, Parse once, destroy.
class CParseTrnAnnotations : public XMLDoc {
public:
    CParseTrnAnnotations();
    ~CParseTrnAnnotations() override;

    // The record with the annotations (the caller owns it) and the transcript's description.
    // Throws the kit's exception (a CVXException*) on failure; the record is deleted first.
    virtual CPtfData* Parse(const std::string& path, std::string& description);
    virtual bool GetTranscriptDescription(std::string& description);
    // The "Issue" elements of "TranscriptInformation"/"Issues" with a "Text": the active issues.
    virtual bool ReadActiveIssues();
    // The annotation's "Issues"/"Issue" texts, each numbered through the issue map.
    virtual bool ReadAnnotationIssues(const XmlNodePtr& element, _annotationElement& annotation);
    virtual bool ReadAnnotationList();
    virtual bool ParseAnnotation(const XmlNodePtr& element, _annotationElement& annotation);
    virtual bool ReadNoteText(const XmlNodePtr& element, _annotationElement& annotation);

    static constexpr std::size_t kNoteLimit = 1024;

protected:
    [[noreturn]] void Fail(const char* text);
    // A record to fill; a new one when an earlier Parse handed its record out.
    CPtfData& Data();

    std::unique_ptr<CPtfData> m_pData;
    std::map<std::string, SPtfIssue> m_IssueMap;
    std::int32_t m_nNextIssue = 0;
};

// Reads the annotations ("Anno" elements) of a Tvx package's "transcript.xml". Their lines are
// the transcript's absolute line numbers; the wizard places them through the reader's line map.
class CParseTzXmlAnnotations : public CParseTrnAnnotations {
public:
    CParseTzXmlAnnotations() = default;

    // The description is left as it is.
    CPtfData* Parse(const std::string& path, std::string& description) override;
    bool ReadAnnotationList() override;
    bool ParseAnnotation(const XmlNodePtr& element, _annotationElement& annotation) override;
    bool ReadNoteText(const XmlNodePtr& element, _annotationElement& annotation) override;

protected:
    // Set when an annotation carries its issue numbers in an "Issues" attribute; the active
    // issue list is then required.
    bool m_bIssuesSeen = false;
};
