#pragma once
#include <memory>
#include <string>

#include "importlib/wizard/TXWizPage.h"

class ICharacterCache;
class ICharacterCtlr;
class CTXAuxData;

namespace impora {

class CNameBox;

// Describes the transcript the main wizard imports: type and status, the witness's name,
// volume, date, title, taking attorney and the side that attorney is for, and document-level
// notes, shown from and stored into the first record's aux data. Name boxes offer the host's
// name cache; where the user has typed no title, the page composes one from the witness's name
// and the volume.
class CTzTxPropertiesPage : public CTXWizPage {
public:
    static constexpr int kTemplate = 1469;
    static constexpr int kIdType = 1494, kIdStatus = 1495, kIdLastName = 1005, kIdFirstName = 1007,
                         kIdVolume = 1011, kIdDate = 1236, kIdTitle = 1001, kIdAttorney = 1006, kIdFor = 1497,
                         kIdNotesLabel = 40515, kIdNotes = 1013;
    // The notes buffer holds 4000 bytes and its terminator.
    static constexpr std::size_t kNotesRoom = 3999;

    CTzTxPropertiesPage(ICharacterCache* cache, ICharacterCtlr* ctlr, int option, bool update, int reserved,
                        bool comments);
    ~CTzTxPropertiesPage() override;

    int GetNextPageId() override { return CPageTypes::eSummaryPage; }
    int GetPrevPageId() override;
    bool OnNextEntry() override;
    bool OnNextExit() override;
    void ShowHelp() override;

    void ComposeTitle();
    void UpdateNameBoxes();
    // Splits the chosen name of the last-name (comma) or first-name (blank) box.
    void SplitName(bool fromLastName);
    void OnStatusChanged();
    // The document-level notes joined in order, cut at kNotesRoom bytes in all (with a warning
    // in the log).
    static std::string JoinNotes(const CTxImportData& record);

    bool m_bTitleTyped = false;
    bool m_bSigned = false;
    bool m_bWasDraft = false;
    bool m_bSettingStatus = false;
    bool m_bComments;
    std::string m_pszInputFile;

protected:
    bool onInitDialog() override;

private:
    bool IsWitnessType();
    std::string ComposedTitle();
    void FillFromAuxData(CTXAuxData& aux);
    CTxImportData* FirstRecord();

    ICharacterCache* m_pNameCache;
    std::unique_ptr<CNameBox> m_cbLastName, m_cbFirstName, m_cbAttorney;
    bool m_bFilling = false;
};

}  // namespace impora
