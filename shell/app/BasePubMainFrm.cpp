/*
 * Runs the main frame: it restores and saves the window's place in the registry, builds the
 * furniture around the client area, routes commands and owns the content pages. LoadFrame creates
 * the window first and then calls OnCreateFrame for the rest. The frame owns the page objects in
 * m_pages, while the MDI area tells which page is active; a closed page therefore stays in m_pages
 * until PrunePages drops it. The profile key has to be set before the frame is created, or no
 * placement is read.
 */
#include "shell/app/BasePubMainFrm.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "platform/reg/Registry.h"
#include "platform/ui/Resources.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/frame/MenuBar.h"
#include "platform/ui/frame/ToolBar.h"
#include "shell/app/AppResources.h"
#include "shell/kit/frame/FrameFurniture.h"
#include "shell/kit/frame/ShellEvents.h"
#include "shell/kit/frame/ShellIds.h"
#include "shell/kit/frame/TabPage.h"

namespace gfx = plat::gfx;
namespace reg = plat::reg;
namespace ui = plat::ui;

const int kCatchAllCommandIds[15] = {33058, 33019, 33018, 33017, 33020, 33037, 33021, 33023,
                                     33022, 33062, 33063, 33068, 33069, 33070, 33071};

namespace {

// What a first start leaves around the frame's client area in the work area: the window's
// borders, and its title bar above.
constexpr gfx::Size kFirstStartMargin{16, 48};

// Empty until start-up sets it; openSection then opens nothing, so placements are neither read nor
// written.
std::string& frameProfileKey() {
    static std::string key;
    return key;
}

// Uses create for reading as well as saving, so a first start needs no separate case. Callers test
// the returned key before they use it.
reg::Key openSection(const char* section) {
    reg::Key key;
    if (frameProfileKey().empty()) return key;
    reg::Key::root(reg::Hive::CurrentUser)
        .create(frameProfileKey() + "\\" + section, reg::kRead | reg::kWrite, key);
    return key;
}

// Shifts an unsigned copy, so the lowest byte comes first on every machine: 1024 (0x400) is stored
// as 00 04 00 00. Negative coordinates keep their bit pattern.
void putInt32(char* out, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

// Each byte passes through unsigned char because plain char may be signed: 0xFF would otherwise
// widen to 0xFFFFFFFF and overwrite the higher bytes.
std::int32_t getInt32(const char* in) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    return static_cast<std::int32_t>(u);
}

// Gives null for a null child as well as for one that is no ITabPage, so callers need just one
// test.
ITabPage* asPage(ui::MdiChild* child) {
    return dynamic_cast<ITabPage*>(child);
}

}  // namespace

void SetFrameProfileKey(const std::string& key) {
    frameProfileKey() = key;
}

const std::string& GetFrameProfileKey() {
    return frameProfileKey();
}

CPersistentFrameWnd::CPersistentFrameWnd() = default;

// Covers a window that still exists when the object goes. Inside a destructor the virtual call
// reaches this class's SavePlacement, since derived parts are already gone.
CPersistentFrameWnd::~CPersistentFrameWnd() {
    if (isCreated()) SavePlacement(kSection);
}

// Takes the stored rectangle if it passes, else the default fitted into the work area, else the
// default unchanged when the work area is empty. LoadPlacement leaves an empty rectangle when
// nothing usable is stored, and the size test turns that into a first start.
bool CPersistentFrameWnd::CreatePersistentFrame(const gfx::Rect& defaultRect, const std::string& title) {
    LoadPlacement(kSection);
    gfx::Rect rect = defaultRect;
    bool stored = false;
    const gfx::Rect& r = m_rectTracked;
    if (r.width() > 0 && r.height() > 0) {
        const gfx::Size screen = ui::screenSize();
        // The far edges count as on the screen because right and bottom lie one past the last
        // pixel: with a width of 1920, a right of 1920 passes and 1921 fails.
        const auto onScreen = [&screen](int x, int y) {
            return x >= 0 && y >= 0 && x <= screen.cx && y <= screen.cy;
        };
        if (onScreen(r.left, r.top) && onScreen(r.right, r.bottom)) {
            rect = r;
            stored = true;
        }
    }
    if (!stored) {
        // The first start: the default size as far as the work area holds it, centred there, so
        // that the title bar and the edges are on the screen.
        const gfx::Rect area = ui::workArea();
        if (area.width() > 0 && area.height() > 0) {
            // For a 1024 x 768 default in a 1920 x 1040 area at 0, 0 the size stays, left is 448
            // and top is (1040 - 768 - 48) / 2 = 112. In a 1024 x 728 area it shrinks to 1008 x
            // 680 at 8, 0.
            const int width = std::min(defaultRect.width(), area.width() - kFirstStartMargin.cx);
            const int height = std::min(defaultRect.height(), area.height() - kFirstStartMargin.cy);
            const int left = area.left + (area.width() - width) / 2;
            const int top = area.top + std::max((area.height() - height - kFirstStartMargin.cy) / 2, 0);
            rect = gfx::Rect{left, top, left + width, top + height};
        }
    }
    if (!createFrame(rect, title)) return false;
    // The stored rectangle is the frame's position with the client's size (as placement()
    // reads it): placed as such, the window opens where it was left, not a title bar higher.
    ui::Placement placed = placement();
    // Only the rectangle is replaced; the rest of the placement goes back as it was read.
    placed.normalRect = rect;
    setPlacement(placed);
    return true;
}

void CPersistentFrameWnd::OnMoveTracked() {
    m_rectTracked = placement().normalRect;
}

// The show command is tested too, because a minimised frame is not maximised either, yet its
// window rectangle is not the place to come back to.
void CPersistentFrameWnd::OnSizeTracked(bool maximized) {
    m_bMaximized = maximized;
    if (!maximized && placement().showCommand == ui::Placement::kShowNormal) m_rectTracked = windowRect();
}

// Without a window the values tracked last are written.
void CPersistentFrameWnd::SavePlacement(const char* section) {
    // The normal rectangle is read now: the layer tells no moves, and a maximised frame still
    // knows where it stood before.
    if (isCreated()) {
        OnMoveTracked();
        m_bMaximized = placement().showCommand == ui::Placement::kShowMaximized;
    }
    reg::Key key = openSection(section);
    if (!key) return;
    key.setDword("Maximized", m_bMaximized ? 1u : 0u);
    // LoadPlacement reads the same four offsets and insists on this size, so a change of layout
    // must be made in both.
    char bytes[16];
    putInt32(bytes, m_rectTracked.left);
    putInt32(bytes + 4, m_rectTracked.top);
    putInt32(bytes + 8, m_rectTracked.right);
    putInt32(bytes + 12, m_rectTracked.bottom);
    key.setValue("FrameRect", reg::kTypeBinary, bytes, sizeof bytes);
}

// Both fields are reset first, so a missing key or a value of the wrong size leaves "not
// maximised" and an empty rectangle.
void CPersistentFrameWnd::LoadPlacement(const char* section) {
    m_nStartMaximized = 0;
    m_rectTracked = gfx::Rect{};
    reg::Key key = openSection(section);
    if (!key) return;
    reg::Value value;
    // The size is tested before getInt32, which reads four bytes without a check of its own.
    if (key.getValue("Maximized", value) == reg::kSuccess && value.type == reg::kTypeDword &&
        value.data.size() == 4) {
        m_nStartMaximized = getInt32(value.data.data());
    }
    // Only a value of exactly 16 bytes is a rectangle; anything else is ignored.
    if (key.getValue("FrameRect", value) == reg::kSuccess && value.data.size() == 16) {
        const char* d = value.data.data();
        m_rectTracked = gfx::Rect{getInt32(d), getInt32(d + 4), getInt32(d + 8), getInt32(d + 12)};
    }
    const gfx::Size screen = ui::screenSize();
    const gfx::Rect visible = m_rectTracked.intersected(gfx::Rect{0, 0, screen.cx, screen.cy});
    // Measures only the part on the screen: a frame from x = -500 to 5 shows 5 pixels and is
    // dropped. One reaching to 300 is kept here, but CreatePersistentFrame still refuses it for
    // its corner off the screen.
    if (visible.width() < 10 || visible.height() < 10) m_rectTracked = gfx::Rect{};
}

void CPersistentFrameWnd::onSize(int width, int height) {
    ui::Frame::onSize(width, height);
    OnSizeTracked(placement().showCommand == ui::Placement::kShowMaximized);
}

// Saves before the base class handles the close, since the placement can be read only while the
// window exists.
void CPersistentFrameWnd::onClose() {
    SavePlacement(kSection);
    ui::Frame::onClose();
}

CBasePubMainFrm::CBasePubMainFrm() {
    Subscribe(25100, 21);
    for (int id : kCatchAllCommandIds) {
        // This works as a fallback because onCmdMsg tries the frame's own handlers after the bars,
        // the navigation pane and the active page. Tried earlier, it would disable commands that a
        // page supports.
        onUpdate(id, [](ui::CommandUI& cmd) {
            VXLogPPDebugF("OnUpdateCatchAll - ID: %d\n", cmd.id);
            cmd.enable(false);
        });
    }
    onCommand(ID_WINDOW_CLOSE_ALL, [this] { OnCloseAll(); });
    onCommand(ID_WINDOW_CLOSE_ALL_BUT_THIS, [this] { OnCloseAllButThis(); });
    // File > Exit closes the main frame as its close box does (its placement is saved, and
    // the program ends with its last window).
    onCommand(ID_APP_EXIT, [this] { close(); });
}

CBasePubMainFrm::~CBasePubMainFrm() {
    // Pages go while their area still exists.
    m_pages.clear();
}

bool CBasePubMainFrm::LoadFrame(const std::string& title) {
    if (!CreatePersistentFrame(gfx::Rect{0, 0, 1024, 768}, title)) return false;
    // A failure here destroys the window again, so false leaves no half-built frame behind.
    if (OnCreateFrame() == -1) {
        destroy();
        return false;
    }
    return true;
}

std::unique_ptr<ui::MenuBar> CBasePubMainFrm::CreateMenuBar() {
    return std::make_unique<ui::MenuBar>();
}

// Icons are registered before the tool-bar class loads them, and the layout is computed last so
// that it takes in all the furniture. Only a missing status bar fails the creation; a missing
// pane, tab area or menu is passed over.
int CBasePubMainFrm::OnCreateFrame() {
    if (!createStatusBar(ID_MAIN_STATUS_BAR)) return -1;
    RegisterAppResources();
    ui::ToolBar::loadCommandIcons(IDR_COMMAND_ICONS);
    if (ui::DockPane* pane = createDockPane(ID_NAVIGATION_PANE, 200)) {
        // A pane set before the frame was created has waited in m_pNavigationPane;
        // SetNavigationPane itself attaches one that comes later.
        if (m_pNavigationPane) pane->attach(m_pNavigationPane.get());
    }
    CreateTabClient();
    const int menuId = GetMenuResourceId();
    if (ui::res::findMenu(menuId)) {
        setMenuBar(CreateMenuBar(), menuId);
        m_nFrameMenuId = menuId;
    }
    setAccelerators(menuId);
    UpdateFrameTitle();
    recalcLayout();
    return 0;
}

// Reuses an area the frame already has. The tab client object is made even without an area, but is
// then left unattached.
void CBasePubMainFrm::CreateTabClient() {
    ui::MdiArea* area = mdiArea() ? mdiArea() : createMdiArea();
    m_pTabClient = std::make_unique<CTzTabWnd>();
    if (!area) return;
    m_pTabClient->Attach(*area, *this, this);
    m_pTabClient->SetFlags(0x27);
}

void CBasePubMainFrm::OpenFileFromCommandLine(const std::string& /*path*/) {}

void CBasePubMainFrm::SetNavigationPane(std::unique_ptr<ui::Window> pane) {
    m_pNavigationPane = std::move(pane);
    if (ui::DockPane* dock = dockPane()) dock->attach(m_pNavigationPane.get());
}

bool CBasePubMainFrm::OnDockPaneNotify(int /*notification*/, ui::DockPane& /*pane*/) {
    return false;
}

// The first taker ends the route. ID_TRANSCRIPT_LINK passes over the navigation pane, so the
// active page is asked before the pane could claim it.
bool CBasePubMainFrm::onCmdMsg(ui::CommandMessage& msg) {
    if (routeToBars(msg)) return true;
    if (msg.id != ID_TRANSCRIPT_LINK && m_pNavigationPane && m_pNavigationPane->onCmdMsg(msg)) return true;
    if (routeToActiveChild(msg)) return true;
    if (handleOwn(msg)) return true;
    return routeToApplication(msg);
}

// Destroys the page objects, so pointers to them end here. The closing loops therefore prune after
// they finish, not while they still hold a child.
void CBasePubMainFrm::PrunePages() {
    std::erase_if(m_pages, [](const std::unique_ptr<ui::MdiChild>& page) { return !page->isCreated(); });
}

std::vector<ui::MdiChild*> CBasePubMainFrm::GetPages() {
    PrunePages();
    std::vector<ui::MdiChild*> pages;
    for (const auto& page : m_pages) pages.push_back(page.get());
    return pages;
}

ui::MdiChild* CBasePubMainFrm::FindPageByClass(const std::type_info& pageClass, const CContentId& id) const {
    ui::MdiArea* area = mdiArea();
    if (!area) return nullptr;
    for (int i = 0; i < area->tabCount(); ++i) {
        ui::MdiChild* child = area->tabChild(i);
        // The null test must come first, because typeid on a dereferenced null pointer throws. The
        // comparison uses the run-time class, so a page of a derived class does not match.
        if (!child || typeid(*child) != pageClass) continue;
        ITabPage* page = asPage(child);
        if (page && page->GetContentIdText() == id.m_strId) return child;
    }
    return nullptr;
}

ui::MdiChild* CBasePubMainFrm::FindPage(const CContentId& id, int type) const {
    VXLogPPDebugF("CBasePubMainFrm::FindPage(%s, %d)", id.m_strId.c_str(), type);
    if (type != kPageTranscript && type != kPageDocument) {
        VXLogPPDebugF("Unable to process page of type %d", type);
        return nullptr;
    }
    ui::MdiArea* area = mdiArea();
    if (area) {
        for (int i = 0; i < area->tabCount(); ++i) {
            ui::MdiChild* child = area->tabChild(i);
            ITabPage* page = asPage(child);
            if (!page || page->IsDocument() != (type == kPageDocument)) continue;
            if (page->GetContentIdText() == id.m_strId) {
                VXLogPPDebug("Found page");
                return child;
            }
        }
    }
    VXLogPPDebug("Page not found");
    return nullptr;
}

bool CBasePubMainFrm::AddPage(std::unique_ptr<ui::MdiChild> owned) {
    PrunePages();
    ITabPage* page = asPage(owned.get());
    if (!page) return false;
    ui::MdiChild& child = *owned;
    // Must follow the prune above: the new page has no window yet and would be dropped at once.
    // From here the frame owns it, and the failure paths below rely on PrunePages to remove it.
    m_pages.push_back(std::move(owned));
    int result = 0;
    try {
        result = CreatePage(child, page->GetResourceId(), m_nFrameMenuId, 0);
    } catch (CVXException* e) {
        // The exception arrives as a pointer, so its text is read before Delete releases it.
        ui::messageBox(e->GetError());
        e->Delete();
        PrunePages();
        return false;
    }
    if (result == 1) {
        // Replaces the title that CreatePage took from the string resource.
        child.setText(page->GetPageTitle());
        child.show();
        if (ui::MdiArea* area = mdiArea()) area->updateTabs();
        return true;
    }
    ui::messageBox("Could not open content file.");
    child.destroy();
    PrunePages();
    return false;
}

int CBasePubMainFrm::CreatePage(ui::MdiChild& child, int resourceId, int /*menuId*/, int /*acceleratorsId*/) {
    std::string title;
    // The title is what follows the first line break of the string: "Page\nTranscript" gives
    // "Transcript". A missing string, or one without a break, leaves it empty.
    if (std::optional<std::string> text = ui::res::loadString(resourceId)) {
        const std::size_t newline = text->find('\n');
        if (newline != std::string::npos) title = text->substr(newline + 1);
    }
    if (!child.isCreated() && !child.createChild(title)) return 0;
    child.setText(title);
    if (ITabPage* page = asPage(&child)) {
        const std::string error = page->GetOpenError();
        if (!error.empty()) {
            // Closed before the throw, because AddPage's handler only prunes, and that removes
            // just pages without a window.
            child.close();
            ThrowVXExceptionFn(0, error.c_str(), nullptr, __FILE__, __LINE__, true);
        }
    }
    return 1;
}

// A page that refuses to close stays, and the next one is activated so that the caller's loop gets
// past it. The caller must have checked that the child and the area exist.
bool CBasePubMainFrm::ClosePageOrStep(ui::MdiChild* child) {
    ITabPage* page = asPage(child);
    if (!page || page->CanClose()) {
        child->close();
        return true;
    }
    mdiArea()->activateNext();
    return false;
}

void CBasePubMainFrm::OnCloseAll() {
    ui::MdiArea* area = mdiArea();
    if (!area) return;
    // Compared by address after its page may have closed; the object itself lives until the prune
    // at the end.
    ui::MdiChild* remembered = area->activeChild();
    if (!remembered) return;
    area->activateNext();
    // Each page is visited once: the one active at the start comes last.
    for (std::size_t guard = area->children().size() + 1; guard > 0; --guard) {
        ui::MdiChild* child = area->activeChild();
        if (!child) break;
        ClosePageOrStep(child);
        if (child == remembered) break;
    }
    PrunePages();
}

void CBasePubMainFrm::OnCloseAllButThis() {
    if (m_pTabClient) CloseAllPagesBut(m_pTabClient->GetContextChild());
}

void CBasePubMainFrm::CloseAllPagesBut(ui::MdiChild* kept) {
    ui::MdiArea* area = mdiArea();
    if (!area) return;
    const std::vector<ui::MdiChild*> children = area->children();
    // Looks for the address only, so a pointer to a page that is gone is never followed.
    if (!kept || std::find(children.begin(), children.end(), kept) == children.end()) return;
    area->activate(kept);
    area->activateNext();
    // The walk begins after the kept page and ends on coming round to it. The guard bounds it in
    // case that never happens: four pages allow at most five rounds.
    for (std::size_t guard = children.size() + 1; guard > 0; --guard) {
        ui::MdiChild* child = area->activeChild();
        if (!child || child == kept) break;
        ClosePageOrStep(child);
    }
    PrunePages();
}

// Lowers the maximum width for a single layout pass, which squeezes the pane, then puts the limit
// back so that it can be widened again. The width it had is remembered for RestorePane.
void CBasePubMainFrm::CollapsePane(int width) {
    ui::DockPane* pane = dockPane();
    if (!pane) return;
    m_nPaneWidth = pane->width();
    const int previous = pane->maxTrackWidth();
    pane->setMaxTrackWidth(width);
    recalcLayout();
    pane->setMaxTrackWidth(previous);
}

// The reverse of CollapsePane: a raised minimum pushes the pane out during one layout pass. With
// 200 remembered the minimum is 200; with nothing remembered (0) it is 180.
void CBasePubMainFrm::RestorePane() {
    ui::DockPane* pane = dockPane();
    if (!pane) return;
    const int width = m_nPaneWidth != 0 ? m_nPaneWidth : 180;
    const int previous = pane->minTrackWidth();
    pane->setMinTrackWidth(width);
    recalcLayout();
    pane->setMinTrackWidth(previous);
    m_nPaneWidth = 0;
}

// The event lives on the stack and ends with this call, so a consumer must not keep its address.
void CBasePubMainFrm::OnPanelActivated(void* panel) {
    CNavPanelActivatedEvent event(panel);
    Fire(&event);
}
