#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "importlib/wizard/TXWizPage.h"

class CHistoryComboBoxEx;

namespace impora {

// Describes the transcript imported from a single input: its type, the witness, date and
// time, reporter, volume, job, parties, case and title. Where the user has typed none, the
// witness or case name comes from the input's file name, the case name from the parties and
// the title from them and the volume. Party, case, reporter and name boxes keep a history.
class CTXPropsPage : public CTXWizPage {
public:
    static constexpr int kTemplate = 341;
    static constexpr int kIdTimeCheck = 1238, kIdTime = 1237, kIdDefendant = 1425, kIdPlaintiff = 1424,
                         kIdCaseNumber = 1416, kIdCaseName = 1171, kIdReporter = 1414, kIdLastName = 1097,
                         kIdFirstName = 1260, kIdDate = 1236, kIdTitle = 1261, kIdVolume = 1161,
                         kIdJob = 1378, kIdFact = 1153, kIdExpert = 1154, kIdCourt = 1155, kIdOther = 1156;

    CTXPropsPage();
    ~CTXPropsPage() override;

    int GetNextPageId() override;
    int GetPrevPageId() override;
    bool OnNextEntry() override;
    bool OnNextExit() override;
    void ShowHelp() override;
    void ResetDerivedDefaults() override { m_nLoadedDate = 0; }

    void UpdateEnabling();
    void ComposeTitle();
    void ComposeCaseName();
    void SplitCaseName();
    // The type the radio buttons choose: 1 fact witness, 2 court, 3 expert, 4 other.
    int CheckedType();

    unsigned char m_busyCase = 0;
    std::uint32_t m_nLoadedDate = 0;
    unsigned char m_bTitleTyped = 0;
    unsigned char m_bCaseTyped = 0;
    unsigned char m_bDefendantTyped = 0;
    unsigned char m_bPlaintiffTyped = 0;
    unsigned char m_bSplittingPlaintiff = 0;
    unsigned char m_bSplittingDefendant = 0;

protected:
    bool onInitDialog() override;

private:
    CTxImportData* FirstRecord();
    void OnTypeClicked();
    void OnPartyChanged(bool plaintiff, bool focusLost);

    std::unique_ptr<CHistoryComboBoxEx> m_cbDefendant, m_cbPlaintiff, m_cbCaseNumber, m_cbCaseName,
        m_cbReporter, m_cbLastName, m_cbFirstName;
};

}  // namespace impora
