#include "importlib/wizard/ImportDialogs.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/files/XErrHandler.h"
#include "importlib/readers/ImportStrings.h"
#include "importlib/readers/ProgressPhases.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Resources.h"
#include "shell/kit/controls/SignatureWarningDlg.h"

namespace ui = plat::ui;
using ui::ControlKind;

namespace {

ui::DialogTemplate progressTemplate() {
    ui::DialogTemplate t;
    t.caption = "Importing Transcript";
    t.width = 228;
    t.height = 97;
    t.controls = {
        {-1, ControlKind::Static, "", 7, 4, 213, 11},
        {-1, ControlKind::Static, "Transcript file:", 9, 6, 48, 8},
        {3304, ControlKind::Static, "", 62, 6, 156, 8},
        {-1, ControlKind::Static, "", 7, 18, 213, 41},
        {-1, ControlKind::Static, "Starting page:", 26, 20, 47, 8},
        {3300, ControlKind::Static, "", 79, 20, 25, 8},
        {-1, ControlKind::Static, "Lines per page:", 117, 20, 52, 8},
        {3301, ControlKind::Static, "", 191, 20, 25, 8},
        {-1, ControlKind::Static, "Importing page:", 26, 34, 50, 8},
        {3303, ControlKind::Static, "", 79, 34, 25, 8},
        {-1, ControlKind::Static, "Pages found:", 117, 34, 43, 8},
        {3307, ControlKind::Static, "", 191, 34, 25, 8},
        {-1, ControlKind::Static, "Importing line:", 26, 48, 47, 8},
        {3305, ControlKind::Static, "", 79, 48, 25, 8},
        {-1, ControlKind::Static, "Without line numbers:", 117, 48, 69, 8},
        {3308, ControlKind::Static, "", 191, 48, 25, 8},
        {3306, ControlKind::ProgressBar, "", 7, 66, 213, 8},
        {2, ControlKind::Button, "Cancel", 89, 78, 50, 14, ui::style::kTabStop},
    };
    return t;
}

ui::DialogTemplate queryTemplate() {
    ui::DialogTemplate t;
    t.caption = "Transcript Import Query";
    t.width = 262;
    t.height = 96;
    t.controls = {
        {3309, ControlKind::Static, "", 7, 7, 248, 8},
        {3310, ControlKind::Static, "", 7, 20, 248, 48},
        {1, ControlKind::Button, "&Ignore", 7, 75, 56, 14, ui::style::kTabStop | ui::style::kDefaultButton},
        {2, ControlKind::Button, "&Discard Page", 69, 75, 56, 14, ui::style::kTabStop},
        {3, ControlKind::Button, "Cancel Import", 131, 75, 56, 14, ui::style::kTabStop},
        {3302, ControlKind::Button, "&Examine...", 199, 75, 56, 14,
         ui::style::kTabStop | ui::style::kHidden | ui::style::kDisabled},
    };
    return t;
}

std::string replaceFirst(std::string text, const std::string& value) {
    const std::size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

}  // namespace

void EnsureImportResources() {
    static const bool done = [] {
        const std::pair<int, const char*> strings[] = {
            {3310, kImportStr3310}, {3311, kImportStr3311}, {3312, kImportStr3312}, {3313, kImportStr3313},
            {3314, kImportStr3314}, {3315, kImportStr3315}, {3316, kImportStr3316}, {3317, kImportStr3317},
            {3318, kImportStr3318}, {3319, kImportStr3319}, {3320, kImportStr3320},
        };
        for (const auto& [id, text] : strings) ui::res::addString(id, text);
        ui::res::addDialog(IDD_IMPORT_PROGRESS, progressTemplate());
        ui::res::addDialog(IDD_IMPORT_QUERY, queryTemplate());
        return true;
    }();
    (void)done;
}

CImportProgress::CImportProgress(ui::Window* parent)
    : XDlg("ImportProgress", (EnsureImportResources(), IDD_IMPORT_PROGRESS), parent) {}

CImportProgress::~CImportProgress() {
    if (!m_bCancelled && !isEnded()) endDialog(ui::IDCANCEL);
}

void CImportProgress::onCancel() {
    // The reader stops at its next progress call; the dialog stays until then.
    Cancel();
}

void CImportProgress::SetInfo(const std::string& path, int startingPage, int linesPerPage) {
    setItemText(kPath, path);
    setItemText(kStartPage, std::to_string(startingPage));
    setItemText(kLinesPerPage, std::to_string(linesPerPage));
}

bool CImportProgress::ShowProgress(int page, int line, int pagesFound, int withoutLineNumbers,
                                   CProgressPhases& phases) {
    setItemText(kPage, std::to_string(page));
    setItemText(kLine, std::to_string(line));
    setItemText(kPagesFound, std::to_string(pagesFound));
    setItemText(kWithoutNumbers, std::to_string(withoutLineNumbers));
    auto bar = item<ui::ProgressBar>(kBar);
    if (!m_bRangeSet) {
        bar.setRange(0, static_cast<int>(phases.GetTotal()));
        m_bRangeSet = true;
    }
    bar.setPos(static_cast<int>(phases.GetPosition()));
    ui::processEvents();
    // A program asked to end (SIGTERM, SIGINT, SIGHUP) stops the reader as Cancel does, so that
    // it removes what it made on its way out instead of reading on.
    if (ui::terminationSignal() != 0) m_bCancelled = true;
    if (m_bCancelled) {
        if (!isEnded()) {
            SavePlacement();
            endDialog(ui::IDCANCEL);
        }
        return false;
    }
    return true;
}

CImportQuery::CImportQuery(int lastPage, const std::string& message, int style, int* answer,
                           ui::Window* parent)
    : XDlg("ImportQuery", (EnsureImportResources(), IDD_IMPORT_QUERY), parent),
      m_nLastPage(lastPage),
      m_sMessage(message),
      m_nStyle(style),
      m_pAnswer(answer) {
    onCommand(kCancelImport, [this] {
        SavePlacement();
        endDialog(kCancelImport);
    });
}

bool CImportQuery::onInitDialog() {
    XDlg::onInitDialog();
    setItemText(kWhere, m_nLastPage == 0 ? std::string(kImportStr3310)
                                         : replaceFirst(kImportStr3311, std::to_string(m_nLastPage)));
    setItemText(kProblem, m_sMessage);
    if (m_nStyle & 0x04) setItemText(kSecond, "&Override");
    int focus = kIgnore;
    if (m_nStyle & 0x20) {
        setDefaultButton(kIgnore);
    } else if (m_nStyle & (0x10 | 0x40)) {
        setDefaultButton(kSecond);
        focus = kSecond;
    }
    control(focus).setFocus();
    return false;
}

void CImportQuery::onOK() {
    if (m_pAnswer) *m_pAnswer = 1;
    SavePlacement();
    endDialog(kIgnore);
}

void CImportQuery::onCancel() {
    // The second button: Discard Page, or Override with the override style.
    if (m_pAnswer) *m_pAnswer = (m_nStyle & 0x04) ? 4 : 2;
    SavePlacement();
    endDialog(kSecond);
}

CImportReaderUi::CImportReaderUi(ui::Window* owner) : m_pOwner(owner) {}

CImportReaderUi::~CImportReaderUi() = default;

bool CImportReaderUi::DisableOwner() {
    if (!m_pOwner) return false;
    const bool was = m_pOwner->isEnabled();
    m_pOwner->enable(false);
    return was;
}

void CImportReaderUi::EnableOwner() {
    if (m_pOwner) m_pOwner->enable(true);
}

bool CImportReaderUi::CreateProgress() {
    m_pProgress = std::make_unique<CImportProgress>(m_pOwner);
    return m_pProgress->Create();
}

void CImportReaderUi::SetProgressInfo(const std::string& path, int startingPage, int linesPerPage) {
    if (m_pProgress) m_pProgress->SetInfo(path, startingPage, linesPerPage);
}

void CImportReaderUi::SetProgressCaption(const std::string& caption) {
    if (m_pProgress) m_pProgress->setText(caption);
}

void CImportReaderUi::ShowProgressDialog() {
    if (m_pProgress) m_pProgress->show();
}

bool CImportReaderUi::ShowProgress(int page, int line, int pagesFound, int withoutLineNumbers,
                                   CProgressPhases& phases) {
    return !m_pProgress || m_pProgress->ShowProgress(page, line, pagesFound, withoutLineNumbers, phases);
}

void CImportReaderUi::DestroyProgress() {
    m_pProgress.reset();
}

bool CImportReaderUi::AskQuery(int lastPage, const std::string& message, int style, int& answer) {
    int given = answer;
    CImportQuery query(lastPage, message, style, &given, m_pOwner);
    const int result = query.doModal();
    if (result == CImportQuery::kCancelImport) return false;
    if (result < 0) {
        XErrReport("XERR_OUTOFMEMORY");
        return false;
    }
    answer = given;
    return true;
}

void FitLabelsToText(plat::ui::Dialog& dialog, std::initializer_list<int> labelIds) {
    namespace gfx = plat::gfx;
    // Each label's place before anything moved, and what it grows by.
    struct Growth {
        int bottom;
        int by;
    };
    std::vector<Growth> growths;
    gfx::Image scratch(1, 1);
    gfx::DC dc(scratch);
    for (const int id : labelIds) {
        plat::ui::Control label = dialog.control(id);
        if (!label.isValid() || label.text().empty()) continue;
        const gfx::Rect place = label.rect();
        dc.selectFont(label.font());
        gfx::Rect needed{0, 0, place.width(), 0};
        dc.drawText(label.text(), needed, gfx::dt::kWordBreak | gfx::dt::kCalcRect | gfx::dt::kNoPrefix);
        const int by = needed.height() - place.height();
        if (by > 0) growths.push_back({place.bottom, by});
    }
    if (growths.empty()) return;
    int total = 0;
    for (const Growth& growth : growths) total += growth.by;
    // Every control moves down by the growth of the labels that end above it; a grown label also
    // takes its own growth at its bottom.
    for (plat::ui::Control control : dialog.children()) {
        gfx::Rect r = control.rect();
        int down = 0;
        int taller = 0;
        for (const Growth& growth : growths) {
            if (growth.bottom <= r.top) down += growth.by;
            if (growth.bottom == r.bottom) taller = growth.by;
        }
        if (down == 0 && taller == 0) continue;
        r.top += down;
        r.bottom += down + taller;
        control.move(r);
    }
    gfx::Rect frame = dialog.windowRect();
    frame.bottom += total;
    dialog.moveWindow(frame);
}

namespace {

// The text with each run of line breaks and blanks inside it made one blank; a blank at its end
// stays (the texts are joined to what follows them).
std::string FlowingText(const std::string& text) {
    std::string flowing;
    bool blank = false;
    for (const char c : text) {
        if (c == ' ' || c == '\r' || c == '\n') {
            blank = true;
            continue;
        }
        if (blank && !flowing.empty()) flowing += ' ';
        blank = false;
        flowing += c;
    }
    if (blank) flowing += ' ';
    return flowing;
}

class UnsignedTranscriptNotice : public CSignatureWarningDlg {
public:
    using CSignatureWarningDlg::CSignatureWarningDlg;

protected:
    bool onInitDialog() override {
        const bool result = CSignatureWarningDlg::onInitDialog();
        // A text's own line breaks and doubled blanks were placed for another font and width:
        // here the label wraps the text at its own width, so that no word is left alone on a line.
        for (int id = kFirstText; id < kFirstText + 4; ++id) {
            plat::ui::Control label = control(id);
            if (label.isValid()) label.setText(FlowingText(label.text()));
        }
        FitLabelsToText(*this, {kFirstText, kFirstText + 1, kFirstText + 2, kFirstText + 3});
        return result;
    }
};

}  // namespace

void ShowUnsignedTranscriptNotice(plat::ui::Window* parent, const std::string (&texts)[4]) {
    UnsignedTranscriptNotice notice(parent);
    for (int i = 0; i < 4; ++i) notice.m_strReplacement[i] = texts[i];
    notice.doModal();
}
