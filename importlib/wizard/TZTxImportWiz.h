#pragma once
#include <list>
#include <memory>
#include <string>

#include "importlib/readers/TxStructureParser.h"
#include "importlib/readers/tvx/TzXMLToScxConverter.h"
#include "importlib/wizard/TXImportWizard.h"

class CReaderPTZ;
class CZipTempDir;
class ICharacterCache;
class ICharacterCtlr;

namespace impora {

// The import wizard that reads every input family: its pages, the plain-text reader over the
// text converter, the structure pass over a written transcript and the removal of its
// temporary files. It receives structure entries itself and, in an update, keeps the existing
// ones.
class CTZTxImportWiz : public CTXImportWizard, public CStructureRecipient {
public:
    CTZTxImportWiz(plat::ui::Window* parent, ITxWizardCallbacks* callbacks,
                   const std::shared_ptr<IItemDataGroupDlgFn>& groupDlgFn, ICharacterCache* charCache,
                   ICharacterCtlr* charCtlr, int propsPageOption, const std::string& productName, int mode,
                   int reserved, const std::string& settingsRoot, ICustPropDefCollection* custProps);
    ~CTZTxImportWiz() override;

    // Pages added in order; the later Parts' pages join here as they are built.
    void AddPages(std::list<std::string>* initialInputs) override;
    std::shared_ptr<CTZWizardPage> GetNextPage(unsigned pageId, bool forward) override;
    virtual void DestroyThemeMgr();
    virtual void CleanupPages();
    int BinderImport(CTxImportData& record) override;
    void CleanupTempFiles() override;
    int ReadBinaryStructure(CTxImportData& record) override;
    int DoTranscriptSaveAndExport() override;
    int FilterAllowableTypes(int type) override { return type == CTxImportData::eTxSanction ? -1 : type; }
    int ReadTranscript(CTxImportData& record, bool keepAuxData) override;
    int ReadXMLTranscript(CTxImportData& record) override;
    int ReadTzXMLTranscript(CTxImportData& record) override;
    int ReadPtfTranscript(CTxImportData& record) override;
    int PrepareTrnTranscript(CTxImportData& record) override;
    int ReadTrnTranscript(CTxImportData& record) override;
    void FixupTrnAnnotationPageNumbers(CTxImportData& record);
    // Places the record's annotations, read with absolute line numbers, on their pages and lines
    // through the line map; an absolute line the map lacks leaves that end as it was.
    void FixupTvxPageNumbers(CTxImportData& record);
    void OnExamine() override;
    const char* SectionID() override { return "ImportWiz"; }

    int StructureCallBack(int page, int line, int kind, int subkind, const char* text,
                          const char* text2) override;
    int StructureEntryExists(int page, int line, int kind);

    // The shared reader steps; false when the reader is to fail.
    bool ResetOutputPaths();
    bool StampDate(CTXAuxData& aux);
    bool ConfirmUpdate(const std::string& path, CTXAuxData& aux);

    unsigned char m_bTvxTextCopy = 0;
    int m_nPropsPageOption;
    std::shared_ptr<IItemDataGroupDlgFn> m_groupDlgFn;
    ICharacterCache* m_pCharCache;
    ICharacterCtlr* m_pCharCtlr;
    std::string m_strProductName;
    // What the Tvx transcript reader leaves for the video export: absolute line to page and
    // line, the video clips and the exhibits.
    TvxLineMap m_TvxLineMap;
    TvxVideoPointList m_TvxVideoPoints;
    TvxExhibitMap m_TvxExhibits;

private:
    std::unique_ptr<CZipTempDir> m_pZipTempDir;
};

}  // namespace impora
