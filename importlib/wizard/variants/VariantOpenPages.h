#pragma once
#include <list>
#include <string>

#include "importlib/wizard/pages/TzTxOpenPage.h"

namespace impora {

// The transcript manager's file filter: text, word-processor, RTF and container files.
inline constexpr const char* kScxMgrOpenFilter =
    "ASCII Transcripts (*.txt;*.asc;*.pr?;*.v*)|*.txt;*.asc;*.pr?;*.v*|Microsoft Word "
    "(*.doc)|*.doc|Microsoft "
    "Write (*.wri)|*.wri|WordPerfect (*.doc,*.wpd,*.wp)|*.doc;*.wpd;*.wp|Rich Text Format "
    "(*.rtf)|*.rtf|Scrivex "
    "Files (*.exe;*.ptx)|*.exe;*.ptx|All Files (*.*)|*.*||";

// The bundle viewer's filter: the main filter with Sanction databases before "All Files".
inline constexpr const char* kPubTxOpenFilter =
    "Tessaly Evidence Format (*.tvx)|*.tvx|Scrivex Files (*.exe;*.ptx)|*.exe;*.ptx|Zevudezir Bundle "
    "(Bundle.xml)|Bundle.xml|PTZ Files (*.ptz)|*.ptz|Portable Transcript Format (*.ptf)|*.ptf|ASCII "
    "Transcripts (*.txt;*.asc;*.pr?;*.v*)|*.txt;*.asc;*.pr?;*.v*|XML Transcripts (*.xml)|*.xml|Summation "
    "(*.trn)|*.trn|Timaro (*.pts)|*.pts|Sanction MDB Files (*.mdb)|*.mdb|All Files (*.*)|*.*||";

// The input page of the transcript manager's wizard: import only, never a signature warning,
// and several inputs lead to the theme page.
class CScxMgrOpenPage : public CTzTxOpenPage {
public:
    CScxMgrOpenPage(int value, bool update, const std::list<std::string>* initial)
        : CTzTxOpenPage(value, update, initial) {}

    void ComplainAboutNoSig(bool& notify) override { notify = false; }
    std::string GetFilterString() override { return kScxMgrOpenFilter; }
    // Hides every update control, disables Back and enables Next.
    void UpdateControls() override;
    // No update option is on; the three add-or-replace choices are cleared.
    void SetDefaultsForType() override;
    int GetNextPageId() override;
};

// The court reporters' edition's input page: that of the transcript manager with the main
// wizard's next page (it has no theme page).
class CVlmOpenPage : public CScxMgrOpenPage {
public:
    CVlmOpenPage(int value, bool update, const std::list<std::string>* initial)
        : CScxMgrOpenPage(value, update, initial) {}

    int GetNextPageId() override { return CTzTxOpenPage::GetNextPageId(); }
};

// The bundle viewer's input page: Sanction databases in the filter; annotation, summary and
// designation updates hidden.
class CPubTxOpenPage : public CTzTxOpenPage {
public:
    CPubTxOpenPage(int value, bool update, const std::list<std::string>* initial)
        : CTzTxOpenPage(value, update, initial) {}

    std::string GetFilterString() override { return kPubTxOpenFilter; }
    void UpdateControls() override;
};

}  // namespace impora
