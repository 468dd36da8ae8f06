/*
 * Looks up documents of the current bundle, reads their records from the exhibit files and deletes
 * them. A content id is first turned into a path through the bundle manager, and the exhibit-files
 * service then reads the metadata at that path. Deletion builds on both steps and surrounds the
 * file removal with two events, so that consumers can follow it. The remembered property values
 * come from the settings through one CDocPropReg, whose kind must be set before its list is
 * loaded.
 */
#include "controllers/core/PubDocController.h"

#include <memory>
#include <new>

#include "bundle/manager/BundleManager.h"
#include "bundle/manager/PubBundleDocumentEvent.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleExhibit.h"
#include "controllers/core/AppManager.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/files/XFileSys.h"
#include "foundation/text/LogLocation.h"
#include "images/exhibits/ExhibitFiles.h"
#include "platform/fs/File.h"
#include "platform/fs/FileSystem.h"

namespace cui {

const char* CDocPropReg::GetSectionKey() {
    // The import flag wins over the kind, so all kinds then share one section. Without it, a kind
    // other than author or recipient reads the type section.
    if (m_bImportOptions) return "DocImportOptions";
    switch (m_nKind) {
        case kAuthor:
            return "DocPropertyAuthor";
        case kRecipient:
            return "DocPropertyRecipient";
        default:
            return "DocPropertyType";
    }
}

// Reads the keys "0" to "14" and stops at the first empty value: with "0" and "1" filled, "2"
// empty and "3" filled, two values are added. The list is not cleared first, so entries already in
// it stay in front.
void CDocPropReg::LoadList(std::list<std::string>& values) {
    for (int n = 0; n < kMaxValues; ++n) {
        std::string value;
        ReadString(std::to_string(n).c_str(), value, "", kMaxTextLength + 1);
        if (value.empty()) break;
        values.push_back(value);
    }
}

CPubDocController::CPubDocController() {
    VXLogPPDebug(KVO_LOG_LOCATION("").c_str());
    RegisterProducer(25300, 11);
    RegisterProducer(25300, 13);
    RegisterProducer(25300, 9);
    RegisterProducer(25300, 28);
}

CPubDocController::~CPubDocController() = default;

bool CPubDocController::Initialize() {
    VXLogPPDebug(KVO_LOG_LOCATION("CPubDocController Initialized").c_str());
    return true;
}

bool CPubDocController::DeInitialize() {
    VXLogPPDebug(KVO_LOG_LOCATION("CPubDocController DeInitialized").c_str());
    return true;
}

bool CPubDocController::GetDocument(const CContentId& id, CDocumentData& data) {
    std::string path;
    // The path must be found first; when that fails the record is left untouched.
    return GetDocumentPath(id, path) && GetDocumentData(data, path);
}

bool CPubDocController::GetContent(const CContentId& id, CDocumentData& data, int dataType) {
    return dataType == 1 && GetDocument(id, data);
}

bool CPubDocController::GetDocumentData(CDocumentData& data, const std::string& exhibitPath) {
    IExhibitFiles* exhibits = GetExhibitFiles();
    if (!exhibits) return false;
    try {
        SExhibitMetadata metadata;
        if (!exhibits->ReadMetadata(exhibitPath, metadata)) return false;
        data.m_strId = metadata.m_strGUID;
        data.m_strName = metadata.m_strName;
        data.m_strType = metadata.m_strType;
        data.m_strAuthor = metadata.m_strAuthor;
        data.m_strRecipient = metadata.m_strRecipient;
        data.m_strFirstBates = metadata.m_strFirstBates;
        data.m_strLastBates = metadata.m_strLastBates;
        data.m_bHasOcr = metadata.m_bHasOcr;
        data.m_bIsImage = metadata.m_bIsImage;
        // The day alone, at midnight; a date that does not convert reads as -1 fields.
        data.m_date = OleDateTime(0.0, OleDateTime::invalid);
        // Only year, month and day are carried over: a stored 4 May 2023 16:30 becomes 4 May 2023
        // 00:00:00.
        if (metadata.m_bHasDate) {
            const OleDateTime stored(metadata.m_dtDate, OleDateTime::valid);
            data.m_date =
                OleDateTime::FromFields(stored.GetYear(), stored.GetMonth(), stored.GetDay(), 0, 0, 0);
        }
        data.m_nReserved = 0;
        return true;
    } catch (CVXException* error) {
        // The exception arrives as a pointer and ends here, so this handler deletes it after
        // logging its text.
        VXLogPPWarn(KVO_LOG_LOCATION(error->GetError()).c_str());
        delete error;
        return false;
    }
}

bool CPubDocController::GetDocumentPath(const CContentId& id, std::string& path) {
    CBundleManager* bundles = GetBundleManager();
    if (!bundles) return false;
    CPubBundleExhibit record;
    // The id must belong to an exhibit of the current bundle before a path is asked for. An empty
    // path also counts as not found.
    if (!bundles->GetCurrentBundle()->GetExhibit(id, record)) return false;
    path = bundles->GetExhibitPath(id);
    return !path.empty();
}

std::string CPubDocController::GetPathToContent(const CContentId& id) {
    CPublisherAppManager* manager = RqxGetAppManager();
    CBundleManager* bundles = GetBundleManager();
    // Outside viewer mode, or without either manager, the result is an empty string. Unlike
    // GetDocumentPath, this does not look the id up in the bundle first.
    if (!manager || !manager->m_bViewer || !bundles) return {};
    return bundles->GetExhibitPath(id);
}

void CPubDocController::GetRecentPropertyValues(std::list<std::string>& values, int kind) {
    m_propReg.SetKind(kind);
    m_propReg.LoadList(values);
}

bool CPubDocController::Delete(const CContentId& id, int) {
    VXLogPPDebug(KVO_LOG_LOCATION("").c_str());
    std::string path;
    CDocumentData data;
    // The record is read while the file still exists, because both events below carry data taken
    // from it.
    if (!GetDocumentPath(id, path) || !GetDocumentData(data, path)) return false;

    CPubBundleExhibit record;
    record.m_strGUID = data.m_strId;
    record.m_strExhibitName = data.m_strName;
    record.m_strExhibitTitle = data.m_strName;
    record.m_bIsImage = data.m_bIsImage;
    record.m_bOCR = data.m_bHasOcr;
    record.UpdateSortKey();
    CPubBundleCloseDocEvent closing(id, &record);
    // Fired before the exclusive open below, so that a consumer holding the file can let go of it;
    // otherwise its handle could make that open fail. Consumers receive this event even when the
    // deletion then fails.
    Fire(&closing);

    if (plat::fs::exists(path)) {
        SetFileNormal(path.c_str());
        // Opening with no sharing tests whether somebody else has the file in use. The file object
        // lives only in this block, so it is gone before removeFile runs.
        plat::fs::File file;
        if (file.open(path, plat::fs::Access::ReadWrite, plat::fs::Share::None,
                      plat::fs::Disposition::OpenExisting) != 0)
            ThrowVXExceptionFn(2, kCannotRemove, nullptr, "PubDocController", 261, true);
    }
    SetFileNormal(path.c_str());
    // A file that was already missing skips the test above and fails here, so the deleted event
    // goes out only after a real removal.
    if (plat::fs::removeFile(path) != 0) return false;
    CPubBundleDeleteDocEvent deleted(id, &record);
    Fire(&deleted);
    return true;
}

}  // namespace cui

namespace {
cui::CPubDocController* g_pPubDocController = nullptr;
}  // namespace

cui::CPubDocController* RqxGetPubDocController() {
    // Later calls return the stored controller, so Initialize runs only right after construction.
    if (g_pPubDocController) return g_pPubDocController;
    g_pPubDocController = new (std::nothrow) cui::CPubDocController();
    if (g_pPubDocController && !g_pPubDocController->Initialize()) return nullptr;
    return g_pPubDocController;
}

void RqxDestroyPubDocController() {
    if (!g_pPubDocController) return;
    // DeInitialize is not called by the destructor, so it has to come before the delete.
    g_pPubDocController->DeInitialize();
    delete g_pPubDocController;
    g_pPubDocController = nullptr;
}
