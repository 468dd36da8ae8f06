/*
 * Looks up, describes and deletes bundle documents through the document controller and its UI
 * counterpart, and checks the answers against exhibits made for the test. The fixture registers a
 * fake exhibit service before it fetches the controller, and takes the shared singletons down
 * after each test. AddDated puts a metadata entry into the fake and then adds the document, so a
 * later GetDocument has both to work with. Single tests swap the fake for the real package reader,
 * make it throw or take it away. DocEvents records the close and delete events, from which the
 * order of a deletion is checked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "DocTestSupport.h"
#include "bundle/manager/PubBundleDocumentEvent.h"
#include "bundle/xml/DtdFolder.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/PubDocController.h"
#include "controllers/core/PubDocUIController.h"
#include "controllers/docprops/DocPropDialog.h"
#include "devkit/VXException.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/settings/KvoSettings.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/PexExhibitFiles.h"
#include "images/exhibits/WriterPEX.h"
#include "platform/fs/File.h"

namespace fs = std::filesystem;

namespace {

// Hears the document events in order.
class DocEvents : public CEventConsumer {
public:
    DocEvents() {
        Subscribe(25300, 28);
        Subscribe(25300, 9);
    }
    const char* GetRegistryName() override { return "DocEvents"; }
    void OnEvent(CKvoEvent* event) override {
        // A code that arrives with the wrong event class gets a "?", so a mistyped close event is
        // recorded as "28?" and fails the comparison with "28". Every code other than 28 is tested
        // against the delete event.
        const bool typed = event->GetCode() == 28 ? dynamic_cast<CPubBundleCloseDocEvent*>(event) != nullptr
                                                  : dynamic_cast<CPubBundleDeleteDocEvent*>(event) != nullptr;
        heard.push_back(std::to_string(event->GetCode()) + (typed ? "" : "?"));
        // The file is still there when the pages are asked to close.
        if (event->GetCode() == 28) fileWhenClosing = fs::exists(path);
    }
    std::vector<std::string> heard;
    // Set this before the deletion: with an empty path the existence check in OnEvent is false and
    // fileWhenClosing says nothing.
    std::string path;
    bool fileWhenClosing = false;
};

class RecordingDialogs : public IDocPropDialogs {
public:
    int RunDocPropDialog(const SDocPropDialogArgs& args) override {
        // The arguments are copied, so a test can still read them when EditProperties has
        // returned.
        seen = args;
        ++runs;
        return 1;
    }
    SDocPropDialogArgs seen;
    int runs = 0;
};

class PubDocControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first, so that whatever a test remembers through the settings is written and read
        // under this key.
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        SetDtdFolder(CONTROLLERS_TEST_DTD_DIR);
        m_bundles = CBundleManager::GetInstance();
        m_files = std::make_shared<FakeExhibitFiles>();
        // The fixture keeps its own pointer to the fake, which lets a test add metadata or set
        // throwOnRead after registration.
        RegisterExhibitFiles(m_files);
        m_controller = RqxGetPubDocController();
    }
    void TearDown() override {
        // The two controllers go before the bundle manager whose documents they work on.
        RqxDestroyPubDocUIController();
        RqxDestroyPubDocController();
        RegisterExhibitFiles(nullptr);
        RegisterDocPropDialogs(nullptr);
        CBundleManager::DestroyInstance();
        RqxDestroyAppManager();
        SetKvoSettingsKey("");
    }
    CContentId AddDated(const std::string& guid, bool hasDate, double date = 0.0) {
        SExhibitMetadata data;
        data.m_strGUID = guid;
        data.m_strName = "Name " + guid;
        data.m_strType = "Letter";
        data.m_strFirstBates = "B001";
        data.m_strLastBates = "B009";
        data.m_bHasDate = hasDate;
        data.m_dtDate = date;
        data.m_bIsImage = true;
        // The fake is keyed by file name, so the GUID "d1" is found under "d1.pex". The entry goes
        // in before the document is added.
        m_files->metadata[guid + ".pex"] = data;
        return AddDocument(*m_bundles, guid);
    }
    // Writes the name and value pairs into a settings section chosen at run time; the local class
    // only exists to return that section from GetSectionKey.
    void Remember(const char* section, const std::vector<std::pair<const char*, const char*>>& values) {
        struct Section : CKvoSettings {
            const char* name;
            const char* GetSectionKey() override { return name; }
        } settings;
        // Has to precede the first WriteString, since the pointer has no value until here.
        settings.name = section;
        for (const auto& [name, value] : values) settings.WriteString(name, value);
    }

    CBundleManager* m_bundles = nullptr;
    std::shared_ptr<FakeExhibitFiles> m_files;
    cui::CPubDocController* m_controller = nullptr;
};

TEST_F(PubDocControllerTest, TheRecordComesFromTheExhibitAtMidnightOrWithMinusOneFields) {
    // 40242.75 is 5 March 2010 at 18:00.
    const CContentId dated = AddDated("d1", true, 40242.75);
    const CContentId undated = AddDated("d2", false);
    // The date flag is set, but a billion days before the epoch lies far outside what an OLE date
    // can hold, so the record must treat it like a missing date.
    const CContentId outOfRange = AddDated("d3", true, -1e9);
    cui::CDocumentData record;
    ASSERT_TRUE(m_controller->GetDocument(dated, record));
    EXPECT_EQ(record.m_strId, "d1");
    EXPECT_EQ(record.m_strName, "Name d1");
    EXPECT_EQ(record.m_strLastBates, "B009");
    EXPECT_TRUE(record.m_bIsImage);
    EXPECT_TRUE(record.m_date.IsValid());
    // The fraction .75 is the time of day and is dropped, which leaves 40242.0.
    EXPECT_EQ(record.m_date.GetValue(), 40242.0);
    // The same record is reused after d1 filled it, so the -1 fields also show that a valid date
    // from an earlier read does not survive.
    for (const CContentId& id : {undated, outOfRange}) {
        ASSERT_TRUE(m_controller->GetDocument(id, record));
        EXPECT_FALSE(record.m_date.IsValid());
        EXPECT_EQ(record.m_date.GetYear(), -1);
        EXPECT_EQ(record.m_date.GetDay(), -1);
    }
    EXPECT_FALSE(m_controller->GetContent(dated, record, 0));
    EXPECT_FALSE(m_controller->GetDocument(CContentId(CContentId::kindDocument, "absent"), record));
    // An exception from the reader must come back as false and not reach the caller; having no
    // service registered at all, tested next, gives the same answer.
    m_files->throwOnRead = true;
    EXPECT_FALSE(m_controller->GetDocument(dated, record));
    RegisterExhibitFiles(nullptr);
    EXPECT_FALSE(m_controller->GetDocument(dated, record));
}

// The registered portable-exhibit services answer for a package written by the exhibit
// writer: the record read from its auxdata.xml, then the document deleted.
TEST_F(PubDocControllerTest, ARealPortableExhibitIsReadAndDeleted) {
    // Replaces the fake that SetUp registered.
    RegisterPexExhibitFiles();
    const fs::path dir = testsupport::makeTempDir("pex");
    testsupport::writeFile(dir / "page.tif", "page");
    testsupport::writeFile(dir / "ocr.xml", "<OCR/>");
    CPexAuxData written;
    written.m_strGUID = "real";
    written.m_strName = "Contract";
    written.m_strType = "Agreement";
    written.m_strAuthor = "Ann";
    written.m_strRecipient = "Bo";
    written.m_strBatesStart = "B001";
    written.m_strBatesEnd = "B004";
    // 18:00 gives the stored date a time part, so the midnight check below has something to drop.
    const OleDateTime date = OleDateTime::FromFields(2010, 3, 5, 18, 0, 0);
    written.SetDate(&date);
    const std::vector<std::string> images{(dir / "page.tif").string()};
    const std::string ocr = (dir / "ocr.xml").string();
    ASSERT_EQ(CPEXFileFactory::ConstructImagePEXFile((dir / "real.pex").string(), &images, &written, 4, &ocr),
              0);
    // The bytes of the finished package become the document's file, and the id matches the GUID
    // written into its aux data.
    const CContentId id = AddDocument(*m_bundles, "real", testsupport::readFile(dir / "real.pex"));

    cui::CDocumentData record;
    ASSERT_TRUE(m_controller->GetDocument(id, record));
    EXPECT_EQ(record.m_strId, "real");
    EXPECT_EQ(record.m_strName, "Contract");
    EXPECT_EQ(record.m_strType, "Agreement");
    EXPECT_EQ(record.m_strAuthor, "Ann");
    EXPECT_EQ(record.m_strRecipient, "Bo");
    EXPECT_EQ(record.m_strFirstBates, "B001");
    EXPECT_EQ(record.m_strLastBates, "B004");
    EXPECT_EQ(record.m_date.GetValue(), 40242.0);  // the day, at midnight
    EXPECT_TRUE(record.m_bHasOcr);
    EXPECT_TRUE(record.m_bIsImage);

    // The path is fetched while the bundle still knows the document; after the deletion the id can
    // no longer be looked up.
    const std::string path = m_bundles->GetExhibitPath(id);
    EXPECT_TRUE(RqxGetPubDocUIController()->DeleteContent(id, 1));
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(PubDocControllerTest, RememberedValuesStopAtTheFirstEmptyOne) {
    // Values are read from "0" upwards. The empty "2" ends the list, so "Cy" under "3" is not
    // reached.
    Remember("DocPropertyAuthor", {{"0", "Ann"}, {"1", "Bob"}, {"2", ""}, {"3", "Cy"}});
    Remember("DocPropertyType", {{"0", "Letter"}, {"1", "memo"}});
    std::list<std::string> authors;
    m_controller->GetRecentPropertyValues(authors, cui::CDocPropReg::kAuthor);
    EXPECT_EQ(authors, (std::list<std::string>{"Ann", "Bob"}));
    // The leftover entry shows that the list is replaced and not appended to.
    std::list<std::string> types{"stale"};
    RqxGetPubDocUIController()->CollectDocumentTypes(types);
    EXPECT_EQ(types, (std::list<std::string>{"Letter", "memo"}));
    // Extra types follow the remembered ones. "MEMO" is dropped because "memo" is there already,
    // case aside; "Invoice" is added; the empty item between the two semicolons ends the reading,
    // so "Later" is left out.
    RqxGetPubDocUIController()->CollectDocumentTypes(types, "MEMO;Invoice;;Later");
    EXPECT_EQ(types, (std::list<std::string>{"Letter", "memo", "Invoice"}));
}

TEST_F(PubDocControllerTest, DeleteOfAReadOnlyFileClosesThenRemoves) {
    const CContentId id = AddDated("d1", true, 40242.0);
    AddDated("d2", false);
    const std::string path = m_bundles->GetExhibitPath(id);
    // Leaves nothing but read permission for the owner, which the deletion has to get past.
    fs::permissions(path, fs::perms::owner_read);
    DocEvents events;
    events.path = path;
    // With 0 as the second argument the call is refused and the file stays. The event list checked
    // after both calls holds just "28" and "9", so the refused call sent no event either.
    EXPECT_FALSE(RqxGetPubDocUIController()->DeleteContent(id, 0));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(RqxGetPubDocUIController()->DeleteContent(id, 1));
    EXPECT_EQ(events.heard, (std::vector<std::string>{"28", "9"}));
    EXPECT_TRUE(events.fileWhenClosing);
    EXPECT_FALSE(fs::exists(path));
    CPubBundleExhibit record;
    EXPECT_FALSE(m_bundles->GetCurrentBundle()->GetExhibit(id, record));
    // The neighbouring document must survive, which shows that the deletion takes out one record
    // and not the whole bundle content.
    EXPECT_TRUE(
        m_bundles->GetCurrentBundle()->GetExhibit(CContentId(CContentId::kindDocument, "d2"), record));
}

TEST_F(PubDocControllerTest, AFileHeldElsewhereIsNotRemovedAndAVanishedOneAnswersFalse) {
    const CContentId id = AddDated("d1", true, 40242.0);
    const std::string path = m_bundles->GetExhibitPath(id);
    DocEvents events;
    {
        // Opened with read sharing only, so the removal is refused while this handle lives. The
        // inner scope closes it before the file is removed by hand further down.
        plat::fs::File held;
        ASSERT_EQ(held.open(path, plat::fs::Access::Read, plat::fs::Share::Read,
                            plat::fs::Disposition::OpenExisting),
                  0);
        // The exception is thrown as a pointer. It is kept so that the checks run outside the
        // handler, and is then deleted here because the catcher owns it.
        CVXException* thrown = nullptr;
        try {
            m_controller->Delete(id, 1);
        } catch (CVXException* error) {
            thrown = error;
        }
        ASSERT_NE(thrown, nullptr);
        EXPECT_EQ(thrown->GetType(), 2);
        EXPECT_EQ(thrown->GetError(), cui::CPubDocController::kCannotRemove);
        delete thrown;
    }
    // The close event goes out before the removal is tried, the delete event only after it
    // succeeds. A failed removal therefore leaves "28" alone, with file and record in place.
    EXPECT_EQ(events.heard, (std::vector<std::string>{"28"}));
    EXPECT_TRUE(fs::exists(path));
    CPubBundleExhibit record;
    EXPECT_TRUE(m_bundles->GetCurrentBundle()->GetExhibit(id, record));

    // The bundle still lists the document but its file is gone. Delete then answers false before
    // it sends any event, hence the cleared list.
    fs::remove(path);
    events.heard.clear();
    EXPECT_FALSE(m_controller->Delete(id, 1));
    EXPECT_TRUE(events.heard.empty());
}

TEST_F(PubDocControllerTest, PropertiesAreShownReadOnlyWithANullDateAndNothingIsWritten) {
    const CContentId undated = AddDated("d2", false);
    Remember("DocPropertyRecipient", {{"0", "Court"}});
    auto dialogs = std::make_shared<RecordingDialogs>();
    cui::CPubDocUIController* ui = RqxGetPubDocUIController();
    ui->EditProperties(undated, 1, true);  // no dialog registered: nothing shown
    RegisterDocPropDialogs(dialogs);
    // A dialog is registered now, so it is the 0 that keeps it from being shown.
    ui->EditProperties(undated, 0, true);
    EXPECT_EQ(dialogs->runs, 0);
    ui->EditProperties(undated, 1, true);
    ASSERT_EQ(dialogs->runs, 1);
    EXPECT_TRUE(dialogs->seen.dateIsNull);
    EXPECT_TRUE(dialogs->seen.readOnly);
    EXPECT_EQ(dialogs->seen.iconId, 3579);
    EXPECT_EQ(dialogs->seen.name, "Name d2");
    EXPECT_EQ(dialogs->seen.recipients, (std::list<std::string>{"Court"}));
    ASSERT_TRUE(dialogs->seen.dataGroupFn);
    std::list<std::string> groups;
    bool chosen = false;
    // The function object is present but reports itself unavailable and answers 2, so callers must
    // test more than the pointer.
    EXPECT_EQ(dialogs->seen.dataGroupFn->ShowGroupDialog(0, 0, "", groups, chosen, nullptr), 2);
    EXPECT_FALSE(dialogs->seen.dataGroupFn->IsAvailable());
    std::list<std::string> recipients;
    // Read again after the dialog returned 1: the remembered recipients are still just "Court".
    m_controller->GetRecentPropertyValues(recipients, cui::CDocPropReg::kRecipient);
    EXPECT_EQ(recipients, (std::list<std::string>{"Court"}));
}

}  // namespace

namespace {

TEST_F(PubDocControllerTest, ThePathToContentIsTheExhibitsInTheViewersModeOnly) {
    const CContentId id = AddDated("d1", false);
    RqxGetAppManager()->m_bViewer = false;
    EXPECT_EQ(m_controller->GetPathToContent(id), "");
    RqxGetAppManager()->m_bViewer = true;
    EXPECT_EQ(m_controller->GetPathToContent(id), m_bundles->GetExhibitPath(id));
    // Without this check the comparison above would also pass if both paths were empty.
    EXPECT_FALSE(m_controller->GetPathToContent(id).empty());
}

}  // namespace
