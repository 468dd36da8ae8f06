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

namespace {

// The widest number the dialog shows: a page number, a count or a page length is an int.
constexpr const char* kWidestNumber = "-2147483648";

}  // namespace

bool CImportProgress::onInitDialog() {
    const bool result = XDlg::onInitDialog();
    // The place a text takes on one line in a control's font, in pixels.
    plat::gfx::Image scratch(1, 1);
    plat::gfx::DC dc(scratch);
    const auto oneLineExtent = [&dc](const ui::Control& control, const std::string& text) {
        dc.selectFont(control.font());
        plat::gfx::Rect extent{0, 0, 0, 0};
        dc.drawText(text, extent,
                    plat::gfx::dt::kSingleLine | plat::gfx::dt::kCalcRect | plat::gfx::dt::kNoPrefix);
        return extent;
    };
    const auto oneLineWidth = [&](const ui::Control& control, const std::string& text) {
        return oneLineExtent(control, text).width();
    };
    // The dialog's font is set after the template placed its labels for the template's font:
    // the columns are laid out again for it, each label as wide as its text on one line and each
    // number as wide as the widest one, every label a line of the font tall, and the dialog grows
    // by what the columns need.
    std::vector<ui::Control> captions;
    for (const ui::Control& child : children())
        if (child.kind() == ControlKind::Static && child.id() == -1 && !child.text().empty())
            captions.push_back(child);
    const auto captionOf = [&](const char* text) {
        for (const ui::Control& c : captions)
            if (c.text() == text) return c;
        return ui::Control();
    };
    const ui::Control fileCaption = captionOf("Transcript file:");
    const ui::Control left[] = {captionOf("Starting page:"), captionOf("Importing page:"),
                                captionOf("Importing line:")};
    const ui::Control right[] = {captionOf("Lines per page:"), captionOf("Pages found:"),
                                 captionOf("Without line numbers:")};
    const int leftValues[] = {kStartPage, kPage, kLine};
    const int rightValues[] = {kLinesPerPage, kPagesFound, kWithoutNumbers};
    for (const ui::Control& c : left)
        if (!c.isValid()) return result;
    for (const ui::Control& c : right)
        if (!c.isValid()) return result;
    if (!fileCaption.isValid()) return result;

    // The template's places, and the gaps between the columns it keeps.
    const auto columnRight = [](const ui::Control(&column)[3]) {
        int most = 0;
        for (const ui::Control& c : column) most = std::max(most, c.rect().right);
        return most;
    };
    const auto textWidth = [&](const ui::Control(&column)[3]) {
        int most = 0;
        for (const ui::Control& c : column)
            most = std::max({most, c.rect().width(), oneLineWidth(c, c.text())});
        return most;
    };
    const plat::gfx::Rect leftValue = control(kStartPage).rect();
    const plat::gfx::Rect rightValue = control(kLinesPerPage).rect();
    const int gapToValue = std::max(leftValue.left - columnRight(left), 4);
    const int gapToRight = std::max(right[0].rect().left - leftValue.right, 8);
    const int gapToRightValue = std::max(rightValue.left - columnRight(right), 4);
    const int valueWidth = std::max(leftValue.width(), oneLineWidth(control(kStartPage), kWidestNumber));

    const int leftX = left[0].rect().left;
    const int leftWidth = textWidth(left);
    const int leftValueX = std::max(leftValue.left, leftX + leftWidth + gapToValue);
    const int rightX = std::max(right[0].rect().left, leftValueX + valueWidth + gapToRight);
    const int rightWidth = textWidth(right);
    const int rightValueX = std::max(rightValue.left, rightX + rightWidth + gapToRightValue);
    const int grow = std::max(0, rightValueX + valueWidth - rightValue.right);

    // Each label is at least a line of its font tall, so that no letter loses its foot.
    const int lineHeight = oneLineExtent(control(kStartPage), kWidestNumber).height();
    const auto place = [lineHeight](ui::Control control, int x, int width) {
        plat::gfx::Rect r = control.rect();
        r.left = x;
        r.right = x + width;
        r.bottom = r.top + std::max(r.height(), lineHeight);
        control.move(r);
    };
    for (int row = 0; row < 3; ++row) {
        place(left[row], leftX, leftWidth);
        place(control(leftValues[row]), leftValueX, valueWidth);
        place(right[row], rightX, rightWidth);
        place(control(rightValues[row]), rightValueX, valueWidth);
    }
    // "Transcript file:" takes what its text needs; the path after it keeps its right end.
    const plat::gfx::Rect fileRect = fileCaption.rect();
    const int fileWidth = std::max(fileRect.width(), oneLineWidth(fileCaption, fileCaption.text()));
    place(fileCaption, fileRect.left, fileWidth);
    const plat::gfx::Rect pathRect = control(kPath).rect();
    const int pathX = std::max(pathRect.left, fileRect.left + fileWidth + gapToValue);
    place(control(kPath), pathX, pathRect.right + grow - pathX);
    if (grow == 0) return result;

    // The frames and the bar span the dialog: they grow with it, and Cancel stays in the middle.
    // The dialog is as wide as the frames with the template's margin on either side (a
    // remembered placement that is wider stays).
    const plat::gfx::Rect bar = control(kBar).rect();
    const int neededWidth = bar.right + grow + bar.left;
    for (ui::Control child : children()) {
        plat::gfx::Rect r = child.rect();
        if (child.id() == ui::IDCANCEL) {
            r.left += grow / 2;
            r.right += grow / 2;
            child.move(r);
        } else if (child.id() == kBar || (child.id() == -1 && child.text().empty())) {
            r.right += grow;
            child.move(r);
        }
    }
    if (const int wider = neededWidth - clientRect().width(); wider > 0) {
        plat::gfx::Rect frame = windowRect();
        frame.right += wider;
        moveWindow(frame);
    }
    return result;
}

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
