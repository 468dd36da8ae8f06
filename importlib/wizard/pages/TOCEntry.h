#pragma once
#include <cstdint>
#include <string>

#include "foundation/settings/KvoSettings.h"
#include "foundation/ui/XDlg.h"
#include "transcript/text/TranscriptRange.h"

struct SPubExhibItems;

namespace impora {

// Edits one entry of a transcript's contents in place: its title, its second text and its
// kind. It shows the transcript's name and where the entry lies ("Page %d Line %d", the page
// number read from the transcript). Exhibit document and action are shown but not edited; OK
// resets them for the kinds offered here.
class CTOCEntry : public XDlg, public CKvoSettings {
public:
    static constexpr int kTemplate = 684;
    static constexpr int kIdKind = 6883, kIdTitleLabel = 6888, kIdTitle = 6853, kIdMeta = 6854,
                         kIdMetaLabel = 6855, kIdDocumentLabel = 6889, kIdDocument = 6856,
                         kIdDocumentButton = 6898, kIdActionLabel = 6890, kIdAction = 6885, kIdName = 6886,
                         kIdPlace = 6887;

    // The entry's fields are edited where they are; `secondText` may be null. The two flags
    // are the callers' who edit other tables; the import wizard passes false for both.
    CTOCEntry(std::string* text, std::string* secondText, const CTranscriptRange& range, std::uint16_t* kind,
              int* document, std::int16_t* action, SPubExhibItems* exhibits,
              const std::string& transcriptPath, const std::string& transcriptName, plat::ui::Window* parent,
              bool flag1, bool flag2);
    ~CTOCEntry() override;

    const char* GetSectionKey() override { return "TOCEntrySettings"; }
    // Enables the controls by the chosen kind.
    void ApplyKindRule();

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    std::string* m_pText;
    std::string* m_pSecondText;
    std::uint16_t* m_pKind;
    int* m_pDocument;
    std::int16_t* m_pAction;
    CTranscriptRange m_range;
    SPubExhibItems* m_pExhibits;
    std::string m_strPath;
    std::string m_strName;
};

}  // namespace impora
