/*
 * Builds two pages of an options sheet, with their dialog templates and click handling. Each page
 * copies the controller's options when constructed, loads that copy into the controls in
 * onInitDialog and changes nothing else while the sheet is open. Radio clicks write to the copy at
 * once, whereas check boxes and the lines box reach the page's fields through doDataExchange when
 * it saves. Commit hands the copy to the controller, so it must run after that saving exchange or
 * the edits in the boxes are left behind.
 */
#include "display/pages/DisplayOptsPages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "controllers/core/OptionsController.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Resources.h"
#include "platform/ui/controls/ControlAnchors.h"

namespace ui = plat::ui;

namespace {

// Transcript page.
constexpr int kNoBolding = 25204;
constexpr int kQuestionsOnly = 25205;
constexpr int kAnswersOnly = 25206;
constexpr int kQuestionsAndAnswers = 25207;
constexpr int kAllText = 25208;
constexpr int kShowTimestamps = 25209;
constexpr int kUseReporterSettings = 25254;
constexpr int kIncludePageLine = 25255;
constexpr int kIncludeCitation = 25256;
constexpr int kSeparators[] = {25198, 25199, 25200};

// The radio of each bold mode.
constexpr struct {
    int id;
    // The value stored in m_nBoldMode. Modes do not follow the order on screen ("Questions only"
    // is 3, "All text" is 2), so look one up here and not by position.
    int mode;
} kBoldRadios[] = {
    {kNoBolding, 0}, {kQuestionsOnly, 3}, {kAnswersOnly, 1}, {kQuestionsAndAnswers, 4}, {kAllText, 2}};

// Word-index page.
constexpr int kShowPreview = 25212;
constexpr int kQAPair = 25218;
constexpr int kLinesRadio = 25219;
constexpr int kLinesLabel = 25220;
constexpr int kLinesBox = 25150;
constexpr int kTranscripts = 25214;
constexpr int kDocuments = 25215;

std::function<void(int)>& helpOpener() {
    static std::function<void(int)> opener;
    return opener;
}

// The opener is read when the command arrives, so a page built before it was set still finds it.
// Calling an empty std::function would throw, hence the test.
void openHelp(int topic) {
    if (helpOpener()) helpOpener()(topic);
}

// A horizontal line, drawn as a static one unit high. The caller gives the right edge and not the
// width: x 80 with right 278 is 198 wide.
ui::ControlRow separator(int id, int x, int y, int right) {
    return ui::ControlRow{id, ui::ControlKind::Static, "", x, y, right - x, 1, 0};
}

ui::DialogTemplate transcriptTemplate() {
    using ui::ControlKind;
    namespace st = ui::style;
    ui::DialogTemplate t;
    t.caption = "Transcript";
    t.titleBar = false;
    t.width = 285;
    t.height = 264;
    // kGroup on "No bolding" starts the radio group and the next kGroup, on the timestamps
    // heading, ends it, so the five bolding radios must stay between the two.
    t.controls = {
        {-1, ControlKind::Static, "Transcript Bolding", 7, 7, 70, 8, 0},
        separator(25198, 80, 11, 278),
        {kNoBolding, ControlKind::RadioButton, "No bolding", 14, 20, 200, 10, st::kGroup | st::kTabStop},
        {kQuestionsOnly, ControlKind::RadioButton, "Questions only", 14, 32, 200, 10, 0},
        {kAnswersOnly, ControlKind::RadioButton, "Answers only", 14, 44, 200, 10, 0},
        {kQuestionsAndAnswers, ControlKind::RadioButton, "Questions and answers only", 14, 56, 200, 10, 0},
        {kAllText, ControlKind::RadioButton, "All text", 14, 68, 200, 10, 0},
        {-1, ControlKind::Static, "Transcript Timestamps", 7, 86, 80, 8, st::kGroup},
        separator(25199, 90, 90, 278),
        {kShowTimestamps, ControlKind::CheckBox, "Show timestamps if available", 14, 99, 200, 10,
         st::kTabStop},
        {-1, ControlKind::Static, "Print Settings", 7, 117, 60, 8, 0},
        separator(25200, 60, 121, 278),
        {kUseReporterSettings, ControlKind::CheckBox, "Use court reporter settings if present", 14, 130, 200,
         10, st::kTabStop},
        {-1, ControlKind::Static, "Clipboard Copying", 7, 148, 70, 8, 0},
        separator(-1, 76, 152, 278),
        {kIncludePageLine, ControlKind::CheckBox, "Include page and line numbers from the transcript", 14,
         161, 250, 10, st::kTabStop},
        {kIncludeCitation, ControlKind::CheckBox, "Include citation", 14, 173, 200, 10, st::kTabStop},
    };
    return t;
}

ui::DialogTemplate wordIndexTemplate() {
    using ui::ControlKind;
    namespace st = ui::style;
    ui::DialogTemplate t;
    t.caption = "Word Index";
    t.titleBar = false;
    t.width = 285;
    t.height = 264;
    // The lines radio has no text of its own; its caption is the separate two-line static
    // kLinesLabel, so both must be enabled and disabled together. The label's kGroup also closes
    // the radio group.
    t.controls = {
        {-1, ControlKind::Static, "Word Index", 7, 7, 45, 8, 0},
        separator(25198, 55, 11, 278),
        {kShowPreview, ControlKind::CheckBox, "Show Preview", 14, 20, 120, 10, st::kTabStop},
        {kQAPair, ControlKind::RadioButton, "QA Pair", 24, 33, 100, 10, st::kGroup | st::kTabStop},
        {kLinesRadio, ControlKind::RadioButton, "", 24, 48, 10, 10, 0},
        {kLinesLabel, ControlKind::Static, "Number of lines above\nand below", 36, 46, 90, 16, st::kGroup},
        {kLinesBox, ControlKind::Edit, "", 130, 47, 30, 12, st::kEditNumber | st::kTabStop},
        {-1, ControlKind::Static, "Display Word Index", 7, 72, 70, 8, 0},
        separator(25199, 80, 76, 278),
        {kTranscripts, ControlKind::CheckBox, "Transcripts", 14, 85, 120, 10, st::kTabStop},
        {kDocuments, ControlKind::CheckBox, "Documents", 14, 97, 120, 10, st::kTabStop},
    };
    return t;
}

// The template's id, registered on first use.
int registeredTemplate(int id) {
    // The initialiser runs once however many pages are built. It adds both templates, so either
    // page may be constructed first.
    static const bool done = [] {
        ui::res::addDialog(IDD_TRANSCRIPT_DISPLAY_OPTS, transcriptTemplate());
        ui::res::addDialog(IDD_WORD_INDEX_DISPLAY_OPTS, wordIndexTemplate());
        return true;
    }();
    return done ? id : 0;
}

// Returns a copy by value, so edits on a page cannot reach the stored options before Commit.
// Without a controller or its options, the page starts from default values.
CTranscriptDisplayOptions controllerTranscriptOptions() {
    COptionsController* controller = RqxGetOptionsController();
    return controller != nullptr && controller->GetTranscriptDisplayOptions() != nullptr
               ? *controller->GetTranscriptDisplayOptions()
               : CTranscriptDisplayOptions{};
}

CWordIndexDisplayOptions controllerWordIndexOptions() {
    COptionsController* controller = RqxGetOptionsController();
    return controller != nullptr && controller->GetWordIndexDisplayOptions() != nullptr
               ? *controller->GetWordIndexDisplayOptions()
               : CWordIndexDisplayOptions{};
}

}  // namespace

void SetDisplayOptionsHelpOpener(std::function<void(int)> opener) {
    helpOpener() = std::move(opener);
}

// ---- transcript page ----

CTranscriptDisplayOptsPage::CTranscriptDisplayOptsPage()
    : ui::PropertyPage(registeredTemplate(IDD_TRANSCRIPT_DISPLAY_OPTS)),
      m_options(controllerTranscriptOptions()) {
    for (const auto& radio : kBoldRadios) {
        const int mode = radio.mode;
        // The mode is copied into the handler, so each radio stores its own number.
        onCommand(radio.id, [this, mode] {
            m_options.m_nBoldMode = mode;
            SetRadios();
        });
    }
    onCommand(ui::kIdHelp, [] { openHelp(kHelpTopic); });
}

CTranscriptDisplayOptsPage::~CTranscriptDisplayOptsPage() = default;

bool CTranscriptDisplayOptsPage::onInitDialog() {
    // ddxCheck works on ints, so each bool has an int twin. The twins are filled before the base
    // onInitDialog so that they hold the current options, not their initial zeros, once the
    // controls are loaded.
    m_nShowTimeStamps = m_options.m_bShowTimeStamps ? 1 : 0;
    m_nUseReporterSettings = m_options.m_bUseReporterSettings ? 1 : 0;
    m_nIncludePageLine = m_options.m_bIncludePageLine ? 1 : 0;
    m_nIncludeCitation = m_options.m_bIncludeCitation ? 1 : 0;
    const bool result = ui::PropertyPage::onInitDialog();
    m_pAnchors = std::make_unique<ui::ControlAnchors>(*this);
    for (int id : kSeparators) m_pAnchors->setAnchor(id, ui::kAnchorTopLeft, ui::kAnchorTopRight);
    SetRadios();
    return result;
}

// Exactly one radio: a mode read back as anything else is shown as "Questions only".
void CTranscriptDisplayOptsPage::SetRadios() {
    // A mode such as 7 matches no entry of kBoldRadios, and comparing it directly would leave all
    // the radios unchecked. The normalised value serves the display only; m_options keeps its mode
    // until a radio is clicked.
    const int mode = CTranscriptDisplayOptions::NormalizeBoldMode(m_options.m_nBoldMode);
    for (const auto& radio : kBoldRadios) item<ui::Button>(radio.id).setCheck(radio.mode == mode ? 1 : 0);
}

void CTranscriptDisplayOptsPage::doDataExchange(ui::DataExchange& dx) {
    ui::ddxCheck(dx, kShowTimestamps, m_nShowTimeStamps);
    ui::ddxCheck(dx, kUseReporterSettings, m_nUseReporterSettings);
    ui::ddxCheck(dx, kIncludePageLine, m_nIncludePageLine);
    ui::ddxCheck(dx, kIncludeCitation, m_nIncludeCitation);
    // The bold mode is not handled here because the radio handlers have already stored it in
    // m_options.
    if (dx.saving()) {
        m_options.m_bShowTimeStamps = m_nShowTimeStamps != 0;
        m_options.m_bUseReporterSettings = m_nUseReporterSettings != 0;
        m_options.m_bIncludePageLine = m_nIncludePageLine != 0;
        m_options.m_bIncludeCitation = m_nIncludeCitation != 0;
    }
}

void CTranscriptDisplayOptsPage::Commit() {
    // The controller is fetched again and not kept from construction, since it can be destroyed in
    // between. With none, the edits are dropped silently.
    COptionsController* controller = RqxGetOptionsController();
    if (controller == nullptr) return;
    if (CTranscriptDisplayOptions* target = controller->GetTranscriptDisplayOptions())
        target->Apply(m_options);
}

// ---- word-index page ----

CWordIndexDisplayOptsPage::CWordIndexDisplayOptsPage()
    : ui::PropertyPage(registeredTemplate(IDD_WORD_INDEX_DISPLAY_OPTS)),
      m_options(controllerWordIndexOptions()),
      m_nNumLines(m_options.m_nNumLines) {
    // Flips the flag without reading the box, which relies on both starting out equal;
    // onInitDialog sees to that. The saving exchange later sets the flag from the box itself.
    onCommand(kShowPreview, [this] {
        m_options.m_bShowPreview = !m_options.m_bShowPreview;
        AfterClick();
    });
    onCommand(kQAPair, [this] {
        m_options.m_bPreviewByQA = true;
        AfterClick();
    });
    onCommand(kLinesRadio, [this] {
        m_options.m_bPreviewByQA = false;
        AfterClick();
    });
    onCommand(ui::kIdHelp, [] { openHelp(kHelpTopic); });
}

CWordIndexDisplayOptsPage::~CWordIndexDisplayOptsPage() = default;

bool CWordIndexDisplayOptsPage::onInitDialog() {
    m_nShowPreview = m_options.m_bShowPreview ? 1 : 0;
    m_nTranscriptWIDisplay = m_options.m_bTranscriptWIDisplay ? 1 : 0;
    m_nDocumentWIDisplay = m_options.m_bDocumentWIDisplay ? 1 : 0;
    const bool result = ui::PropertyPage::onInitDialog();
    m_pAnchors = std::make_unique<ui::ControlAnchors>(*this);
    for (int id : {25198, 25199}) m_pAnchors->setAnchor(id, ui::kAnchorTopLeft, ui::kAnchorTopRight);
    UpdateEnabling();
    return result;
}

void CWordIndexDisplayOptsPage::UpdateEnabling() {
    // Only the lines choice needs a number, so the box stays disabled while "QA Pair" is chosen,
    // even with preview on. The radios go on showing m_bPreviewByQA while disabled, so the earlier
    // choice is still there when preview returns.
    const bool preview = m_options.m_bShowPreview;
    control(kQAPair).enable(preview);
    control(kLinesRadio).enable(preview);
    control(kLinesLabel).enable(preview);
    control(kLinesBox).enable(preview && !m_options.m_bPreviewByQA);
    item<ui::Button>(kQAPair).setCheck(m_options.m_bPreviewByQA ? 1 : 0);
    item<ui::Button>(kLinesRadio).setCheck(m_options.m_bPreviewByQA ? 0 : 1);
}

void CWordIndexDisplayOptsPage::AfterClick() {
    // atoi gives 0 for an empty box, which the clamp raises to 1; 25 becomes 10 and 7 stays 7.
    // m_nNumLines is not touched here: it takes the number from the box in the next saving
    // exchange.
    const int typed = std::atoi(itemText(kLinesBox).c_str());
    const int lines =
        std::clamp(typed, CWordIndexDisplayOptions::kMinLines, CWordIndexDisplayOptions::kMaxLines);
    char text[16];
    std::snprintf(text, sizeof text, "%d", lines);
    setItemText(kLinesBox, text);
    UpdateEnabling();
}

void CWordIndexDisplayOptsPage::doDataExchange(ui::DataExchange& dx) {
    // The range check comes right after the field it checks. It is needed beside the clamp in
    // AfterClick, because typing a number and confirming without another click never runs that
    // clamp.
    ui::ddxInt(dx, kLinesBox, m_nNumLines);
    ui::ddvMinMaxInt(dx, m_nNumLines, CWordIndexDisplayOptions::kMinLines,
                     CWordIndexDisplayOptions::kMaxLines);
    ui::ddxCheck(dx, kShowPreview, m_nShowPreview);
    ui::ddxCheck(dx, kTranscripts, m_nTranscriptWIDisplay);
    ui::ddxCheck(dx, kDocuments, m_nDocumentWIDisplay);
    if (dx.saving()) {
        m_options.m_bShowPreview = m_nShowPreview != 0;
        m_options.m_bTranscriptWIDisplay = m_nTranscriptWIDisplay != 0;
        m_options.m_bDocumentWIDisplay = m_nDocumentWIDisplay != 0;
    }
}

void CWordIndexDisplayOptsPage::Commit() {
    COptionsController* controller = RqxGetOptionsController();
    if (controller == nullptr) return;
    // Until this line m_options still holds the line count from construction, so GetWorkingCopy
    // does not show a newly typed number before Commit.
    m_options.m_nNumLines = m_nNumLines;
    if (CWordIndexDisplayOptions* target = controller->GetWordIndexDisplayOptions()) target->Apply(m_options);
}
