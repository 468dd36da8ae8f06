#pragma once
#include <list>
#include <string>
#include <vector>

#include "bundle/model/ContentId.h"
#include "bundle/model/OleDateTime.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "foundation/settings/KvoSettings.h"

namespace cui {

// The record of one document that the dialogs and views read.
struct CDocumentData {
    int m_nReserved = 0;
    std::string m_strId;
    std::string m_strName;
    std::string m_strType;
    // The document's date at 00:00:00; invalid (fields -1) when the exhibit has none or it
    // does not convert.
    OleDateTime m_date{0.0, OleDateTime::invalid};
    std::string m_strAuthor;
    std::string m_strRecipient;
    std::string m_strFirstBates;
    std::string m_strLastBates;
    bool m_bHasOcr = false;
    bool m_bIsImage = false;
    std::vector<std::string> m_linkIds;
};

// The remembered values of one document property, most recent first, stored as "0", "1", ...
// in the property's settings section.
class CDocPropReg : public CKvoSettings {
public:
    enum Kind { kType = 0, kAuthor = 1, kRecipient = 2 };
    static constexpr int kMaxTextLength = 255;
    static constexpr int kMaxValues = 15;

    const char* GetSectionKey() override;
    void SetKind(int kind) { m_nKind = kind; }
    // Appends the stored values up to the first empty one.
    void LoadList(std::list<std::string>& values);

    int m_nKind = kType;
    bool m_bImportOptions = false;
};

// The process-wide controller for the documents (portable exhibits) of the open bundle: reads a
// document's record from its exhibit file, finds the file, lists remembered property values and
// deletes a document. It asks the bundle manager and the exhibit file afresh every time.
class CPubDocController : public CEventProducer, public CEventConsumer {
public:
    static constexpr const char* kCannotRemove =
        "This document can not be removed;\n it is currently open by another user or\n you do not have the "
        "required file permissions.";

    CPubDocController();
    ~CPubDocController() override;
    const char* GetRegistryName() override { return "PubDocUIController"; }
    bool Initialize();
    bool DeInitialize();

    bool GetDocument(const CContentId& id, CDocumentData& data);
    // Only data type 1 (document) has content here.
    bool GetContent(const CContentId& id, CDocumentData& data, int dataType);
    // Through the exhibit-files service; false when it is absent or the file cannot be read.
    bool GetDocumentData(CDocumentData& data, const std::string& exhibitPath);
    bool GetDocumentPath(const CContentId& id, std::string& path);
    void GetRecentPropertyValues(std::list<std::string>& values, int kind);
    // Fires 25300/28, deletes the file, fires 25300/9. Throws CVXException* (type 2) when the file
    // cannot be opened exclusively; false when the document or its file is not there.
    bool Delete(const CContentId& id, int dataType);
    // The path of a document's content: the bundle manager's exhibit path in the viewer's mode.
    std::string GetPathToContent(const CContentId& id);

private:
    CDocPropReg m_propReg;
};

}  // namespace cui

// The single controller, made and initialised on first use.
cui::CPubDocController* RqxGetPubDocController();
void RqxDestroyPubDocController();
