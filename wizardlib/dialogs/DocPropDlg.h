/*
 * Keeps the state of the properties dialog in members that are exchanged with its controls, and
 * lets a pleading variant override the help topic, data type and layout. The texts are the
 * dialog's own copies, while the lists, the cache and the controller are borrowed and must stay
 * alive as long as it uses them.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "bundle/model/OleDateTime.h"
#include "platform/ui/Dialog.h"
#include "wizardlib/api/WizardApi.h"
#include "wizardlib/framework/ComboBoxEditEx.h"

namespace plat::ui {
class ControlAnchors;
}

// The "Document Properties" dialog: the descriptive fields of one document, edited or, read-only,
// only shown. The host reads the public members after IDOK.
class WIZARD_API CDocPropDlg : public plat::ui::Dialog {
public:
    CDocPropDlg(unsigned long itemId, int icon, const std::string& title, const std::string& type,
                const std::string& author, const std::string& recipient, const std::string& batesStart,
                const std::string& batesEnd, const OleDateTime& date, int ocr, bool ocrKnown,
                const std::vector<std::string>& typeList, const std::vector<std::string>& authorList,
                const std::vector<std::string>& recipientList, bool readOnly, bool ocrChangeable,
                const std::shared_ptr<IItemDataGroupDlgFn>& groups, ICharacterCache* cache,
                ICharacterCtlr* controller, bool registerNames, plat::ui::Window* parent);
    ~CDocPropDlg() override;

    // Runs the dialog modal: IDOK or IDCANCEL.
    int DoModal();

    virtual void OnSysCommand(unsigned command, long lParam);
    virtual void DoDocumentGroups();
    virtual void DoHelp();
    void OnBnClickedGroups() { DoDocumentGroups(); }
    void OnBnClickedHelp() { DoHelp(); }

    int m_icon;
    std::string m_title;
    std::string m_type;
    std::string m_author;
    std::string m_recipient;
    std::string m_batesStart;
    std::string m_batesEnd;
    // Starts as 1 only for a valid date, and decides whether the date field is enabled.
    int m_hasDate;
    int m_ocr;
    // Nonzero while clearing the OCR box still needs a confirmation; a Yes sets it to 0.
    int m_ocrAtStart;
    bool m_ocrKnown;
    CCharacterNameComboBox m_authorBox;
    CCharacterNameComboBox m_recipientBox;
    OleDateTime m_date;
    // Points at the caller's vector, which is read only when the dialog opens, so a temporary
    // passed to the constructor would be gone by then.
    const std::vector<std::string>* m_typeList;
    const std::vector<std::string>* m_authorList;
    const std::vector<std::string>* m_recipientList;
    bool m_readOnly;
    bool m_ocrChangeable;
    unsigned long m_itemId;
    std::shared_ptr<IItemDataGroupDlgFn> m_groups;
    // May be null, and so may the controller; names are then not registered.
    ICharacterCache* m_cache;
    ICharacterCtlr* m_controller;
    bool m_registerNames;

protected:
    void doDataExchange(plat::ui::DataExchange& dx) override;
    bool onInitDialog() override;
    void onOK() override;
    void OnDocPropDateCheck();
    void OnDocPropOCRCheck();
    // The data type the groups dialog is told: 12 for a document.
    virtual int GroupsDataType() const { return 12; }

    // ControlAnchors is only declared in this header, so the destructor has to be defined where
    // the full type is known.
    std::unique_ptr<plat::ui::ControlAnchors> m_anchors;
};

// The same dialog for a pleading: "Pleading Properties", no Bates range.
class WIZARD_API CPleadingPropDlg : public CDocPropDlg {
public:
    using CDocPropDlg::CDocPropDlg;
    ~CPleadingPropDlg() override;
    void DoDocumentGroups() override;
    void DoHelp() override;

protected:
    bool onInitDialog() override;
    // Used by the inherited DoDocumentGroups, which needs no other change for a pleading.
    int GroupsDataType() const override { return 19; }
};
