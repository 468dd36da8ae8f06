#pragma once
#include <list>
#include <memory>
#include <string>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "bundle/model/OleDateTime.h"

// What the document-properties dialog of the wizard library is built with, in its order.
struct SDocPropDialogArgs {
    int contentKind = 0;
    int iconId = 0;
    std::string name;
    std::string type;
    std::string author;
    std::string recipient;
    std::string firstBates;
    std::string lastBates;
    // Null (status 2) when the document has no valid date.
    OleDateTime date;
    bool dateIsNull = false;
    int hasOcr = 0;
    bool isImage = false;
    std::list<std::string> types;
    std::list<std::string> authors;
    std::list<std::string> recipients;
    bool readOnly = true;
    bool flag1 = false;
    std::shared_ptr<IItemDataGroupDlgFn> dataGroupFn;
    bool flag2 = false;
};

// The wizard library's document-properties dialog. Absent (GetDocPropDialogs() is null) until
// that library registers it; the properties command then shows nothing.
class IDocPropDialogs {
public:
    virtual ~IDocPropDialogs() = default;
    // Runs the dialog modally (no parent window) and returns how it ended.
    virtual int RunDocPropDialog(const SDocPropDialogArgs& args) = 0;
};

IDocPropDialogs* GetDocPropDialogs();
// Registers the dialog (an empty pointer removes it).
void RegisterDocPropDialogs(std::shared_ptr<IDocPropDialogs> dialogs);
