#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "bundle/model/OleDateTime.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Dialog.h"
#include "wizardlib/api/WizardApi.h"

namespace plat::ui {
class ControlAnchors;
}

// The read-only panel with the research service's data: the citation-check flag picture and
// update time, the research event, the database and the time of the request.
class WIZARD_API CVantorProperties : public plat::ui::Dialog {
public:
    CVantorProperties(const std::string& updated, const std::string& event, const std::string& database,
                      const std::string& requested, const plat::gfx::Image* flag, plat::ui::Window* parent);
    ~CVantorProperties() override;

    std::string m_updated;
    std::string m_event;
    std::string m_database;
    std::string m_requested;
    std::optional<plat::gfx::Image> m_flag;

protected:
    void doDataExchange(plat::ui::DataExchange& dx) override;
    bool onInitDialog() override;
};

// The "Research Properties" dialog: title, type, author, category, research date, OCR choice
// and comments of one research item, with the research service's panel below them when the item
// came from the service. The panel is the dialog's own, so that several dialogs may live at once.
class WIZARD_API CResearchPropertiesDlg : public plat::ui::Dialog {
public:
    using Groups = std::shared_ptr<IItemDataGroupDlgFn>;
    using List = std::vector<std::string>;

    CResearchPropertiesDlg(int icon, bool readOnly, bool ocrChangeable, bool ocrKnown, const Groups& groups,
                           plat::ui::Window* parent);
    CResearchPropertiesDlg(plat::ui::Window* parent, int icon, unsigned long itemId, std::string title,
                           std::string type, std::string author, OleDateTime date, bool ocr, bool readOnly,
                           bool ocrChangeable, bool ocrKnown, const Groups& groups);
    CResearchPropertiesDlg(plat::ui::Window* parent, int icon, unsigned long itemId, std::string title,
                           std::string type, std::string author, OleDateTime date, bool ocr, List types,
                           List authors, List categories, bool readOnly, bool ocrChangeable, bool ocrKnown,
                           const Groups& groups);
    CResearchPropertiesDlg(plat::ui::Window* parent, int icon, unsigned long itemId, std::string title,
                           std::string type, std::string author, OleDateTime date, bool ocr, List types,
                           List authors, List categories, int unused, std::string updated, std::string event,
                           std::string database, std::string requested, bool readOnly, bool ocrChangeable,
                           const Groups& groups);
    CResearchPropertiesDlg(plat::ui::Window* parent, int icon, unsigned long itemId, std::string title,
                           std::string type, std::string author, OleDateTime date, bool ocr, List types,
                           List authors, List categories, int unused, std::string updated, std::string event,
                           std::string database, std::string requested, const plat::gfx::Image* flag,
                           bool readOnly, bool unusedFlag, const Groups& groups);
    ~CResearchPropertiesDlg() override;

    int DoModal();
    void SetTypeList(List list) { m_typeList = std::move(list); }
    void SetAuthorList(List list) { m_authorList = std::move(list); }
    void SetCategoryList(List list) { m_categoryList = std::move(list); }
    // Adds the research service's panel to the open dialog, growing it by the panel's height.
    void AddVantor();

    std::string GetTitle() const { return m_title; }
    std::string GetType() const { return m_type; }
    std::string GetAuthor() const { return m_author; }
    std::string GetCategory() const { return m_category; }
    std::string GetComments() const { return m_comments; }
    // Without the date checked, a date with status invalid.
    OleDateTime GetDate();
    bool GetOCR() const { return m_ocr != 0; }
    CVantorProperties* GetVantorPanel() const { return m_panel.get(); }

protected:
    void doDataExchange(plat::ui::DataExchange& dx) override;
    bool onInitDialog() override;
    void onOK() override;
    void OnDateCheckBoxClicked();
    void OnBnClickedGroups();
    void OnBnClickedHelp();
    void OnDocPropOCRCheck();

private:
    void init(plat::ui::Window* parent);

    std::string m_title, m_type, m_author, m_category;
    int m_hasDate = 0;
    OleDateTime m_date = OleDateTime::Now();
    int m_ocr = 0;
    int m_ocrAtStart = 0;
    std::string m_comments;
    unsigned long m_itemId = 0;
    List m_typeList, m_authorList, m_categoryList;
    bool m_readOnly = false;
    bool m_ocrChangeable = false;
    bool m_ocrKnown = false;
    Groups m_groups;
    std::unique_ptr<CVantorProperties> m_panel;
    std::unique_ptr<plat::ui::ControlAnchors> m_anchors;
    std::unique_ptr<plat::ui::ControlAnchors> m_panelAnchors;
};
