/*
 * Turns the command's argument structure into a CDocPropDlg, runs it modally and returns its
 * result code.
 */
#include "wizardlib/api/DocPropDialogs.h"

#include <string>
#include <vector>

#include "wizardlib/dialogs/DocPropDlg.h"

namespace {

class CDocPropDialogs : public IDocPropDialogs {
public:
    int RunDocPropDialog(const SDocPropDialogArgs& args) override {
        // The dialog keeps pointers to these three vectors, so they are declared before it and
        // outlive it.
        const std::vector<std::string> types(args.types.begin(), args.types.end());
        const std::vector<std::string> authors(args.authors.begin(), args.authors.end());
        const std::vector<std::string> recipients(args.recipients.begin(), args.recipients.end());
        const OleDateTime date = args.dateIsNull ? OleDateTime(0.0, OleDateTime::null) : args.date;
        // The null cache and controller mean that the name boxes are offered no characters and OK
        // registers none, whatever flag2 says.
        CDocPropDlg dialog(static_cast<unsigned long>(args.contentKind), args.iconId, args.name, args.type,
                           args.author, args.recipient, args.firstBates, args.lastBates, date, args.hasOcr,
                           args.isImage, types, authors, recipients, args.readOnly, args.flag1,
                           args.dataGroupFn, nullptr, nullptr, args.flag2, nullptr);
        return dialog.DoModal();
    }
};

}  // namespace

std::shared_ptr<IDocPropDialogs> CreateDocPropDialogs() {
    return std::make_shared<CDocPropDialogs>();
}
