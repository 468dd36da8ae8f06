// Roads a person takes, from the file another program wrote to the transcript the bundle viewer's
// wizard saves, read back line by line: a deposition typed in a word processor (made by
// LibreOffice from the plain text), and a transcript database written by our case export of a
// transcript with video.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "exchange/PubCaseExportMDB.h"
#include "exchange/PubCaseExportPTF.h"
#include "exchange/PubCaseExportTVX.h"
#include "exchange/TXExporter.h"
#include "exchange/TXToXML.h"
#include "exchange/tests/ExportTestSupport.h"
#include "foundation/crypto/BinData.h"
#include "images/engine/ImageLibrary.h"
#include "importlib/wizard/ImportDialogs.h"
#include "importlib/wizard/TXWizPage.h"
#include "importlib/wizard/TZTxImportWiz.h"
#include "importlib/wizard/pages/TXLayoutPage.h"
#include "importlib/wizard/pages/TzTxOpenPage.h"
#include "importlib/wizard/variants/VariantWizards.h"
#include "platform/convert/Convert.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "printstyles/ThemeManager.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

namespace ui = plat::ui;
namespace fs = std::filesystem;
using impora::CPageTypes;

namespace {

// A host that keeps a copy of every saved transcript before the wizard deletes it.
struct SavingHost : ITxWizardCallbacks {
    fs::path folder;
    std::vector<std::string> saved;
    bool ConfirmUpdate(plat::ui::Window*, const char*, CTXAuxData*) override { return true; }
    int ImportFinished(plat::ui::Window*, std::vector<CTxImportData>& records) override {
        for (const CTxImportData& record : records) {
            if (record.m_sSavedFile.empty() || !fs::exists(record.m_sSavedFile)) continue;
            const fs::path copy = folder / ("saved" + std::to_string(saved.size()) + ".ptx");
            fs::copy_file(record.m_sSavedFile, copy, fs::copy_options::overwrite_existing);
            saved.push_back(copy.string());
        }
        return 1;
    }
    int UpdateFinished(plat::ui::Window*, std::vector<CTxImportData>&) override { return 1; }
    int ValidateTranscript(plat::ui::Window*, CTxImportData&) override { return 0; }
    int AuxDataReader(plat::ui::Window*, const char*, const char*, CTXAuxData&) override { return 0; }
    int EditTheme(plat::ui::Window*, CThemeVX*&) override { return 0; }
    uicore::IProgress* GetProgress() override { return nullptr; }
};

// Every line of a saved transcript as "page/line text".
std::vector<std::string> ReadSaved(const std::string& path) {
    std::vector<std::string> lines;
    CTXSessionMgr sessions;
    CTXFile* file = sessions.OpenSession(path.c_str(), nullptr);
    EXPECT_NE(file, nullptr) << path;
    if (file == nullptr) return lines;
    for (unsigned i = 0; i < file->GetPageCount(); ++i) {
        CTranscriptPage* page = file->GetPage(i);
        if (page == nullptr) break;
        for (CNumberedLine* line = page->GetFirstLine(); line; line = line->GetNext())
            lines.push_back(std::to_string(page->GetPageNumber()) + "/" +
                            std::to_string(line->GetLineNumber()) + " " + line->GetText());
        file->ReleasePage(page);
    }
    sessions.CloseSession(file);
    return lines;
}

class ImportRoadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        dir = testsupport::makeTempDir("roads");
        host.folder = dir;
    }

    // Runs the bundle viewer's wizard on one input, Next through its pages as a person accepts
    // what it proposes, and answers the transcript it saved ("" when none).
    std::string Import(const std::string& input) {
        impora::CPubTxImportWiz wizard(nullptr, &host, 1, 0);
        wizard.m_OfficeOptions.profile = OfficeProfile();
        wizard.m_OfficeOptions.seconds = testsupport::kNoTimeLimitSeconds;
        wizard.ReplacePages(nullptr);
        EXPECT_TRUE(wizard.create());
        ui::processEvents();
        dynamic_cast<impora::CTzTxOpenPage&>(*wizard.FindPage(CPageTypes::eOpenPage))
            .control(impora::CTXOpenPage::kIdPath)
            .setText(input);
        const std::size_t before = host.saved.size();
        layoutNote.clear();
        for (int step = 0; step < 10 && !wizard.isEnded() &&
                           wizard.activePage() != wizard.FindPage(CPageTypes::eSummaryPage).get();
             ++step) {
            if (wizard.activePage() == wizard.FindPage(CPageTypes::eLayoutPage).get())
                layoutNote = wizard.activePage()->control(impora::CTXLayoutPage::kIdNote).text();
            wizard.pressButton(ui::kIdWizNext);
            ui::processEvents();
        }
        return host.saved.size() > before ? host.saved.back() : std::string();
    }

    // One LibreOffice profile for the whole run: a warm one starts in a second.
    static std::string OfficeProfile() {
        static const std::string profile = (testsupport::makeTempDir("roads-office") / "profile").string();
        return profile;
    }
    // `input` converted by LibreOffice into `format`, or "" when that failed.
    std::string Office(const fs::path& input, const std::string& format) {
        plat::convert::Options options;
        options.profile = OfficeProfile();
        options.seconds = testsupport::kNoTimeLimitSeconds;
        std::string produced, details;
        const fs::path out = dir / ("office-" + format);
        fs::create_directories(out);
        const auto result = plat::convert::convert(options, input.string(), out.string(), format, produced,
                                                   details, [](const std::string&) {});
        EXPECT_EQ(result, plat::convert::Result::Ok) << details;
        return result == plat::convert::Result::Ok ? produced : std::string();
    }

    fs::path dir;
    SavingHost host;
    ui::TestDriver driver;
    // What the layout page of the last import said under its fields.
    std::string layoutNote;
};

// A deposition of four pages of 25 numbered lines, each page led by its page number, in
// Windows-1252; with form feeds between the pages or not.
std::string Deposition(bool formFeeds) {
    std::string text;
    for (int page = 1; page <= 4; ++page) {
        if (page > 1 && formFeeds) text += "\f";
        text += std::string(40, ' ') + std::to_string(page) + "\n\n";
        for (int line = 1; line <= 25; ++line) {
            std::string words;
            if (page == 1 && line == 1)
                words = "UNITED STATES DISTRICT COURT";
            else if (page == 1 && line == 3)
                words = "No. 24-CV-1187";
            else if (line % 2 == 0)
                words = "Q. Page " + std::to_string(page) + " line " + std::to_string(line) +
                        ": the caf\xe9 on the corner?";
            else
                words = "A. Line " + std::to_string(line) +
                        ", the \x93"
                        "Clos\xe9"
                        "\x94 sign.";
            char number[8];
            std::snprintf(number, sizeof number, "%2d", line);
            text += std::string(number) + "   " + words + "\n";
        }
        text += "\n";
    }
    return text;
}

std::vector<std::string> ExpectedLines() {
    std::vector<std::string> lines;
    const std::string text = Deposition(false);
    std::size_t at = 0;
    int page = 1;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() < 5 || line[2] != ' ' || !std::isdigit(static_cast<unsigned char>(line[1]))) continue;
        const int number = std::stoi(line.substr(0, 2));
        lines.push_back(std::to_string(page) + "/" + std::to_string(number) + " " + line.substr(5));
        if (number == 25) ++page;
    }
    return lines;
}

// A deposition without typed line numbers: each of its four pages opens with "Page N" and a
// blank line above 25 lines of text, in Windows-1252, its lines ended by `end`; with form feeds
// between the pages or not.
std::string UnnumberedDeposition(bool formFeeds, const std::string& end) {
    std::string text;
    for (int page = 1; page <= 4; ++page) {
        if (page > 1 && formFeeds) text += "\f";
        text += std::string(35, ' ') + "Page " + std::to_string(page) + end + end;
        for (int line = 1; line <= 25; ++line) {
            if (line % 2 == 1)
                text += "     Q. Page " + std::to_string(page) + " line " + std::to_string(line) +
                        ": the caf\xe9 on the corner?" + end;
            else
                text += "     A. Line " + std::to_string(line) +
                        ", the \x93"
                        "Clos\xe9"
                        "\x94 sign." +
                        end;
        }
    }
    return text;
}

// The lines a person reads in the printed pages of UnnumberedDeposition: 25 a page, from the
// first line of text.
std::vector<std::string> UnnumberedLines() {
    std::vector<std::string> lines;
    for (int page = 1; page <= 4; ++page)
        for (int line = 1; line <= 25; ++line)
            lines.push_back(std::to_string(page) + "/" + std::to_string(line) + " " +
                            (line % 2 == 1 ? "Q. Page " + std::to_string(page) + " line " +
                                                 std::to_string(line) + ": the caf\xe9 on the corner?"
                                           : "A. Line " + std::to_string(line) +
                                                 ", the \x93"
                                                 "Clos\xe9"
                                                 "\x94 sign."));
    return lines;
}

}  // namespace

// The same deposition as plain text (Windows-1252, UTF-8 and UTF-16), as RTF and as .docx saved by
// LibreOffice from that text, and as .docx with the word processor's hard page breaks, each
// imports to the same pages, page numbers, line numbers and texts.
TEST_F(ImportRoadsTest, ADepositionTypedInAWordProcessorImportsAsItsPlainTextTwin) {
    const std::string office = plat::convert::findOfficeProgram("");
    if (office.empty() || !plat::convert::hasModule(office, "libswlo.so"))
        GTEST_SKIP() << "LibreOffice with its writer is not installed (libreoffice-writer-nogui)";
    const std::vector<std::string> expected = ExpectedLines();
    ASSERT_EQ(expected.size(), 100u);

    testsupport::writeFile(dir / "Deposition.txt", Deposition(false));
    testsupport::writeFile(dir / "Utf8 Deposition.txt",
                           "\xef\xbb\xbf" + plat::text::cp1252ToUtf8(Deposition(false)));
    // A word processor's "Unicode text": UTF-16 with its mark, of either byte order.
    testsupport::writeFile(dir / "Utf16le Deposition.txt", testsupport::utf16Text(Deposition(false), true));
    testsupport::writeFile(dir / "Utf16be Deposition.txt", testsupport::utf16Text(Deposition(false), false));
    // LibreOffice reads the UTF-8 text; a form feed becomes a page break.
    testsupport::writeFile(dir / "typed.txt", plat::text::cp1252ToUtf8(Deposition(false)));
    testsupport::writeFile(dir / "broken.txt", plat::text::cp1252ToUtf8(Deposition(true)));
    const std::string rtf = Office(dir / "typed.txt", "rtf");
    const std::string docx = Office(dir / "typed.txt", "docx");
    const std::string broken = Office(dir / "broken.txt", "docx");
    ASSERT_FALSE(rtf.empty() || docx.empty() || broken.empty());
    struct Input {
        const char* name;
        std::string path;
    };
    const Input inputs[] = {
        {"plain text", (dir / "Deposition.txt").string()},
        {"plain text in UTF-8", (dir / "Utf8 Deposition.txt").string()},
        {"plain text in UTF-16 LE", (dir / "Utf16le Deposition.txt").string()},
        {"plain text in UTF-16 BE", (dir / "Utf16be Deposition.txt").string()},
        {"RTF", rtf},
        {".docx", docx},
        {".docx with hard page breaks", broken},
    };
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        const std::string saved = Import(input.path);
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(ReadSaved(saved), expected);
    }
}

// A transcript with video, exported by our case export to the transcript database and imported
// through the bundle viewer's wizard, comes back with its pages and lines: timed lines and lines
// without a time alike.
TEST_F(ImportRoadsTest, ATranscriptDatabaseOfATranscriptWithVideoImportsWithItsPagesAndLines) {
    StartImageLibrary();
    exchtest::BundleMaker maker((dir / "bundle").string());
    exchtest::TranscriptSpec spec;
    spec.title = "Vesey";
    spec.media = true;
    spec.firstPageNumber = 5;
    std::vector<std::string> expected;
    std::vector<exchtest::VideoPointSpec> points;
    for (int page = 0; page < 3; ++page) {
        std::vector<exchtest::LineSpec> lines;
        for (int line = 0; line < 25; ++line) {
            const std::string text = (line % 2 == 0 ? "Q. Page " : "A. Page ") + std::to_string(page + 5) +
                                     ", line " + std::to_string(line + 1) + " at the caf\xe9.";
            lines.emplace_back(text);
            expected.push_back(std::to_string(page + 5) + "/" + std::to_string(line + 1) + " " + text);
            // The first page timed throughout, the second on every third line, the third not at all.
            if (page == 0 || (page == 1 && line % 3 == 0))
                points.push_back({page, line, 1000 + 4000 * (page * 25 + line)});
        }
        spec.pages.push_back(lines);
    }
    const std::string tx = maker.AddTranscript(spec);
    const std::string video = (dir / "bundle" / "tape1.mpg").string();
    testsupport::writeFile(video, "video");
    maker.WriteVideo(tx, {{"Tape 1", video, 0, 600000, points}});
    ASSERT_FALSE(maker.Save().empty());
    std::unique_ptr<CPubBundle> bundle = maker.Load();
    ASSERT_TRUE(bundle);
    const std::string database = (dir / "Vesey.mdb").string();
    const exchtest::Outcome exported = exchtest::Capture([&] {
        CPubCaseExportMDB exporter;
        exporter.Export(database.c_str(), bundle.get(), CContentId(0, tx));
    });
    ASSERT_EQ(exported.code, -1) << exported.text << " " << exported.details;

    const std::string saved = Import(database);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(ReadSaved(saved), expected);
}

// A deposition without typed line numbers whose pages open with "Page N" and a blank line comes
// in as pages of its 25 lines of text, line 1 the first of them, as the printed pages read: the
// page number and its blank are cut as on pages of numbered lines. So it does as plain text
// with LF, CR LF or CR line ends, and as RTF and .docx saved by LibreOffice from that text; with
// form feeds (page breaks) between its pages or none, where "Page N" alone ends the page before.
TEST_F(ImportRoadsTest, AnUnnumberedDepositionKeepsItsPrintedLines) {
    const std::vector<std::string> expected = UnnumberedLines();
    ASSERT_EQ(expected.size(), 100u);
    const auto check = [&](const std::string& name, const std::string& path) {
        SCOPED_TRACE(name);
        const std::string saved = Import(path);
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(ReadSaved(saved), expected);
    };
    for (const bool formFeeds : {true, false}) {
        for (const std::string end : {"\n", "\r\n", "\r"}) {
            const std::string name = std::string(formFeeds ? "Depo" : "Depo without form feeds") +
                                     (end == "\n"   ? " LF"
                                      : end == "\r" ? " CR"
                                                    : " CRLF") +
                                     ".txt";
            testsupport::writeFile(dir / name, UnnumberedDeposition(formFeeds, end));
            check(name, (dir / name).string());
        }
    }
    const std::string office = plat::convert::findOfficeProgram("");
    if (office.empty() || !plat::convert::hasModule(office, "libswlo.so"))
        GTEST_SKIP() << "LibreOffice with its writer is not installed (libreoffice-writer-nogui)";
    for (const bool formFeeds : {true, false}) {
        // LibreOffice reads the UTF-8 text; a form feed becomes a page break.
        const fs::path text = dir / (formFeeds ? "unnumbered.txt" : "unnumbered-no-breaks.txt");
        testsupport::writeFile(text, plat::text::cp1252ToUtf8(UnnumberedDeposition(formFeeds, "\n")));
        for (const std::string format : {"rtf", "docx"}) {
            const std::string converted = Office(text, format);
            ASSERT_FALSE(converted.empty()) << format;
            check(format + (formFeeds ? " with page breaks" : " without page breaks"), converted);
        }
    }
}

namespace {

// One printed page of a deposition paged by "Page N" headings: the number its heading prints and
// its lines of text.
struct HeadedPage {
    int number;
    int lines;
};

// A line of such a deposition, as printed on page index `page` (from 0), line `line` (from 1).
std::string HeadedText(const std::vector<HeadedPage>& pages, int page, int line) {
    const std::string number = std::to_string(pages[static_cast<std::size_t>(page)].number);
    return line % 2 == 1
               ? "Q. Page " + number + " line " + std::to_string(line) + ": the caf\xe9 on the corner?"
               : "A. Line " + std::to_string(line) +
                     ", the \x93"
                     "Clos\xe9"
                     "\x94 sign.";
}

// Where the heading of a page stands: from column 35, at the text's margin of five columns, or
// ending at column 72, each number a column further left the more digits it has.
enum class HeadingPlace { Middle, Margin, Right };

// A deposition without typed line numbers, each page opened by its heading above a blank line
// ("Page N", or "Page N of M" with `of`), its text at the margin of five columns, in Windows-1252,
// its lines ended by `end`, with form feeds between its pages or none. `replaced` gives lines of
// other text by (page index, line).
std::string HeadedDeposition(const std::vector<HeadedPage>& pages, const std::string& end, bool formFeeds,
                             int of = 0, const std::map<std::pair<int, int>, std::string>& replaced = {},
                             HeadingPlace place = HeadingPlace::Middle) {
    std::string text;
    for (int page = 0; page < static_cast<int>(pages.size()); ++page) {
        if (page > 0 && formFeeds) text += "\f";
        const std::string heading = "Page " + std::to_string(pages[static_cast<std::size_t>(page)].number) +
                                    (of > 0 ? " of " + std::to_string(of) : "");
        const std::size_t indent = place == HeadingPlace::Margin  ? 5
                                   : place == HeadingPlace::Right ? 72 - heading.size()
                                                                  : 35;
        text += std::string(indent, ' ') + heading + end + end;
        for (int line = 1; line <= pages[static_cast<std::size_t>(page)].lines; ++line) {
            const auto other = replaced.find({page, line});
            text += "     " + (other != replaced.end() ? other->second : HeadedText(pages, page, line)) + end;
        }
    }
    return text;
}

// The printed pages of HeadedDeposition as "page/line text", line 1 the first line of text.
std::vector<std::string> HeadedLines(const std::vector<HeadedPage>& pages,
                                     const std::map<std::pair<int, int>, std::string>& replaced = {}) {
    std::vector<std::string> lines;
    for (int page = 0; page < static_cast<int>(pages.size()); ++page)
        for (int line = 1; line <= pages[static_cast<std::size_t>(page)].lines; ++line) {
            const auto other = replaced.find({page, line});
            lines.push_back(std::to_string(pages[static_cast<std::size_t>(page)].number) + "/" +
                            std::to_string(line) + " " +
                            (other != replaced.end() ? other->second : HeadedText(pages, page, line)));
        }
    return lines;
}

}  // namespace

// A deposition paged by "Page N" headings comes in as printed: each page with the number its
// heading prints, its lines from line 1 below the heading, one printed line a transcript line,
// whatever the page's length and however the numbers run. A number out of sequence is asked
// about on the way (answered Ignore: the number printed stays). So it does with LF, CR LF and CR
// line ends, with form feeds or none, and as .docx saved by LibreOffice from the text.
TEST_F(ImportRoadsTest, ADepositionPagedByPageHeadingsKeepsItsPrintedPagesAndLines) {
    struct Layout {
        const char* name;
        std::vector<HeadedPage> pages;
        int of = 0;
        std::map<std::pair<int, int>, std::string> replaced = {};
        std::vector<std::string> asked = {};
        bool formFeedsToo = false;
        HeadingPlace place = HeadingPlace::Middle;
    };
    // Past the pages the layout analysis reads.
    std::vector<HeadedPage> skippedAfterTen;
    for (int page = 1; page <= 11; ++page) skippedAfterTen.push_back({page, 25});
    skippedAfterTen.push_back({13, 25});
    const Layout layouts[] = {
        {"a short last page", {{1, 25}, {2, 25}, {3, 25}, {4, 12}}, 0, {}, {}, true},
        {"Page k of 4", {{1, 25}, {2, 25}, {3, 25}, {4, 25}}, 4, {}, {}},
        {"pages of unequal length", {{1, 25}, {2, 18}, {3, 25}, {4, 22}}, 0, {}, {}},
        {"a number skipped",
         {{1, 25}, {2, 25}, {4, 25}, {5, 25}},
         0,
         {},
         {"Page number 4 found when 3 was expected."}},
        {"a number repeated",
         {{1, 25}, {2, 25}, {2, 25}, {3, 25}},
         0,
         {},
         {"Page number 2 found when 3 was expected."}},
        {"a gap", {{1, 25}, {2, 25}, {7, 25}, {8, 25}}, 0, {}, {"Page number 7 found when 3 was expected."}},
        {"a number skipped after page 10",
         skippedAfterTen,
         0,
         {},
         {"Page number 13 found when 12 was expected."}},
        {"numbers from 20,000", {{20000, 25}, {20001, 25}, {20002, 25}, {20003, 20}}},
        {"a line of testimony that reads Page 4",
         {{1, 25}, {2, 25}, {3, 25}, {4, 25}},
         0,
         {{{2, 10}, "Page 4"}}},
        // Only the blank line after each heading tells the line of testimony, text right below it,
        // from a heading.
        {"headings at the text's margin and a line of testimony there that reads Page 4",
         {{1, 25}, {2, 25}, {3, 25}, {4, 25}},
         0,
         {{{2, 10}, "Page 4"}},
         {},
         false,
         HeadingPlace::Margin},
    };
    for (const Layout& layout : layouts) {
        const std::vector<std::string> expected = HeadedLines(layout.pages, layout.replaced);
        for (const bool formFeeds : {false, true}) {
            if (formFeeds && !layout.formFeedsToo) continue;
            for (const std::string end : {"\n", "\r\n", "\r"}) {
                const std::string name = std::string(layout.name) + (formFeeds ? ", form feeds" : "") +
                                         (end == "\n"   ? ", LF"
                                          : end == "\r" ? ", CR"
                                                        : ", CRLF");
                SCOPED_TRACE(name);
                const fs::path path = dir / (std::to_string(host.saved.size()) + ".txt");
                testsupport::writeFile(path, HeadedDeposition(layout.pages, end, formFeeds, layout.of,
                                                              layout.replaced, layout.place));
                // The text's unsigned warning comes first, as for every text; then the questions.
                std::vector<std::string> asked;
                for (std::size_t i = 0; i <= layout.asked.size(); ++i)
                    driver.onNextDialog([&asked](ui::Dialog& dialog) {
                        if (dialog.text() != "Transcript Import Query") return static_cast<int>(ui::IDCANCEL);
                        asked.push_back(dialog.itemText(CImportQuery::kProblem));
                        dialog.control(CImportQuery::kIgnore).click();
                        return -1;
                    });
                const std::string saved = Import(path.string());
                EXPECT_FALSE(saved.empty());
                if (!saved.empty()) {
                    EXPECT_EQ(ReadSaved(saved), expected);
                }
                EXPECT_EQ(asked, layout.asked);
                // The layout page said so before the import.
                EXPECT_EQ(layoutNote.find("out of sequence") != std::string::npos, !layout.asked.empty())
                    << layoutNote;
            }
        }
    }
    const std::string office = plat::convert::findOfficeProgram("");
    if (office.empty() || !plat::convert::hasModule(office, "libswlo.so"))
        GTEST_SKIP() << "LibreOffice with its writer is not installed (libreoffice-writer-nogui)";
    const std::vector<HeadedPage> shortLast = {{1, 25}, {2, 25}, {3, 25}, {4, 12}};
    for (const bool breaks : {false, true}) {
        SCOPED_TRACE(breaks ? ".docx with page breaks" : ".docx");
        // LibreOffice reads the UTF-8 text; a form feed becomes a page break.
        const fs::path text = dir / (breaks ? "headed-breaks.txt" : "headed.txt");
        testsupport::writeFile(text, plat::text::cp1252ToUtf8(HeadedDeposition(shortLast, "\n", breaks)));
        const std::string docx = Office(text, "docx");
        const std::string saved = docx.empty() ? std::string() : Import(docx);
        EXPECT_FALSE(saved.empty());
        if (!saved.empty()) {
            EXPECT_EQ(ReadSaved(saved), HeadedLines(shortLast));
        }
    }
    // "Page k of 4": the headings are no text, and the curly quotes of the lines stay curly.
    const std::vector<HeadedPage> four = {{1, 25}, {2, 25}, {3, 25}, {4, 25}};
    const fs::path ofText = dir / "headed-of.txt";
    testsupport::writeFile(ofText, plat::text::cp1252ToUtf8(HeadedDeposition(four, "\n", false, 4)));
    for (const std::string format : {"rtf", "docx"}) {
        SCOPED_TRACE("Page k of 4, " + format);
        const std::string converted = Office(ofText, format);
        const std::string saved = converted.empty() ? std::string() : Import(converted);
        EXPECT_FALSE(saved.empty());
        if (!saved.empty()) {
            EXPECT_EQ(ReadSaved(saved), HeadedLines(four));
        }
    }
}

// A deposition paged by "Page N" headings set at the right keeps its printed pages past page 999
// and 9,999, where each heading stands a column further left than those before it, and with
// "Page k of 1100". Its pages hold three lines each, to keep the text small.
TEST_F(ImportRoadsTest, HeadingsAtTheRightKeepTheirPagesPastPage999And9999) {
    const struct {
        const char* name;
        int pages;
        int of;
    } cases[] = {
        {"pages 1 to 1,001", 1001, 0},
        {"pages 1 to 10,001", 10001, 0},
        {"Page k of 1100", 1100, 1100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HeadedPage> pages;
        for (int page = 1; page <= c.pages; ++page) pages.push_back({page, 3});
        const fs::path path = dir / (std::to_string(c.pages) + " right.txt");
        testsupport::writeFile(path, HeadedDeposition(pages, "\n", false, c.of, {}, HeadingPlace::Right));
        const std::string saved = Import(path.string());
        ASSERT_FALSE(saved.empty());
        const std::vector<std::string> read = ReadSaved(saved);
        const std::vector<std::string> expected = HeadedLines(pages);
        EXPECT_EQ(read.size(), expected.size());
        // The first line that differs, rather than some ten thousand.
        const auto differ = std::mismatch(read.begin(), read.end(), expected.begin(), expected.end());
        if (differ.first != read.end() || differ.second != expected.end())
            ADD_FAILURE() << "line " << (differ.first - read.begin()) + 1 << " reads \""
                          << (differ.first != read.end() ? *differ.first : "") << "\", printed \""
                          << (differ.second != expected.end() ? *differ.second : "") << "\"";
    }
}

// UTF-16 behind the byte-order mark of UTF-8 (read as UTF-8, its NUL bytes would end lines early
// and lose text) is refused on the way, with or without a UTF-16 mark of its own, in either byte
// order: the box says why, and nothing is saved. The deposition is ASCII, every byte of which
// UTF-8 reads.
TEST_F(ImportRoadsTest, Utf16BehindTheMarkOfUtf8IsRefusedSayingWhy) {
    std::string ascii = Deposition(true);
    for (char& c : ascii)
        if (static_cast<unsigned char>(c) >= 0x80) c = '"';
    for (const bool little : {true, false}) {
        for (const bool ownMark : {false, true}) {
            SCOPED_TRACE(std::string(little ? "LE" : "BE") + (ownMark ? " with its own mark" : ""));
            const fs::path path = dir / "Marked.txt";
            testsupport::writeFile(path, "\xEF\xBB\xBF" + testsupport::utf16Text(ascii, little, ownMark));
            const std::size_t boxes = driver.messageBoxes().size();
            EXPECT_EQ(Import(path.string()), "");
            ASSERT_GT(driver.messageBoxes().size(), boxes);
            for (std::size_t i = boxes; i < driver.messageBoxes().size(); ++i)
                EXPECT_EQ(
                    driver.messageBoxes()[i].text,
                    "Marked.txt\nThe file cannot be read as text: it starts with the byte-order mark of "
                    "UTF-8 but looks like UTF-16 text (NUL bytes in every other place).\nSave it again in "
                    "UTF-8, or as Unicode text with its byte-order mark.");
        }
    }
}

namespace {

// A deposition laid out like the viewer's sample (pages of 16, 13, 25, 23 and 10 lines, numbered
// from 1), in Windows-1252: accented letters, curly quotes, a run of blanks and an empty line.
exchtest::TranscriptSpec ShortPagedDeposition(std::vector<std::string>& expected) {
    exchtest::TranscriptSpec spec;
    spec.title = "Vesey";
    spec.witnessFirst = "Harlan";
    spec.witnessLast = "Vesey";
    const int lengths[] = {16, 13, 25, 23, 10};
    for (int page = 0; page < 5; ++page) {
        std::vector<exchtest::LineSpec> lines;
        for (int line = 1; line <= lengths[page]; ++line) {
            std::string text;
            if (page == 0 && line == 2)
                text = "";
            else if (line % 2 == 1)
                text = "Q. On page " + std::to_string(page + 1) +
                       ", the \x93"
                       "caf\xe9\x94 at line " +
                       std::to_string(line) + "?";
            else
                text = "A. Yes  \x96  the na\xefve one, line " + std::to_string(line) + ".";
            lines.emplace_back(text);
            expected.push_back(std::to_string(page + 1) + "/" + std::to_string(line) + " " + text);
        }
        spec.pages.push_back(lines);
    }
    return spec;
}

}  // namespace

// Every export of the bundle viewer that the wizard lists as an input, made by our exchange code
// as the viewer makes it, imports through the bundle viewer's wizard to the same pages and lines,
// with no question asked on the way (short pages among them).
TEST_F(ImportRoadsTest, TheViewersOwnExportsImportBackLineByLine) {
    StartImageLibrary();
    std::vector<std::string> expected;
    exchtest::BundleMaker maker((dir / "bundle").string());
    const std::string tx = maker.AddTranscript(ShortPagedDeposition(expected));
    ASSERT_EQ(expected.size(), 87u);
    ASSERT_FALSE(maker.Save().empty());
    CBundleManager* bundles = CBundleManager::GetInstance();
    ASSERT_TRUE(bundles->LoadBundle((dir / "bundle" / "bundle.xml").string()));
    CPubBundle* bundle = bundles->GetCurrentBundle();
    ASSERT_NE(bundle, nullptr);
    const CContentId id(0, tx);
    const std::string transcript = bundles->GetTranscriptPath(id);

    struct Export {
        const char* format;
        std::string file;
        std::function<bool(const std::string&)> write;
    };
    const auto caseExport = [&]<class Exporter>(Exporter*) {
        return [&](const std::string& target) {
            const exchtest::Outcome outcome = exchtest::Capture([&] {
                Exporter exporter;
                exporter.Export(target.c_str(), bundle, id);
            });
            EXPECT_EQ(outcome.code, -1) << outcome.text << " " << outcome.details;
            return outcome.code == -1;
        };
    };
    const Export exports[] = {
        // File > Save As > Transcript > "Scrivex XML File".
        {"transcript XML", "Vesey.xml",
         [&](const std::string& target) {
             CTXSessionMgr sessions;
             CTXFile* file = sessions.OpenSession(transcript.c_str(), nullptr);
             if (file == nullptr) return false;
             CBinData xml;
             const bool converted = CTXToXML().ConvertToMemory(xml, 0, file);
             sessions.CloseSession(file);
             testsupport::writeFile(target, std::string(reinterpret_cast<const char*>(xml.GetData()),
                                                        static_cast<std::size_t>(xml.GetLength())));
             return converted;
         }},
        // "Vivuri XML File": the transcript summary.
        {"transcript summary XML", "Vesey summary.xml",
         [&](const std::string& target) { return ExportTranscriptXml(transcript, id, target); }},
        {"PTF", "Vesey.ptf", caseExport(static_cast<CPubCaseExportPTF*>(nullptr))},
        {"Tvx", "Vesey.tvx", caseExport(static_cast<CPubCaseExportTVX*>(nullptr))},
        {"Sanction MDB", "Vesey.mdb", caseExport(static_cast<CPubCaseExportMDB*>(nullptr))},
    };
    for (const Export& road : exports) {
        SCOPED_TRACE(road.format);
        const fs::path folder = dir / road.format;
        fs::create_directories(folder);
        const std::string target = (folder / road.file).string();
        ASSERT_TRUE(road.write(target));
        const std::size_t boxes = driver.messageBoxes().size();
        const std::size_t dialogs = driver.dialogCaptions().size();
        const std::string saved = Import(target);
        for (std::size_t i = boxes; i < driver.messageBoxes().size(); ++i)
            ADD_FAILURE() << "message box: " << driver.messageBoxes()[i].text;
        // The one dialog on the way: the notice that the transcript carries no signature.
        for (std::size_t i = dialogs; i < driver.dialogCaptions().size(); ++i)
            if (driver.dialogCaptions()[i] != "Warning")
                ADD_FAILURE() << "dialog: " << driver.dialogCaptions()[i];
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(ReadSaved(saved), expected);
    }
    CBundleManager::DestroyInstance();
}

namespace {

// Lines as a word processor writes them in RTF, its dashes, quotes and fixed spaces as control
// words of their own, beside the line a transcript reads (Windows-1252).
struct WordProcessorLine {
    const char* rtf;
    const char* text;
};
const WordProcessorLine kWordProcessorLines[] = {
    {"Q. The \\lquote final\\rquote  draft \\emdash  you initialed it?",
     "Q. The \x91"
     "final\x92 draft \x97 you initialed it?"},
    {"A. Pages 10\\endash 12, yes\\emdash I did.",
     "A. Pages 10\x96"
     "12, yes\x97I did."},
    {"Q. Items\\emspace one,\\enspace two,\\qmspace three?", "Q. Items one, two, three?"},
    {"A. \\ldblquote Mr.\\~Smith\\rdblquote  said it ran non\\_stop.",
     "A. \x93Mr. Smith\x94 said it ran non-stop."},
    {"Q. \\bullet  Did they co\\-operate?", "Q. \x95 Did they cooperate?"},
};

// The deposition's text (Windows-1252) as RTF of one paragraph a line, a page break for a form
// feed; the lines of page 2 from line 2 on hold kWordProcessorLines' RTF after their numbers.
std::string WordProcessorRtf() {
    std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern\\fcharset0 Courier New;}}"
        "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440\n\\pard\\plain\\f0\\fs24 ";
    const std::string text = Deposition(true);
    int page = 1;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line[0] == '\f') {
            rtf += "\\page ";
            line.erase(0, 1);
            ++page;
        }
        const int number = line.size() > 5 && line[2] == ' ' ? std::atoi(line.substr(0, 2).c_str()) : 0;
        if (page == 2 && number >= 2 && number < 2 + int(std::size(kWordProcessorLines))) {
            rtf += line.substr(0, 5) + kWordProcessorLines[number - 2].rtf + "\\par\n";
            continue;
        }
        for (const char c : line) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '\\' || c == '{' || c == '}') {
                rtf += std::string("\\") + c;
            } else if (byte >= 0x80) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\'%02x", byte);
                rtf += escaped;
            } else {
                rtf += c;
            }
        }
        rtf += "\\par\n";
    }
    return rtf + "}";
}

}  // namespace

// An RTF transcript a word processor wrote with its dashes, curly quotes and fixed spaces as
// control words (\emdash, \endash, \lquote, \emspace, \~ and the like) comes in with every one
// as its character, line by line: an em dash between words keeps them apart and a page range
// keeps its dash. The dashes used to be dropped («Pages 1012, yesI did.»).
TEST_F(ImportRoadsTest, AWordProcessorsDashesQuotesAndSpacesComeInAsTheirCharacters) {
    std::vector<std::string> expected = ExpectedLines();
    for (std::size_t i = 0; i < std::size(kWordProcessorLines); ++i) {
        const std::string key = "2/" + std::to_string(i + 2) + " ";
        const auto line = std::find_if(expected.begin(), expected.end(),
                                       [&](const std::string& l) { return l.rfind(key, 0) == 0; });
        ASSERT_NE(line, expected.end());
        *line = key + kWordProcessorLines[i].text;
    }
    testsupport::writeFile(dir / "Dashes.rtf", WordProcessorRtf());
    const std::string saved = Import((dir / "Dashes.rtf").string());
    ASSERT_FALSE(saved.empty());
    const std::vector<std::string> lines = ReadSaved(saved);
    EXPECT_EQ(lines, expected);
}
