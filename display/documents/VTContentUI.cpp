/*
 * Shows a text exhibit in an embedded document viewer under a tool bar, and lets the derived
 * viewer window search it. Create must come before Open, as it makes the view and hooks up its
 * listeners. Open unpacks the exhibit, loads the native file and throws unless the load is
 * confirmed. Commands pass through onCmdMsg, where the bar sees them first and the window's
 * handlers do the work. Find fills either the list of text spans or the word-index result table;
 * HitCount and HitOffset hide which one is in use from the drawing and the next and previous
 * commands.
 */
#include "display/documents/VTContentUI.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "controllers/core/AppManager.h"
#include "controllers/core/PubSaveAs.h"
#include "controllers/core/WordIndexManager.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "docview/ViewerTechInfoCreators.h"
#include "docview/content/ViewerTechPageInfo.h"
#include "foundation/files/PrivateFolder.h"
#include "foundation/text/TypedTextFind.h"
#include "images/exhibits/PEXFile.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/text/CharClass.h"
#include "platform/ui/Input.h"
#include "platform/ui/Resources.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/frame/Desktop.h"
#include "printing/iface/PrintUI.h"
#include "search/client/SearchVX.h"
#include "search/mapfile/LookupTable.h"
#include "search/query/QueryRefusal.h"
#include "shell/kit/SearchProgress.h"
#include "shell/kit/controls/ToolIcons.h"
#include "shell/kit/dialogs/ContentFindDlg.h"
#include "shell/kit/dialogs/GoToPageDlg.h"
#include "shell/kit/frame/ContentExceptions.h"
#include "shell/kit/help/HtmlHelp.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;
namespace mb = plat::msgbox;

namespace {

// AddHitHighlight puts this data value and the id below on each hit annotation it adds.
constexpr std::uint32_t kHitData = 0xFF0FFFD0;
constexpr std::int32_t kHitId = -16;
// Each channel is 0xC0, which is 192, the same grey the image window uses for its hits.
constexpr std::uint32_t kHitColor = 0xC0C0C0;
constexpr unsigned kBeepHand = 0x10;

// These are the file classes for which the fit and paging commands are enabled; any other class
// leaves them disabled.
bool IsDocumentClass(int fileClass) {
    return fileClass == CViewerTechWnd::kWordProcessing || fileClass == CViewerTechWnd::kSpreadSheet ||
           fileClass == CViewerTechWnd::kAscii || fileClass == CViewerTechWnd::kHtml;
}

// The value of the leading decimal digits after any blanks and sign; 0 when there are none.
int LeadingNumber(const std::string& text) {
    // "12abc" gives 12, while "abc" and an empty text give 0. The clamp comes before the cast
    // because long can be wider than int.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp(value, -1000000000L, 1000000000L));
}

// The bar's pictures: the program's tool-bar glyphs, the same the image bar shows for the
// commands both have.
using T = CVTDocumentToolBar;
constexpr std::pair<int, ToolGlyph> kIcons[] = {
    {T::kProperties, ToolGlyph::Properties},
    {T::kFitHeight, ToolGlyph::FitHeight},
    {T::kFitWidth, ToolGlyph::FitWidth},
    {T::kNativeSize, ToolGlyph::ActualSize},
    {T::kFind, ToolGlyph::Find},
    {T::kFindPrev, ToolGlyph::FindPrevious},
    {T::kFindNext, ToolGlyph::FindNext},
    {T::kPrevPage, ToolGlyph::PreviousPage},
    {T::kNextPage, ToolGlyph::NextPage},
};

}  // namespace

void RegisterVTDocumentToolBarResources() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    SetToolIcons(kIcons);
}

bool IsOpenableLink(const std::string& text) {
    // The cast matters where char is signed: bytes above 0x7F would be negative there and be
    // refused as if they were control characters.
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == '\\' || c == 0x7F) return false;
    if (plat::text::startsWithNoCase(text, "http://")) return text.size() > 7 && text[7] != '/';
    if (plat::text::startsWithNoCase(text, "https://")) return text.size() > 8 && text[8] != '/';
    // An address needs an @ somewhere, so "mailto:a@b" passes and "mailto:a" does not. Any scheme
    // other than these three is refused, and so is an empty text.
    if (plat::text::startsWithNoCase(text, "mailto:"))
        return text.size() > 7 && text.find('@') != std::string::npos;
    return false;
}

// ---- the bar

CVTDocumentToolBar::CVTDocumentToolBar(ui::Window* parent, std::string label)
    : ToolBar(parent), m_strLabel(std::move(label)) {
    // These handlers only move the check mark; the window's handlers for the same ids change the
    // view.
    for (const int id : {kFitHeight, kFitWidth, kNativeSize}) onCommand(id, [this, id] { CheckFit(id); });
}

bool CVTDocumentToolBar::Create(bool withFind) {
    if (!createBar(ui::kToolBarId)) return false;
    RegisterVTDocumentToolBarResources();
    ui::ToolControl properties = addButton(kProperties, true);
    properties.setIconId(kProperties);
    properties.setTooltip(m_strLabel + " Properties");
    struct Button {
        int id;
        const char* tip;
        bool group;
    };
    for (const Button& b : {Button{kFitHeight, "Fit Height", true}, Button{kFitWidth, "Fit Width", false},
                            Button{kNativeSize, "Native Size", false}}) {
        ui::ToolControl c = addButton(b.id, b.group);
        c.setIconId(b.id);
        c.setTooltip(b.tip);
    }
    if (withFind) {
        for (const Button& b : {Button{kFind, "Find", true}, Button{kFindPrev, "Find Previous", false},
                                Button{kFindNext, "Find Next", false}}) {
            ui::ToolControl c = addButton(b.id, b.group);
            c.setIconId(b.id);
            c.setTooltip(b.tip);
        }
    }
    // The paging controls stay at the right end.
    ui::ToolControl prev = addButton(kPrevPage);
    prev.setIconId(kPrevPage);
    prev.setTooltip("Previous Page");
    prev.setRightAligned(true);
    addEdit(kPageBox, 32).setRightAligned(true);
    ui::ToolControl next = addButton(kNextPage);
    next.setIconId(kNextPage);
    next.setTooltip("Next Page");
    next.setRightAligned(true);
    return true;
}

// Makes the three fit buttons act as one choice: checking one clears the other two.
void CVTDocumentToolBar::CheckFit(int id) {
    for (const int fit : {kFitHeight, kFitWidth, kNativeSize}) control(fit).setChecked(fit == id);
}

bool CVTDocumentToolBar::onCmdMsg(ui::CommandMessage& msg) {
    // Only the bar's own commands: the fit buttons' check marks.
    if (msg.update != nullptr) return false;
    return handleOwn(msg);
}

// ---- the document window

CVTContentUI::CVTContentUI(ui::Window* parent) : CContentUICWnd(parent), m_view(this) {
    VXLogPPDebug("CViewerTechWndEx::CViewerTechWndEx(IViewerTechWndExNotifier*)");
    RegisterCommands();
}

CVTContentUI::~CVTContentUI() {
    // The bar was built with this window as parent and owner, so it goes while the window is still
    // whole.
    m_pToolBar.reset();
    if (!m_strTempFolder.empty()) {
        // Only a folder inside our own temporary root is removed.
        std::error_code ec;
        // Both paths are resolved before they are compared, so that ".." or a symbolic link cannot
        // make an outside folder look like an inside one. The error-code overloads matter because
        // an exception leaving a destructor would end the program.
        const auto root = std::filesystem::weakly_canonical(GetPrivateTempFolder(), ec);
        const auto folder = std::filesystem::weakly_canonical(m_strTempFolder, ec);
        // With the root "/tmp/x", "/tmp/x/ab" is removed, but "/tmp/xy/ab" is not, since the
        // character after the prefix is not a slash. The root itself fails the length test, and a
        // root that could not be resolved is empty and stops the removal.
        const std::string r = root.string(), f = folder.string();
        if (!r.empty() && f.size() > r.size() + 1 && f.compare(0, r.size(), r) == 0 &&
            (f[r.size()] == '/' || r.back() == '/'))
            std::filesystem::remove_all(folder, ec);
    }
    if (m_view.isCreated()) m_view.CloseFile();
}

// Call this before Open. It accepts a window that already exists, and false means that either the
// window or the view inside it could not be made.
bool CVTContentUI::Create(const gfx::Rect& rect) {
    if (!isCreated() && !create(ui::WindowKind::Child, rect)) return false;
    if (!m_view.Create(this, gfx::Rect{0, 0, rect.width(), rect.height()}, 0)) return false;
    // The casts pick out the listener interfaces of this object; the view is given plain pointers,
    // with no ownership.
    m_view.m_listeners.push_back(static_cast<IViewerTechListener*>(this));
    m_view.m_errorListeners.push_back(static_cast<IViewerTechErrorListener*>(this));
    // The creation steps: the bar, labelled by the content's data type.
    m_pToolBar = std::make_unique<CVTDocumentToolBar>(this, GetDataType() == 1 ? "Document" : "Properties");
    m_pToolBar->setOwner(this);
    CPublisherAppManager* app = RqxGetAppManager();
    m_pToolBar->Create(app != nullptr && app->m_bViewer);
    m_view.show();
    // The bar did not exist when the window was first sized, so the layout is run once by hand to
    // make room for it above the view.
    const gfx::Rect client = clientRect();
    onSize(client.width(), client.height());
    return true;
}

void CVTContentUI::onSize(int width, int height) {
    Window::onSize(width, height);
    int barHeight = 0;
    if (m_pToolBar && m_pToolBar->isCreated()) {
        // The height is asked for the current width and then becomes the top edge of the view, so
        // the two must be placed in this order.
        barHeight = m_pToolBar->heightForWidth(width);
        m_pToolBar->moveWindow(gfx::Rect{0, 0, width, barHeight});
        m_pToolBar->show();
    }
    if (m_view.isCreated()) m_view.moveWindow(gfx::Rect{0, barHeight, width, height});
}

// A fit command needs two handlers: the bar moves the check mark, and then the window's handler of
// the same id changes the view. Stopping after the bar would leave the view as it was. The bar
// refuses update queries, so those are answered by the window alone.
bool CVTContentUI::onCmdMsg(ui::CommandMessage& msg) {
    if (m_pToolBar && m_pToolBar->onCmdMsg(msg)) {
        const bool fit = msg.id == CVTDocumentToolBar::kFitHeight ||
                         msg.id == CVTDocumentToolBar::kFitWidth || msg.id == CVTDocumentToolBar::kNativeSize;
        if (!fit) return true;
        handleOwn(msg);
        return true;
    }
    return handleOwn(msg);
}

// Paging and find need all three: a confirmed load, a file in the view and a document file class.
// After a failed Open m_bLoaded is false, so these commands stay disabled.
bool CVTContentUI::IsPagedDocument() {
    return m_bLoaded && !m_view.m_file.empty() && IsDocumentClass(m_view.m_nFileClass);
}

int CVTContentUI::PageCount() {
    // Starts at 0 so that a view which reports nothing counts as having no pages.
    int count = 0;
    m_view.GetPageCount(count);
    return count;
}

int CVTContentUI::CurrentPage() {
    int page = 0;
    m_view.GetCurrentPage(page);
    return page;
}

void CVTContentUI::RefreshToolBar() {
    if (m_pToolBar) m_pToolBar->updateControls();
}

void CVTContentUI::RegisterCommands() {
    using T = CVTDocumentToolBar;
    // Unlike IsPagedDocument this does not ask for a confirmed load. The update handlers below
    // keep a copy of the lambda, because the local one is gone when they run.
    auto fitEnabled = [this](ui::CommandUI& c) {
        c.enable(!m_view.m_file.empty() && IsDocumentClass(m_view.m_nFileClass));
    };
    onCommand(T::kFitHeight, [this] { m_view.FitToHeight(); });
    onCommand(T::kFitWidth, [this] { m_view.FitToWidth(); });
    onCommand(T::kNativeSize, [this] { m_view.ActualSize(); });
    for (const int id : {T::kFitHeight, T::kFitWidth, T::kNativeSize})
        onUpdate(id, [this, id, fitEnabled](ui::CommandUI& c) {
            fitEnabled(c);
            // The check state is read back from the bar, which CheckFit maintains, so an update
            // pass keeps the user's choice.
            if (m_pToolBar) c.setCheck(m_pToolBar->control(id).isChecked());
        });
    onCommand(T::kPrevPage, [this] { m_view.PrevPage(); });
    // Enabled from page 2 onwards. When the view reports no pages, both the current page and the
    // count are 0, and neither paging button is enabled.
    onUpdate(T::kPrevPage, [this](ui::CommandUI& c) { c.enable(IsPagedDocument() && CurrentPage() > 1); });
    onCommand(T::kNextPage, [this] { m_view.NextPage(); });
    onUpdate(T::kNextPage,
             [this](ui::CommandUI& c) { c.enable(IsPagedDocument() && CurrentPage() < PageCount()); });
    // The page box has two handlers: the change notice checks the text as it is edited, and the
    // command of the same id does the jump.
    onNotify(T::kPageBox, ui::notify::kEditChange, [this] { OnPageNumberChange(); });
    onCommand(T::kPageBox, [this] { OnPageNumber(); });
    onUpdate(T::kPageBox, [this](ui::CommandUI& c) { UpdatePageBox(c); });
    onCommand(kGoTo, [this] {
        CGoToPageDlg dlg(this);
        // The dialog starts at the current page and accepts 1 up to the page count; leaving it
        // without OK keeps the page.
        dlg.SetPageRange(CurrentPage(), 1, PageCount());
        if (dlg.doModal() != mb::IDOK) return;
        m_view.GoToPage(dlg.GetPage());
        RefreshToolBar();
    });
    onUpdate(kGoTo, [](ui::CommandUI& c) { c.enable(); });
    onCommand(kCopy, [this] { m_view.CopySelectionToClipboard(); });
    onUpdate(kCopy, [this](ui::CommandUI& c) { c.enable(m_view.HasSelection()); });
    // Both ids run the same action, which does nothing while no content control is set.
    for (const int id : {T::kProperties, 33081}) {
        onCommand(id, [this] {
            if (GetContentCtrl()) GetContentCtrl()->OnProperties();
        });
        onUpdate(id, [](ui::CommandUI& c) { c.enable(); });
    }
    // The data type and the content control are tested when the command runs; without type 1 and a
    // control nothing happens. The next command follows the same rule.
    onCommand(33021, [this] {
        if (GetDataType() == 1 && GetContentCtrl()) GetContentCtrl()->OnSaveAsPex();
    });
    onCommand(33022, [this] {
        if (GetDataType() == 1 && GetContentCtrl()) GetContentCtrl()->OnSaveAsNative();
    });
    onUpdate(33021, [](ui::CommandUI& c) { c.enable(); });
    onUpdate(33022, [](ui::CommandUI& c) { c.enable(); });
    // A document page shows no scanned exhibit: an image exhibit opens in an image page.
    onUpdate(33023, [](ui::CommandUI& c) {
        c.enable(false);
        c.setPrompt(kSaveImageNeedsScannedExhibit);
    });
    // Print, preview and page setup go through the print commands; disabled while none exist.
    using Action = std::function<void(cui::CPrintUI&)>;
    // The ids come in pairs for print, preview and page setup, and the two actions of a pair
    // differ in a single boolean argument.
    const std::pair<int, Action> prints[] = {
        {32977, [this](cui::CPrintUI& p) { p.Print(GetContentId(), GetDataType(), false, false, nullptr); }},
        {32978, [this](cui::CPrintUI& p) { p.Print(GetContentId(), GetDataType(), true, false, nullptr); }},
        {32975,
         [this](cui::CPrintUI& p) { p.PrintPreview(GetContentId(), GetDataType(), false, false, nullptr); }},
        {32976,
         [this](cui::CPrintUI& p) { p.PrintPreview(GetContentId(), GetDataType(), true, false, nullptr); }},
        {32979, [this](cui::CPrintUI& p) { p.PageSetup(GetContentId(), GetDataType(), false, nullptr); }},
        {32980, [this](cui::CPrintUI& p) { p.PageSetup(GetContentId(), GetDataType(), true, nullptr); }},
    };
    for (const auto& [id, action] : prints) {
        // The handler takes its own copy of the action, since the table is a local that is gone
        // when the command runs. The init-capture is needed because C++17 does not let a lambda
        // capture a structured binding by its plain name.
        onCommand(id, [action = action] {
            // The print interface is looked up at each use, so it may appear or go away after the
            // commands were registered.
            if (cui::CPrintUI* p = cui::CPrintUI::GetPrintUI()) action(*p);
        });
        onUpdate(id, [](ui::CommandUI& c) {
            const bool available = cui::CPrintUI::GetPrintUI() != nullptr;
            c.enable(available);
            if (!available) c.setPrompt(cui::kPrintUnavailable);
        });
    }
}

void CVTContentUI::UpdatePageBox(ui::CommandUI& c) {
    // Without a bar an empty control stands in.
    ui::Control box =
        m_pToolBar ? m_pToolBar->control(CVTDocumentToolBar::kPageBox).control() : ui::Control();
    if (!IsPagedDocument()) {
        // The text is written only when there is something to clear, so repeated updates leave an
        // empty box alone.
        if (!box.text().empty()) box.setText("");
        c.enable(false);
        return;
    }
    c.enable();
    const int page = CurrentPage();
    // The box is rewritten only when the view has moved to another page. If page 3 is shown and
    // the user has typed "12" without confirming it, the current page is still 3 and the typing
    // survives the update.
    if (page != m_nPageShown) {
        m_strPageText = std::to_string(page);
        box.setText(m_strPageText);
        m_nPageShown = page;
    }
}

void CVTContentUI::OnPageNumberChange() {
    VXLogPPDebug("CVTContentUI::OnPageNumberChange()");
    if (!m_pToolBar) return;
    ui::Control box = m_pToolBar->control(CVTDocumentToolBar::kPageBox).control();
    // A copy, so the loop is not disturbed when the box is written inside it.
    const std::string text = box.text();
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            ui::messageBeep(kBeepHand);
            // m_strPageText still holds the text from before this change: when "12" becomes "12x",
            // the box goes back to "12".
            box.setText(m_strPageText);
        }
    }
    // Read from the box again rather than taken from the copy, because the text may just have been
    // put back.
    m_strPageText = box.text();
}

void CVTContentUI::OnPageNumber() {
    VXLogPPDebug("CVTContentUI::OnPageNumber()");
    if (!m_pToolBar) return;
    ui::Control box = m_pToolBar->control(CVTDocumentToolBar::kPageBox).control();
    // In a document of 10 pages standing at 3, "7" jumps to page 7, while "99" and an empty box,
    // which counts as 0, leave the page alone and bring back "3".
    const int wanted = LeadingNumber(box.text());
    const int current = CurrentPage();
    if (wanted == current) return;
    if (wanted >= 1 && wanted <= PageCount()) {
        m_view.GoToPage(wanted);
        RefreshToolBar();
    }
    // The page is asked from the view after the jump, so the box shows where the view really is.
    // Storing it in m_nPageShown keeps the next update from writing the box again.
    m_nPageShown = CurrentPage();
    m_strPageText = std::to_string(m_nPageShown);
    box.setText(m_strPageText);
}

void CVTContentUI::Open(const std::string& file, const std::string& title) {
    VXLogPPDebug("CVTContentUI::Open(LPCTSTR, LPCTSTR)");
    // Cleared first, so the test at the end passes only if the flag is set again during this call.
    m_bLoaded = false;
    CContentUI::Open(file, title);
    bool failed = false;
    std::string why;
    try {
        std::unique_ptr<IPEXFile> package = CPEXFileFactory::OpenTextPEXFile(file);
        if (package) {
            std::string native;
            if (package->GetFile(native)) {
                // Remembered so that the destructor can remove the unpacked files.
                m_strTempFolder = std::filesystem::path(native).parent_path().string();
                CViewerTechPageInfoCreator creator(false);
                // The page information is a temporary file that must be deleted on success and on
                // failure alike, hence the inner try block.
                const std::string pageInfo = creator.CreateTmpPageInfo(native);
                try {
                    m_view.ViewFileWithPageInfo(native, pageInfo);
                    // The page-information file may only be deleted once loading has finished, so
                    // this wait has to stay ahead of the removal.
                    m_view.WaitUntilDocumentLoaded();
                } catch (...) {
                    // The error code keeps a failed removal from throwing and replacing the
                    // exception that is being passed on.
                    std::error_code ec;
                    std::filesystem::remove(pageInfo, ec);
                    throw;
                }
                std::error_code ec;
                std::filesystem::remove(pageInfo, ec);
            }
            package.reset();
        }
    } catch (CVXException* e) {
        // The user is told why the document cannot be shown, and the log keeps it.
        why = e->GetDetails();
        // The log line still reads the exception, so it must come before Delete, which ends the
        // handler's use of it.
        VXLogPPErrorF("The document %s cannot be shown: %s %s", file.c_str(), e->GetError().c_str(),
                      why.c_str());
        e->Delete();
        failed = true;
    } catch (...) {
        VXLogPPDebug("Unexpected exception detected.");
        failed = true;
    }
    // Failures of every sort leave by this one exit. The flag also catches cases that threw
    // nothing, such as no package or a package that yields no native file; the reason is then
    // empty.
    if (failed || !m_bLoaded) throw new CPubContentOpenException(GetContentKind(), GetDataType(), 1, why);
    RefreshToolBar();
}

// Only the second argument is used, as a character offset; an image page takes the same position
// as the top edge of a rectangle. The selection is empty, so it only sets the place.
bool CVTContentUI::DisplayHit(int, int a, int, int, int, int) {
    const auto offset = static_cast<std::uint32_t>(a);
    m_view.GotoPosition(offset);
    m_view.SelectRange(offset, offset);
    return true;
}

void CVTContentUI::ClearHits() {
    m_view.RemoveAllAnnotations();
}

void CVTContentUI::AddHitHighlight(std::uint32_t start, std::uint32_t end) {
    m_view.AddAnnotation(kHitData, kHitId, 0, kHitColor, start, end, 0);
}

// The end comes from the length of the given word: offset 120 with "court" marks 120 to 125.
// ShowAllHits differs in asking the view where the word ends. Earlier highlights stay until
// ClearHits is called.
bool CVTContentUI::HiliteTextHits(const std::vector<int>& offsets, const std::string& word) {
    for (const int offset : offsets)
        AddHitHighlight(static_cast<std::uint32_t>(offset),
                        static_cast<std::uint32_t>(offset) + static_cast<std::uint32_t>(word.size()));
    return false;
}

// This and the following methods hand the question to the view, with the offsets cast to its
// unsigned type, so callers must not pass negative offsets.
std::string CVTContentUI::GetTextRange(int from, int to) {
    return m_view.GetText(static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to));
}
std::string CVTContentUI::GetWordsBefore(int offset, int count) {
    return m_view.GetWordsBefore(static_cast<std::uint32_t>(offset), count);
}
std::string CVTContentUI::GetWordsAfter(int offset, int count) {
    return m_view.GetWordsAfter(static_cast<std::uint32_t>(offset), count);
}
std::string CVTContentUI::GetRealWord(int offset, const std::string& word) {
    return m_view.GetRealWord(static_cast<std::uint32_t>(offset), word);
}
// A line in the terms of this interface is what the view calls a segment; this holds for the four
// line methods.
std::string CVTContentUI::GetLineBefore(int offset, int n) {
    return m_view.GetSegmentBefore(static_cast<std::uint32_t>(offset), n);
}
std::string CVTContentUI::GetLineAfter(int offset, int n) {
    return m_view.GetSegmentAfter(static_cast<std::uint32_t>(offset), n);
}
std::string CVTContentUI::GetLineStartToOffset(int offset) {
    return m_view.GetTextToSegmentStart(static_cast<std::uint32_t>(offset));
}
std::string CVTContentUI::GetOffsetToLineEnd(int offset) {
    return m_view.GetTextToSegmentEnd(static_cast<std::uint32_t>(offset));
}

// A link passes three gates before it reaches the desktop: it is not a bookmark, its form is
// accepted by IsOpenableLink, and the user agrees to the full text shown.
void CVTContentUI::OnLinkClicked(std::uint32_t, std::int32_t, std::string text) {
    // Links inside the document ("#..." bookmarks) are the view's own.
    if (!text.empty() && text[0] == '#') return;
    if (!IsOpenableLink(text)) {
        VXLogPPWarnF("Link not opened (only web and mail addresses are opened): %s", text.c_str());
        ui::messageBox("This link can not be opened from a document:\n" + text, "",
                       mb::MB_OK | mb::MB_ICONWARNING);
        return;
    }
    // The second button is the default, so pressing Enter without reading means No.
    if (ui::messageBox("Open this link?\n" + text, "",
                       mb::MB_YESNO | mb::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != mb::IDYES)
        return;
    const unsigned long code = OpenWithDesktop(text);
    // Zero means success. A failure is only logged; the user gets no message.
    if (code != 0) VXLogPPWarnF("Opening the link %s failed with code %lu", text.c_str(), code);
}

void CVTContentUI::OnViewChanged() {
    RefreshToolBar();
}

// ---- the viewer's window with find

CViewerVTContentUI::CViewerVTContentUI(ui::Window* parent) : CVTContentUI(parent) {
    using T = CVTDocumentToolBar;
    onCommand(T::kFind, [this] { OnEditFind(); });
    onUpdate(T::kFind, [this](ui::CommandUI& c) { c.enable(IsPagedDocument()); });
    // The hit is worked out again when the command runs, since the view may have moved after the
    // button was last enabled.
    onCommand(T::kFindNext, [this] {
        const int hit = NextHit();
        if (hit >= 0) GoToHit(hit);
    });
    onUpdate(T::kFindNext, [this](ui::CommandUI& c) { c.enable(NextHit() >= 0); });
    onCommand(T::kFindPrev, [this] {
        const int hit = PrevHit();
        if (hit >= 0) GoToHit(hit);
    });
    onUpdate(T::kFindPrev, [this](ui::CommandUI& c) { c.enable(PrevHit() >= 0); });
}

CViewerVTContentUI::~CViewerVTContentUI() = default;

// Text spans take precedence over the result table. Both empty means that there is nothing to step
// through.
int CViewerVTContentUI::HitCount() const {
    if (!m_spans.empty()) return static_cast<int>(m_spans.size());
    return m_pResults ? static_cast<int>(m_pResults->GetCount()) : 0;
}

std::uint32_t CViewerVTContentUI::HitOffset(int index) const {
    // There is no range check here, so callers must keep the index between 0 and HitCount() - 1.
    if (!m_spans.empty()) return m_spans[static_cast<std::size_t>(index)].first;
    if (!m_pResults) return 0;
    const SResultSetRow* row = m_pResults->Goto(static_cast<std::uint32_t>(index));
    // A row that cannot be fetched gives offset 0.
    return row ? row->point : 0;
}

std::shared_ptr<CSearchVX> CViewerVTContentUI::GetSearchClient() {
    CSimpleWordIndexManager* indexes = RqxGetWordIndexManager();
    // An empty pointer stands for every kind of failure, be it no index manager or an exception
    // from it, and OnEditFind tests for that alone.
    if (indexes == nullptr) return {};
    try {
        // The page's word-index pane opened this item's client first; the pane's own path and
        // search-files folder find it again.
        return indexes->GetSearchClientForItem(GetSearchFilesFolder(), GetContentId().m_strId,
                                               NDocumentsTbl::eNativeDocument5, GetContentFilePath());
    } catch (CVXException* e) {
        LogVXException(e, "VTContentUI", __LINE__);
    }
    return {};
}

void CViewerVTContentUI::OnEditFind() {
    ui::Window* parent = ui::mainWindow();
    CContentFindDlg dlg(parent != nullptr ? parent : this);
    dlg.SetPlaceOver(this);  // over the document searched
    if (dlg.doModal() != CContentFindDlg::kFindButton) return;
    const std::string text = dlg.GetFindText();
    // The text as it stands comes first, where the document has text: each hit is the stretch
    // found. A text that is no query of the word index and is not there is not found.
    m_spans.clear();
    // Both result stores are emptied before searching, so that HitCount cannot mix old hits with
    // new ones and a failed search leaves nothing to step through.
    m_pResults.reset();
    m_nCurrentHit = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
    // True with no spans means the text was searched and is not there; false means it could not be
    // searched this way, and the word index is tried next.
    if (FindTypedTextInDocument(text, spans)) {
        if (!spans.empty()) {
            m_spans = std::move(spans);
            m_strLastFind = text;
            ShowAllHits();
            m_view.GotoPosition(HitOffset(0));
            return;
        }
        // A text that is a valid index query, for instance one with operators, goes on to the
        // index even though it does not stand in the document literally.
        if (!IsWordIndexQuery(text)) {
            ClearHits();
            ui::messageBox("Finished searching the document. The search term was not found.", "", mb::MB_OK);
            return;
        }
    }
    std::shared_ptr<CSearchVX> search = GetSearchClient();
    if (!search) {
        // A document without a word index (an exhibit packed without its word information) is
        // searched for its text as it stands only.
        VXLogPPError("Null CSearchVX return in CViewerVTContentUI::OnSearch");
        ui::messageBox("This document has no word index, so \"" + text +
                           "\" cannot be searched as a query. Type the words as they stand in the document, "
                           "without operators or wildcards (AND, OR, &, *, !), to find them.",
                       "", mb::MB_OK);
        return;
    }
    // The table must exist before Search, which fills it, and it stays as a member because the
    // next and previous commands read it later.
    m_pResults = std::make_unique<TLookupTable<SResultSetRow>>();
    m_nCurrentHit = 0;
    CSearchProgress progress(this);
    const ESCResult r = search->Search(text, m_pResults.get(), nullptr, 0, &progress, 0);
    // Tested ahead of the general failure branch, which would otherwise report the user's own
    // cancel as an error.
    if (r == ESCR_CANCELLED) {  // the user stopped it: nothing to show, nothing to report
        m_pResults.reset();
        return;
    }
    if (r != ESCR_SUCCESS) {
        VXLogPPErrorF("Error performing find in CViewerVTContentUI::OnSearch.  ESCResult = %d, term = %s",
                      static_cast<int>(r), text.c_str());
        ui::messageBox(FindFailureMessage(search.get(), r, text, "Error performing find in document"), "",
                       mb::MB_OK);
        return;
    }
    if (HitCount() > 0) {
        // The text is remembered only after a search that found something.
        m_strLastFind = text;
        ShowAllHits();
        m_view.GotoPosition(HitOffset(0));
        m_nCurrentHit = 0;
        return;
    }
    ui::messageBox("Finished searching the document. The search term was not found.", "", mb::MB_OK);
    m_pResults.reset();
}

bool CViewerVTContentUI::FindTypedTextInDocument(
    const std::string& typed, std::vector<std::pair<std::uint32_t, std::uint32_t>>& spans) {
    if (!m_view.IsTextual()) return false;
    // The end offset read below is complete only when the whole document has been read.
    m_view.WaitForDocumentEnd();
    const std::uint32_t start = m_view.GetBodyStart();
    const std::uint32_t end = m_view.m_nDocumentEnd;
    plat::docview::Viewer* viewer = m_view.GetViewer();
    // Besides missing offsets this refuses an end before the start, which would wrap around in the
    // unsigned subtraction below.
    if (viewer == nullptr || start == CViewerTechWnd::kNone || end == CViewerTechWnd::kNone || end < start)
        return false;
    // The viewer's own text, one character for each offset, line breaks included (the word
    // information's text leaves them out).
    std::string text;
    // Hit positions in this text are turned into document offsets by adding the start, which works
    // only with exactly one character per offset. If the lengths differ, the result would be
    // shifted, so the search is given up.
    if (viewer->text(m_view.OffsetToPosition(start), m_view.OffsetToPosition(end), text) !=
            plat::docview::kOk ||
        text.size() != end - start)
        return false;
    // A word broken after a hyphen at a line's end is found as the word a reader reads.
    const CTypedTextFinder finder(typed, CTypedTextFinder::ELineEndHyphens::JoinWords);
    // With the body starting at 50, a hit at 10 to 15 in the text becomes 60 to 65 in the
    // document.
    for (const CTypedTextFinder::Span& hit : finder.FindAll(text))
        spans.emplace_back(start + static_cast<std::uint32_t>(hit.start),
                           start + static_cast<std::uint32_t>(hit.end));
    return true;
}

void CViewerVTContentUI::ShowAllHits() {
    ClearHits();
    // Spans already know their end. Index hits give only a start, so the loop below asks the view
    // for the end of each word.
    if (!m_spans.empty()) {
        for (const auto& [start, end] : m_spans) AddHitHighlight(start, end);
        return;
    }
    for (int i = 0; i < HitCount(); ++i) {
        const std::uint32_t start = HitOffset(i);
        std::string word;
        const std::uint32_t end = m_view.GetRealWordEnd(start, word);
        // Keeps the range from running backwards should the view return an end before the start;
        // the mark is then empty.
        AddHitHighlight(start, std::max(end, start));
    }
}

void CViewerVTContentUI::GoToHit(int index) {
    // The hits are drawn anew because ClearHits may have removed them since the search.
    ShowAllHits();
    m_nCurrentHit = index;
    m_view.GotoPosition(HitOffset(index));
}

void CViewerVTContentUI::VisibleRange(std::int64_t& top, std::int64_t& bottom) {
    // Gives 0 when there is no viewer or the position cannot be found; the page check below may
    // then replace it.
    auto edge = [this](int kind) -> std::int64_t {
        plat::docview::Viewer* viewer = m_view.GetViewer();
        VTPosition at;
        std::uint32_t offset = 0;
        if (viewer && viewer->move(kind, VTPosition{}, at) == plat::docview::kOk)
            viewer->positionToOffset(at, offset);
        return offset;
    };
    top = edge(plat::docview::move::kFirstVisible);
    bottom = edge(plat::docview::move::kLastVisible);
    // An offset outside every page's text falls back to the page the box shows, or -1.
    auto* info = dynamic_cast<CViewerTechPageInfo*>(m_view.m_pPageInfo);
    // Without page information the offsets are used as they are.
    if (info == nullptr) return;
    auto fallback = [&](std::int64_t& value, bool start) {
        if (info->IsInBody(static_cast<std::uint32_t>(value), true)) return;
        // Set before the lookup, so that a page the lookup refuses leaves -1, meaning the edge is
        // unknown.
        value = -1;
        try {
            // If the box shows page 4 and that page covers 9000 to 11999, the top falls back to
            // 9000 and the bottom to 11999.
            const SPageInfoEntry entry = info->GetPageRange(m_nPageShown);
            value = start ? entry.first : entry.last;
        } catch (CVXException* e) {
            e->Delete();
        }
    };
    fallback(top, true);
    fallback(bottom, false);
}

bool CViewerVTContentUI::InVisibleRange(std::uint32_t offset) {
    std::int64_t top = 0, bottom = 0;
    VisibleRange(top, bottom);
    // An unknown edge, given as -1, does not limit its side, and both edges count as visible. The
    // signed 64-bit comparison keeps -1 distinct from large unsigned offsets.
    const bool afterTop = top < 0 || static_cast<std::int64_t>(offset) >= top;
    const bool beforeBottom = bottom < 0 || static_cast<std::int64_t>(offset) <= bottom;
    return afterTop && beforeBottom;
}

int CViewerVTContentUI::NextHit() {
    if (HitCount() == 0) return -1;
    // Hits already on the screen are skipped, so each step moves the view. With hits at 100, 180
    // and 900, the first one current and 0 to 500 visible, the answer is 2. There is no wrapping
    // round: past the last hit it is -1, which disables the button.
    for (int i = m_nCurrentHit + 1; i < HitCount(); ++i)
        if (!InVisibleRange(HitOffset(i))) return i;
    return -1;
}

int CViewerVTContentUI::PrevHit() {
    if (HitCount() == 0) return -1;
    // Walks backwards from the current hit, so the nearest one off the screen wins: with hits at
    // 100, 180 and 900, the last one current and 800 to 1300 visible, the answer is 1.
    for (int i = m_nCurrentHit - 1; i >= 0; --i)
        if (!InVisibleRange(HitOffset(i))) return i;
    return -1;
}

CViewerDocumentVTWnd::CViewerDocumentVTWnd(ui::Window* parent) : CViewerVTContentUI(parent) {
    // Set during construction, so it is there before any command that tests GetContentCtrl() can
    // run.
    SetContentCtrl(std::make_unique<CDocumentContentCtrl>(this, 1));
}
