/*
 * Builds the exhibit branch below a transcript in the navigation tree: a folder of linked
 * exhibits, under it one folder per exhibit, and under that one excerpt per link. Children are
 * read from the bundle on a folder's first expansion, so a folder that was never opened holds
 * none. Changes flow one way: a delete command edits the transcript's link list, and the events
 * that follow make the folders drop the affected children and recount their captions. Excerpts get
 * their texts while the transcript is open and keep them afterwards, so they need no open file
 * once they are in the tree.
 */
#include "shell/app/navpane/TxDocFolders.h"

#include <cstdio>
#include <map>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/manager/PubBundleDocumentEvent.h"
#include "bundle/manager/PubBundleEvent.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleExhibit.h"
#include "bundle/model/TranscriptLinks.h"
#include "controllers/core/AppManager.h"
#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "foundation/xml/XMLDoc.h"
#include "platform/clip/Clipboard.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "shell/kit/frame/OpenPaneItemEvent.h"
#include "shell/kit/frame/ShellEvents.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/text/TranscriptRangeText.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

constexpr int kStateFolder = 4;
constexpr gfx::Color kLinkedBackground = gfx::rgb(192, 192, 192);

// The transcript opened through the session manager for as long as the object lives.
class OpenTranscript {
public:
    // Leaves m_file null when a manager is absent, the transcript has no path or the session
    // cannot be opened, so get() has to be checked for null before use.
    explicit OpenTranscript(const CContentId& id) {
        CBundleManager* bundles = GetBundleManager();
        m_sessions = RqxGetTranscriptManager();
        if (bundles == nullptr || m_sessions == nullptr) return;
        const std::string path = bundles->GetTranscriptPath(id);
        if (!path.empty()) m_file = m_sessions->OpenSession(path.c_str(), nullptr);
    }
    // m_file is set only after m_sessions was found non-null, so testing the file alone is enough
    // here.
    ~OpenTranscript() {
        if (m_file != nullptr) m_sessions->CloseSession(m_file);
    }
    // A copy would close the same session a second time in its destructor.
    OpenTranscript(const OpenTranscript&) = delete;
    OpenTranscript& operator=(const OpenTranscript&) = delete;
    CTXFile* get() const { return m_file; }

private:
    CTXSessionMgr* m_sessions = nullptr;
    CTXFile* m_file = nullptr;
};

// Both ends passed to RangeToString share one page and line, so the result stays within a single
// transcript line, from position "from" to position "to".
std::string RangeText(CTXFile& file, unsigned page, unsigned line, unsigned from, unsigned to) {
    std::string out;
    RangeToString(file, out, page, line, from, page, line, to, false, false);
    return out;
}

// Gives only the opening tag; the caller has to append the closing one.
std::string Tag(gfx::Color color) {
    return "<font color=" + FormatHtmlColor(color) + ">";
}

}  // namespace

// Splits the start line into the text before, inside and after the link, then joins the parts once
// as plain text and three times as markup. For a link from 12:5 position 10 to 12:5 position 20
// the parts are 0 to 9, 10 to 19 and 20 to 255. If the link ends on a later line, the linked part
// runs to 255 and strAfter stays empty.
SExcerptTexts BuildExcerptTexts(CTXFile* file, const CTranscriptRange& range, gfx::Color textColor) {
    SExcerptTexts t;
    const CTranscriptPoint start = range.GetStart();
    const CTranscriptPoint end = range.GetEnd();
    const unsigned page = start.GetPage();
    const unsigned line = start.GetLine();
    const unsigned startPos = start.GetPosition();
    // The linked text ends before the range's end on the start line, else at the line's end.
    const bool sameLine = end.GetPage() == page && end.GetLine() == line;
    // The end position is exclusive, hence the minus one; the test for zero keeps the unsigned
    // subtraction from wrapping round to a huge number.
    const unsigned linkedEnd = sameLine ? (end.GetPosition() > 0 ? end.GetPosition() - 1 : 0) : 255;
    // Starts as the range's own page and line, which is what the label shows if there is no file
    // to convert them with.
    CTranscriptPoint labelPoint(page, line, 0);
    if (file != nullptr) {
        // A link that starts at position 0 has nothing before it, and startPos - 1 would wrap
        // round.
        if (startPos != 0) t.strBefore = RangeText(*file, page, line, 0, startPos - 1);
        t.strLinked = RangeText(*file, page, line, startPos, linkedEnd);
        if (linkedEnd < 255) t.strAfter = RangeText(*file, page, line, linkedEnd + 1, 255);
        PointFromPageIndex(*file, labelPoint, page, line, 0);
    }
    // Two 32-bit numbers of up to 10 digits, the colon and the terminator need 22 characters, so
    // the label is not cut off.
    char label[32];
    std::snprintf(label, sizeof label, "%u:%u", labelPoint.GetPage(), labelPoint.GetLine());
    t.strLabel = label;
    t.strPlain = t.strLabel + "   " + t.strBefore + t.strLinked + t.strAfter;

    // Only the markup strings use these escaped copies. strPlain and the part fields keep the raw
    // text, because a plain tree text would show the escapes literally.
    const std::string l = XMLDoc::EscapeText(t.strLabel);
    const std::string b = XMLDoc::EscapeText(t.strBefore);
    const std::string k = XMLDoc::EscapeText(t.strLinked);
    const std::string a = XMLDoc::EscapeText(t.strAfter);
    t.strNormal = " " + l + "   " + b + "<font color=" + FormatHtmlColor(textColor) +
                  " bgcolor=" + FormatHtmlColor(kLinkedBackground) + ">" + k + "</font>" + a;
    // The selected forms leave out the grey background and give all four parts one colour. The
    // system colours are written into the strings here, so a later change of colours shows only
    // after the texts are built again.
    const auto selected = [&](gfx::Color c) {
        return " " + Tag(c) + l + "   </font>" + Tag(c) + b + "</font>" + Tag(c) + k + "</font>" + Tag(c) +
               a + "</font>";
    };
    t.strSelected = selected(gfx::sysColor(gfx::kColorHighlightText));
    t.strSelectedUnfocused = selected(gfx::sysColor(gfx::kColorWindowText));
    return t;
}

namespace NavTreeItems {

// The exhibits folder ---------------------------------------------------------------------------

CTxDocFolder::CTxDocFolder(CNavTreeCtrl* tree, const CContentId& transcript)
    : CTreeItem(tree), m_transcriptId(transcript) {
    // OnEvent depends on exactly these codes: 39 and 9 for links, 9 and 13 for documents. A new
    // case there needs its subscription here.
    Subscribe(kLinkEventCategory, 39);
    Subscribe(kLinkEventCategory, 9);
    Subscribe(kDocumentEventCategory, 9);
    Subscribe(kDocumentEventCategory, 13);
}

CTxDocFolder::~CTxDocFolder() {
    // Ends event delivery before the members that OnEvent reads are destroyed.
    UnsubscribeAll();
}

// Asks the bundle again on each call, so the number follows the current links even if the folder
// was never expanded. Without a bundle manager, or when the query fails, the result is 0 and
// "Exhibits (0 items)"; one exhibit gives "Exhibits (1 item)".
int CTxDocFolder::GetCaption(std::string& caption, bool) {
    VXLogPPDebug(KVO_LOG_LOCATION("NavTreeItems::CTxDocFolder::GetCaption").c_str());
    std::map<CNumericSortKey, CPubBundleExhibit> exhibits;
    CBundleManager* bundles = GetBundleManager();
    int count = 0;
    if (bundles != nullptr && bundles->GetLinkedExhibits(m_transcriptId.m_strId, exhibits))
        count = static_cast<int>(exhibits.size());
    caption = "Exhibits (" + std::to_string(count) + (count == 1 ? " item)" : " items)");
    VXLogPPDebugF("Caption: %s", caption.c_str());
    return count;
}

// On success the tree item refers to this object. On false nothing was attached and the caller
// still has to delete it, as CRootTxTreeItem::Expand does.
bool CTxDocFolder::InsertUnder(ui::TreeItem parent) {
    std::string caption;
    const int count = GetCaption(caption);
    m_hItem = m_pTree->insertItem(caption, parent);
    if (m_hItem == nullptr) return false;
    m_pTree->SetItemObject(m_hItem, this);
    m_pTree->setItemState(m_hItem, ui::itemstate::stateImage(kStateFolder), ui::itemstate::kStateImageMask);
    // Without linked exhibits there is nothing to unfold.
    SetExpandable(count > 0);
    return true;
}

// Fills the folder on the first expansion only; a second run would add each exhibit again. Later
// changes arrive through OnEvent.
void CTxDocFolder::Expand(bool expandedBefore) {
    if (expandedBefore) return;
    std::map<CNumericSortKey, CPubBundleExhibit> exhibits;
    CBundleManager* bundles = GetBundleManager();
    if (bundles == nullptr || !bundles->GetLinkedExhibits(m_transcriptId.m_strId, exhibits)) return;
    for (const auto& entry : exhibits) {
        const CPubBundleExhibit& exhibit = entry.second;
        auto* folder = new CLinkedTxDocFolder(m_pTree, m_transcriptId,
                                              CContentId(CContentId::kindDocument, exhibit.m_strGUID));
        const std::string name = exhibit.m_sortKey.GetText();
        // The caption is worked out before the insertion, with CountLinks reading the link list
        // for this exhibit. A folder the tree did not take is deleted at once.
        if (!folder->InsertUnder(m_hItem, CLinkedTxDocFolder::Caption(name, folder->CountLinks()), name,
                                 exhibit.m_strExhibitName))
            delete folder;
    }
    // Sorted once after the loop; the order comes from CLinkedTxDocFolder::Compare, which ignores
    // the sort key.
    m_pTree->SortChildrenOnce(m_hItem, SNavSortSpec{1, true});
}

void CTxDocFolder::RemoveChildFolder(const std::string& exhibitId) {
    // Before the first expansion there are no child folders to remove, and a later Expand reads
    // the current state anyway.
    if (m_hItem == nullptr || IsPopulated() == false) return;
    for (ui::TreeItem child = m_pTree->childItem(m_hItem); child != nullptr;
         child = m_pTree->nextSibling(child)) {
        auto* folder = dynamic_cast<CLinkedTxDocFolder*>(m_pTree->GetItemObject(child));
        if (folder == nullptr || folder->GetExhibitId().m_strId != exhibitId) continue;
        CTreeItem* object = folder;
        // Deleting ends the walk: the child handle is gone, so nextSibling must not be called on
        // it. The return below ensures that.
        m_pTree->DeleteItemAndObject(object);
        RefreshCaption();
        return;
    }
}

void CTxDocFolder::RefreshCaption() {
    if (m_hItem == nullptr) return;
    std::string caption;
    GetCaption(caption);
    m_pTree->setItemText(m_hItem, caption);
}

void CTxDocFolder::OnEvent(CKvoEvent* event) {
    if (event == nullptr) return;
    // Code 9 occurs in both categories with different event types, so the category has to be
    // tested before the code.
    if (event->GetCategory() == kLinkEventCategory) {
        auto* link = dynamic_cast<CMultiPubLinkEvent*>(event);
        if (link == nullptr || link->m_transcriptId.m_strId != m_transcriptId.m_strId) return;
        if (event->GetCode() == 39 && !link->m_bNoLinkLeft)
            RemoveChildFolder(link->m_exhibitId.m_strId);
        else if (event->GetCode() == 9 && link->m_bNoLinkLeft)
            RemoveChildFolder(link->m_exhibitId.m_strId);
        // Runs even if no child was removed, because the caption also has to be right while the
        // folder is closed.
        RefreshCaption();
        return;
    }
    auto* document = dynamic_cast<CPubBundleDocumentEvent*>(event);
    if (document == nullptr || m_hItem == nullptr) return;
    if (event->GetCode() == 9) {
        RemoveChildFolder(document->m_contentId.m_strId);
    } else if (event->GetCode() == 13 && IsPopulated()) {
        for (ui::TreeItem child = m_pTree->childItem(m_hItem); child != nullptr;
             child = m_pTree->nextSibling(child)) {
            auto* folder = dynamic_cast<CLinkedTxDocFolder*>(m_pTree->GetItemObject(child));
            if (folder == nullptr || folder->GetExhibitId().m_strId != document->m_contentId.m_strId)
                continue;
            // Refresh reports true only if a name changed, so an unrelated document change does
            // not disturb the order.
            if (folder->Refresh(true)) m_pTree->SortChildrenOnce(m_hItem, SNavSortSpec{1, true});
            break;
        }
    }
}

// An exhibit linked to the transcript ------------------------------------------------------------

CLinkedTxDocFolder::CLinkedTxDocFolder(CNavTreeCtrl* tree, const CContentId& transcript,
                                       const CContentId& exhibit)
    : CTreeItem(tree), m_transcriptId(transcript), m_exhibitId(exhibit) {
    Subscribe(kLinkEventCategory, 9);
}

CLinkedTxDocFolder::~CLinkedTxDocFolder() {
    UnsubscribeAll();
}

// "Ex 10" with 1 link gives "Ex 10 (1 item)", with 3 links or none "Ex 10 (3 items)" and "Ex 10 (0
// items)".
std::string CLinkedTxDocFolder::Caption(const std::string& name, int links) {
    return name + " (" + std::to_string(links) + " item" + (links == 1 ? "" : "s") + ")";
}

// Loads the link list afresh each time and keeps no count, so there is none to go stale. A failed
// load counts as 0.
int CLinkedTxDocFolder::CountLinks() {
    CBundleManager* bundles = GetBundleManager();
    CTranscriptLinkList list;
    if (bundles == nullptr || !bundles->LoadTranscriptLinkList(m_transcriptId, list, false)) return 0;
    return list.CountLinks(m_transcriptId.m_strId, m_exhibitId.m_strId);
}

bool CLinkedTxDocFolder::InsertUnder(ui::TreeItem parent, const std::string& caption, const std::string& name,
                                     const std::string& exhibitName) {
    // Both names are stored before the insertion because Compare reads them when the parent sorts,
    // and Refresh compares against them to detect a change.
    m_sortName.SetText(name);
    m_exhibitName.SetText(exhibitName);
    m_hItem = m_pTree->insertItem(caption, parent);
    if (m_hItem == nullptr) return false;
    m_pTree->SetItemObject(m_hItem, this);
    m_pTree->setItemState(m_hItem, ui::itemstate::stateImage(kStateFolder), ui::itemstate::kStateImageMask);
    SetExpandable(true);
    return true;
}

void CLinkedTxDocFolder::Expand(bool expandedBefore) {
    if (expandedBefore) return;
    CBundleManager* bundles = GetBundleManager();
    if (bundles == nullptr) return;
    // Opened once for all excerpts and closed when this method returns. If it fails, get() is null
    // and the excerpts are still added, showing just their labels.
    OpenTranscript transcript(m_transcriptId);
    std::vector<CTranscriptRange> ranges;
    bundles->GetTranscriptLinksForExhibit(m_transcriptId, m_exhibitId, ranges);
    for (const CTranscriptRange& range : ranges) {
        auto* excerpt = new CTxLinkExcerptTreeItem(m_pTree, m_transcriptId, range, m_exhibitId);
        if (!excerpt->InsertUnder(m_hItem, transcript.get(), gfx::sysColor(gfx::kColorWindowText)))
            delete excerpt;
    }
    m_pTree->SortChildrenOnce(m_hItem, SNavSortSpec{8, true});
}

// The exhibit names decide only if both folders have one; otherwise, or when they are equal, the
// sort text does. An item of another type counts as equal.
int CLinkedTxDocFolder::Compare(CTreeItem* other, int, bool*) {
    auto* folder = dynamic_cast<CLinkedTxDocFolder*>(other);
    if (folder == nullptr) return 0;
    if (!m_exhibitName.GetText().empty() && !folder->m_exhibitName.GetText().empty()) {
        const int byName = m_exhibitName.Compare(folder->m_exhibitName);
        if (byName != 0) return byName;
    }
    return m_sortName.Compare(folder->m_sortName);
}

bool CLinkedTxDocFolder::OnCommand(int id) {
    if (id != 32988) return false;
    // A producer is registered once per object, at the first use of the command.
    if (!IsProduced(COpenPaneItemEvent::kCategory, COpenPaneItemEvent::kCode))
        RegisterProducer(COpenPaneItemEvent::kCategory, COpenPaneItemEvent::kCode);
    COpenPaneItemEvent event(m_exhibitId, COpenPaneItemEvent::kindDocument);
    Fire(&event);
    return true;
}

// With testOnly it just answers that deletion is offered, without reading the link list.
bool CLinkedTxDocFolder::Delete(bool testOnly) {
    if (testOnly) return true;
    CBundleManager* bundles = GetBundleManager();
    CTranscriptLinkList list;
    if (bundles == nullptr || !bundles->LoadTranscriptLinkList(m_transcriptId, list, false)) return false;
    // The removal event (25200/39) takes this folder out of the tree.
    const CContentId transcript = m_transcriptId;
    const CContentId exhibit = m_exhibitId;
    // The event raised by this call may destroy this object, so nothing after it may touch a
    // member. That is why the ids are local copies and the result is kept in a local.
    const int removed = list.RemoveLinks(transcript, exhibit);
    if (removed > 0)
        VXLogPPDebug(
            KVO_LOG_LOCATION("Successfully removed link. NavTreeItems::CLinkedTxDocFolder::Delete").c_str());
    return removed > 0;
}

// GetTypeName gives "links" here, so the question reads "Permanently delete the selected links?".
bool CLinkedTxDocFolder::ConfirmDelete() {
    const std::string text = "Permanently delete the selected " + GetTypeName() + "?";
    return ui::messageBox(text, {}, plat::msgbox::MB_YESNO) == ui::IDYES;
}

bool CLinkedTxDocFolder::Refresh(bool) {
    CBundleManager* bundles = GetBundleManager();
    CPubBundleExhibit record;
    if (bundles == nullptr || !bundles->GetCurrentBundle()->GetExhibit(m_exhibitId, record)) return false;
    const std::string name = record.m_sortKey.GetText();
    // Both names must match to count as unchanged: a new exhibit name alone can move the folder in
    // the sort order, even with the same caption.
    if (name == m_sortName.GetText() && record.m_strExhibitName == m_exhibitName.GetText()) return false;
    m_sortName.SetText(name);
    m_exhibitName.SetText(record.m_strExhibitName);
    if (m_hItem != nullptr) m_pTree->setItemText(m_hItem, Caption(name, CountLinks()));
    return true;
}

void CLinkedTxDocFolder::RecomputeCaption() {
    if (m_hItem != nullptr) m_pTree->setItemText(m_hItem, Caption(m_sortName.GetText(), CountLinks()));
}

void CLinkedTxDocFolder::OnEvent(CKvoEvent* event) {
    auto* link = dynamic_cast<CMultiPubLinkEvent*>(event);
    // The null test has to come first. A null event makes the cast null as well, and the condition
    // then stops before event->GetCode() is reached.
    if (link == nullptr || event->GetCode() != 9 || link->m_exhibitId.m_strId != m_exhibitId.m_strId) return;
    if (link->m_transcriptId.m_strId != m_transcriptId.m_strId) return;
    if (m_hItem != nullptr && IsPopulated() && !link->m_ranges.empty()) {
        const CTranscriptRange& range = link->m_ranges.front();
        for (ui::TreeItem child = m_pTree->childItem(m_hItem); child != nullptr;
             child = m_pTree->nextSibling(child)) {
            auto* excerpt = dynamic_cast<CTxExcerptTreeItem*>(m_pTree->GetItemObject(child));
            if (excerpt == nullptr) continue;
            const CContentId& own = excerpt->GetTranscriptId();
            const bool sameTranscript = own.m_strId == link->m_transcriptId.m_strId;
            // An excerpt is recognised by its transcript and both ends of its range, since two
            // links may start at the same point.
            if (!sameTranscript || excerpt->GetRange().GetStart() != range.GetStart() ||
                excerpt->GetRange().GetEnd() != range.GetEnd())
                continue;
            CTreeItem* object = excerpt;
            m_pTree->DeleteItemAndObject(object);
            break;
        }
    }
    // Outside the search, so a closed folder, or one without a matching excerpt, also shows the
    // new number of links.
    RecomputeCaption();
}

// Link excerpts ----------------------------------------------------------------------------------

CTxExcerptTreeItem::CTxExcerptTreeItem(CNavTreeCtrl* tree, const CContentId& transcript,
                                       const CTranscriptRange& range)
    : CTreeItem(tree), m_transcriptId(transcript), m_range(range) {}

// Builds the texts while the caller still has the file open; file may be null. The plain text goes
// in first because the markup styles can only be attached to an existing item. On false the caller
// still owns the object.
bool CTxExcerptTreeItem::InsertUnder(ui::TreeItem parent, CTXFile* file, gfx::Color textColor) {
    m_texts = BuildExcerptTexts(file, m_range, textColor);
    m_bTextsBuilt = true;
    m_hItem = m_pTree->insertItem(m_texts.strPlain, parent);
    if (m_hItem == nullptr) return false;
    m_pTree->SetItemStyle(m_hItem, m_texts.strNormal, m_texts.strSelected, &m_texts.strSelectedUnfocused);
    m_pTree->SetItemObject(m_hItem, this);
    return true;
}

bool CTxExcerptTreeItem::Open() {
    if (!IsProduced(COpenTxEvent::kCategory, COpenTxEvent::kCode))
        RegisterProducer(COpenTxEvent::kCategory, COpenTxEvent::kCode);
    COpenTxEvent event(m_transcriptId, &m_range);
    Fire(&event);
    return true;
}

// Orders excerpts by where they start in the transcript. The ends are not compared, so links with
// the same start count as equal.
int CTxExcerptTreeItem::Compare(CTreeItem* other, int, bool*) {
    auto* excerpt = dynamic_cast<CTxExcerptTreeItem*>(other);
    if (excerpt == nullptr) return 0;
    const CTranscriptPoint mine = m_range.GetStart();
    const CTranscriptPoint theirs = excerpt->m_range.GetStart();
    return mine < theirs ? -1 : (theirs < mine ? 1 : 0);
}

bool CTxExcerptTreeItem::ClipboardCopy(bool copy, bool testOnly) {
    if (!copy) return false;
    // The test call answers before the clipboard is opened, so asking whether Copy is available
    // leaves its content alone.
    if (testOnly) return true;
    plat::clip::Provider& board = plat::clip::provider();
    if (!board.open()) return false;
    board.empty();
    // Copies the item's plain text, label included, and not the markup.
    board.setText(m_pTree->itemText(m_hItem));
    return board.close();
}

CTxLinkExcerptTreeItem::CTxLinkExcerptTreeItem(CNavTreeCtrl* tree, const CContentId& transcript,
                                               const CTranscriptRange& range, const CContentId& exhibit)
    : CTxExcerptTreeItem(tree, transcript, range), m_exhibitId(exhibit) {}

bool CTxLinkExcerptTreeItem::OnCommand(int id) {
    if (id != 32973) return false;
    Open();
    return true;
}

void CTxLinkExcerptTreeItem::OnUpdateCommand(ui::CommandUI& ui) {
    // Disables each command other than Open for an excerpt, so a new command has to be allowed
    // here as well as handled in OnCommand.
    ui.enable(ui.id == 32973);
}

bool CTxLinkExcerptTreeItem::Delete(bool testOnly) {
    if (testOnly) return true;
    return Unlink(false);
}

// The argument is ignored: a call always tries to remove the link. False means that the list could
// not be loaded or the link was not removed.
bool CTxLinkExcerptTreeItem::Unlink(bool) {
    CBundleManager* bundles = GetBundleManager();
    CTranscriptLinkList list;
    if (bundles == nullptr || !bundles->LoadTranscriptLinkList(m_transcriptId, list, false)) return false;
    // The removal event takes this item out of the tree: work on copies.
    const CContentId transcript = m_transcriptId;
    const CContentId exhibit = m_exhibitId;
    // RemoveLink takes a list of ranges; this one holds just this excerpt's, so the exhibit's
    // other links stay.
    const std::vector<CTranscriptRange> ranges{m_range};
    const bool removed = list.RemoveLink(transcript, exhibit, ranges);
    if (removed)
        VXLogPPDebug(
            KVO_LOG_LOCATION("Successfully removed link. NavTreeItems::CTxLinkExcerptTreeItem::Unlink")
                .c_str());
    return removed;
}

}  // namespace NavTreeItems
