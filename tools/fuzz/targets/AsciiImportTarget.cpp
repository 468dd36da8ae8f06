// A plain-text transcript through the import: the encoding rule (alike in blocks), the early page
// count, the layout analysis of the pre-parser, then the conversion without window into a
// temporary container that is finished and read back page by page. Inputs that begin with the
// start-points header go through once more as a ".pts" file. A failed conversion leaves no output
// behind.
// The Sanction options target: a database's StartPage and LinesPerPage, any int, handed to the
// text import's options as the Sanction reader hands them (0 keeps the wizard's 1 and 25), over
// the text of the database's rows; a page length beyond the wizard's range is refused unread.
// Its input is "<StartPage> <LinesPerPage>", a line end, then the text.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFile.h"
#include "foundation/text/TextEncoding.h"
#include "importlib/readers/PageLimit.h"
#include "importlib/readers/TextToScxConverter.h"
#include "importlib/readers/TxPreParser.h"
#include "platform/text/Encoding.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzTranscripts.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"
#include "transcript/container/NumberedLine.h"

namespace fuzz {

namespace {

// `readable`: the encoding rule reads the whole input (it refuses what it cannot read for sure,
// and what the system's code page cannot hold), and so does the analysis.
void convertOnce(Workspace& workspace, const std::string& input, int startPage = 1, int linesPerPage = 25,
                 bool analyse = true, bool readable = true) {
    if (analyse) {
        XFile file;
        FUZZ_CHECK(file.Open(input.c_str(), 0));
        CTXPreParser parser(false);
        FUZZ_CHECK(parser.AttachInput(file) == readable);
        int first = 0, second = 0, lines = 0, leading = 0, fromFirst = 0, numbers = 0;
        if (readable && parser.Analyse(&first, &second, &lines, &leading, &fromFirst, &numbers))
            FUZZ_CHECK(lines >= 0 && lines <= CBaseTXPreParser::kRingSize && leading >= -1);
        XErrClearError();
    }
    const std::filesystem::path body = workspace.tempFolder() / "ascii.body";
    const std::filesystem::path finished = workspace.tempFolder() / "ascii.ptx";
    CTextToScxConverter converter;
    converter.SetOptions(true, linesPerPage, startPage, 0, false, false, true, 2147483647, true);
    converter.SetInputPath(input);
    converter.SetOutputPath(body.string());
    const bool ok = converter.Convert();
    if (!IsReadableLinesPerPage(linesPerPage)) FUZZ_CHECK(!ok && !std::filesystem::exists(body));
    if (!ok) {
        FUZZ_CHECK(!std::filesystem::exists(body));
        XErrClearError();
        return;
    }
    const int pages = finishAndReadBack(body, finished, [](const CNumberedLine& line) {
        FUZZ_CHECK(line.GetText().size() < 1u << 20);
    });
    if (pages >= 0) FUZZ_CHECK(pages == converter.GetPagesWritten());
    FUZZ_CHECK(converter.GetPagesWritten() >= 0 && converter.GetPagesWritten() <= 65535);
    std::error_code ignored;
    std::filesystem::remove(body, ignored);
    std::filesystem::remove(finished, ignored);
    XErrClearError();
}

}  // namespace

void fuzzAsciiImport(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string input = workspace.writeInput("in.txt", data, size);
    // The encoding rule decides alike whatever blocks the text comes in.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    plat::text::EncodingScan whole, pieces;
    whole.feed(bytes);
    whole.finish();
    CTextEncodingScan system;
    system.Feed(bytes);
    system.Finish();
    const bool readable = system.Refusal("in.txt").empty();
    const std::size_t block = 1 + size % 7;
    for (std::size_t at = 0; at < size; at += block) pieces.feed(bytes.substr(at, block));
    pieces.finish();
    FUZZ_CHECK(whole.encoding() == pieces.encoding() && whole.markLength() == pieces.markLength());
    FUZZ_CHECK(whole.unreadable() == pieces.unreadable());
    FUZZ_CHECK(whole.outsideCp1252().size() == pieces.outsideCp1252().size());
    // The early page count keeps to its bound and stops just past it.
    const std::size_t pages = CountTextPages(input);
    FUZZ_CHECK(pages <= kMaxTranscriptPages + 1);
    FUZZ_CHECK(CountTextPages(input, 2) == std::min<std::size_t>(pages, 3));
    convertOnce(workspace, input, 1, 25, true, readable);
    static const char kHeader[] = "MPEGSTARTPOINTS:";
    if (size >= sizeof kHeader - 1 && std::memcmp(data, kHeader, sizeof kHeader - 1) == 0)
        convertOnce(workspace, workspace.writeInput("in.pts", data, size), 1, 25, true, readable);
}

void fuzzSanctionOptions(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t end = input.find('\n');
    if (end == std::string::npos) return;
    const auto integer = [](const char* text, char** rest) {
        return static_cast<int>(std::clamp<long long>(std::strtoll(text, rest, 10), INT_MIN, INT_MAX));
    };
    const std::string head = input.substr(0, end);
    char* rest = nullptr;
    const int startPage = integer(head.c_str(), &rest);
    const int linesPerPage = integer(rest, nullptr);
    Workspace workspace;
    const std::string text = input.substr(end + 1);
    convertOnce(workspace,
                workspace.writeInput("rows.txt", reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                startPage != 0 ? startPage : 1, linesPerPage != 0 ? linesPerPage : 25, false);
}

}  // namespace fuzz
