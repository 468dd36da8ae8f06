/*
 * Carries out the user's delete and properties commands by passing them to CPubDocController.
 * Requests for a data type other than document are turned away before any work is done. For the
 * properties dialog it reads the record, gathers the remembered authors, recipients and types, and
 * copies it all into one argument structure. The dialog works on that copy, and nothing flows back
 * to the exhibit.
 */
#include "controllers/core/PubDocUIController.h"

#include <algorithm>
#include <memory>
#include <new>

#include "controllers/core/PubDocController.h"
#include "controllers/docprops/DocPropDialog.h"
#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "platform/text/CharClass.h"

namespace cui {

CPubDocUIController::CPubDocUIController() {
    VXLogPPDebug(KVO_LOG_LOCATION("").c_str());
}

CPubDocUIController::~CPubDocUIController() = default;

bool CPubDocUIController::Initialize() {
    VXLogPPDebug(KVO_LOG_LOCATION("CPubDocUIController Initialized").c_str());
    return true;
}

bool CPubDocUIController::DeInitialize() {
    VXLogPPDebug(KVO_LOG_LOCATION("CPubDocUIController DeInitialized").c_str());
    return true;
}

bool CPubDocUIController::DeleteContent(const CContentId& id, int dataType) {
    VXLogPPDebug(KVO_LOG_LOCATION("").c_str());
    // The type is tested first, so another data type returns false without touching the document.
    return dataType == kDocument && DeleteDocument(id);
}

bool CPubDocUIController::DeleteDocument(const CContentId& id) {
    VXLogPPDebug(KVO_LOG_LOCATION("").c_str());
    CPubDocController* documents = RqxGetPubDocController();
    // Delete throws a CVXException pointer when the file is in use. It is not caught here, so
    // callers must be ready for it.
    return documents && documents->Delete(id, kDocument);
}

void CPubDocUIController::EditProperties(const CContentId& id, int dataType, bool readOnly) {
    VXLogPPDebug(KVO_LOG_LOCATION("").c_str());
    // The result is dropped, so a caller that must know whether the dialog was shown has to call
    // EditDocumentProperties itself.
    if (dataType == kDocument) EditDocumentProperties(id, readOnly);
}

bool CPubDocUIController::EditDocumentProperties(const CContentId& id, bool readOnly) {
    VXLogPPDebug(KVO_LOG_LOCATION("").c_str());
    CPubDocController* documents = RqxGetPubDocController();
    CDocumentData record;
    // The record is read before anything is collected, so an unreadable exhibit ends here without
    // a dialog.
    if (!documents || !documents->GetContent(id, record, kDocument)) return false;

    SDocPropDialogArgs args;
    CollectDocumentTypes(args.types);
    documents->GetRecentPropertyValues(args.authors, CDocPropReg::kAuthor);
    documents->GetRecentPropertyValues(args.recipients, CDocPropReg::kRecipient);
    args.contentKind = id.m_nKind;
    args.iconId = kPropertiesIcon;
    args.name = record.m_strName;
    args.type = record.m_strType;
    args.author = record.m_strAuthor;
    args.recipient = record.m_strRecipient;
    args.firstBates = record.m_strFirstBates;
    args.lastBates = record.m_strLastBates;
    args.date = record.m_date;
    // A document without a usable date has an invalid date value; this flag tells the dialog so,
    // and args.date should not be read as a day then.
    args.dateIsNull = !record.m_date.IsValid();
    args.hasOcr = record.m_bHasOcr ? 1 : 0;
    args.isImage = record.m_bIsImage;
    args.readOnly = readOnly;
    args.dataGroupFn = std::make_shared<CNoItemDataGroupDlgFn>();

    IDocPropDialogs* dialogs = GetDocPropDialogs();
    if (!dialogs) return false;
    // The viewer never stores changed properties, whatever the dialog's answer.
    dialogs->RunDocPropDialog(args);
    // True means that the dialog was run, not that the user confirmed it.
    return true;
}

void CPubDocUIController::CollectDocumentTypes(std::list<std::string>& types, const std::string& builtIn) {
    // Clearing matters because GetRecentPropertyValues appends to the list it is given.
    types.clear();
    if (CPubDocController* documents = RqxGetPubDocController())
        documents->GetRecentPropertyValues(types, CDocPropReg::kType);
    std::size_t start = 0;
    while (start < builtIn.size()) {
        // When no semicolon is left, find returns the largest size value, and min turns it into
        // the end of the text. For "A;B" the parts end at 1 and 3.
        const std::size_t end = std::min(builtIn.find(';', start), builtIn.size());
        const std::string part = builtIn.substr(start, end - start);
        // An empty part ends the whole scan: "A;;B" adds only A.
        if (part.empty()) break;
        // The test also sees parts added earlier in this loop. With "Letter" remembered,
        // "letter;Memo" adds only Memo.
        const bool listed = std::any_of(types.begin(), types.end(), [&](const std::string& type) {
            return plat::text::compareNoCase(type, part) == 0;
        });
        if (!listed) types.push_back(part);
        start = end + 1;
    }
}

}  // namespace cui

namespace {
cui::CPubDocUIController* g_pPubDocUIController = nullptr;
}  // namespace

// Created on first request; a failed allocation returns null and is tried again on the next call.
cui::CPubDocUIController* RqxGetPubDocUIController() {
    if (g_pPubDocUIController) return g_pPubDocUIController;
    g_pPubDocUIController = new (std::nothrow) cui::CPubDocUIController();
    if (g_pPubDocUIController && !g_pPubDocUIController->Initialize()) return nullptr;
    return g_pPubDocUIController;
}

void RqxDestroyPubDocUIController() {
    if (!g_pPubDocUIController) return;
    // The pointer is cleared last, so a later request builds a new controller.
    g_pPubDocUIController->DeInitialize();
    delete g_pPubDocUIController;
    g_pPubDocUIController = nullptr;
}
