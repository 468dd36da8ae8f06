// Importing a plain-text transcript of 2,000 pages into a transcript file, beside an outside anchor
// doing the same work on the same text in the same run, the rounds interleaved.
//
// Ours: the text converter without a window (25 lines per page, first page 1, no report, no
// structure), then the finishing step into a transcript file; the same with structure wanted is an
// extra side against the same anchor.
// The anchor: what a plain-text importer built on zlib does with the text: the file read, cut into
// pages at its form feeds and into lines (each line's number columns taken off), each page's lines
// (number, length, text) deflated on their own at zlib's default level (level 6, the level the
// transcript benchmark sets our page coder beside: both code a page with LZ77 and Huffman codes),
// and the pages written one after another into one file with the table of their places at its end.
// Neither side syncs its file.
//
// Before timing, both outputs are read back and must hold the text's pages and line texts.
//
// Usage: import_bench --text FILE --work DIR [--rounds N]; run through tools/bench/import-bench.
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/settings/KvoSettings.h"
#include "importlib/readers/TextToScxConverter.h"
#include "printstyles/ThemeManager.h"
#include "tools/bench/BenchArguments.h"
#include "tools/bench/BenchSupport.h"
#include "tools/bench/PairedRounds.h"
#include "tools/bench/SearchCorpus.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

namespace fs = std::filesystem;

namespace {

std::string g_text;  // the plain-text transcript
std::string g_work;  // outputs, removed after each round

// A page as both read-backs give it: its number, then "<line number> <text>" per line, the text
// without blanks at either end (the converter keeps a line's indentation apart from its text).
using PageRows = std::vector<std::string>;

std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

bool Finalize(const std::string& body, const std::string& ptx) {
    CTXAuxData aux;
    CRawTXFile raw(*CThemeManager::GetThemeMgr(0));
    const bool ok = raw.FinalizeTranscript(body.c_str(), ptx.c_str(), {}, aux);
    std::error_code error;
    fs::remove(body, error);
    return ok;
}

// Ours: the converter without a window, then the finishing step.
bool Import(const std::string& ptx, bool structure) {
    const std::string body = ptx + ".body";
    CTextToScxStructure converter;
    converter.SetOptions(false, bench::kCorpusLinesPerPage, 1, 0, false, false, true, 2147483647, true);
    converter.SetInputPath(g_text);
    converter.SetOutputPath(body);
    converter.SetStructureWanted(structure);
    return converter.Convert() && Finalize(body, ptx);
}

void Put32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i));
}
std::uint32_t Get32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

constexpr char kMagic[8] = {'Z', 'P', 'A', 'G', 'E', 'S', '1', '\0'};

// The anchor. The file: the magic, the page count and the table's offset, the deflated pages, and
// the table (each page's offset and size).
bool ZlibImport(const std::string& path) {
    std::string text;
    {
        std::FILE* in = std::fopen(g_text.c_str(), "rb");
        if (!in) return false;
        std::fseek(in, 0, SEEK_END);
        text.resize(static_cast<std::size_t>(std::ftell(in)));
        std::fseek(in, 0, SEEK_SET);
        const bool read = std::fread(text.data(), 1, text.size(), in) == text.size();
        std::fclose(in);
        if (!read) return false;
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    char header[16] = {};  // the counts follow when known
    std::memcpy(header, kMagic, sizeof kMagic);
    bool ok = std::fwrite(header, 1, sizeof header, out) == sizeof header;
    z_stream z{};
    ok = ok && deflateInit(&z, Z_DEFAULT_COMPRESSION) == Z_OK;
    std::string page, table;
    std::vector<unsigned char> packed;
    std::uint32_t offset = 16, pages = 0;
    const auto writePage = [&] {
        if (page.empty()) return;
        deflateReset(&z);
        packed.resize(deflateBound(&z, page.size()));
        z.next_in = reinterpret_cast<Bytef*>(page.data());
        z.avail_in = static_cast<uInt>(page.size());
        z.next_out = packed.data();
        z.avail_out = static_cast<uInt>(packed.size());
        ok = ok && deflate(&z, Z_FINISH) == Z_STREAM_END;
        const std::uint32_t size = static_cast<std::uint32_t>(packed.size() - z.avail_out);
        ok = ok && std::fwrite(packed.data(), 1, size, out) == size;
        Put32(table, offset);
        Put32(table, size);
        offset += size;
        ++pages;
        page.clear();
    };
    for (std::size_t at = 0; ok && at < text.size();) {
        if (text[at] == '\f') {
            writePage();
            ++at;
            continue;
        }
        const char* start = text.data() + at;
        const void* newline = std::memchr(start, '\n', text.size() - at);
        const std::size_t end =
            newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - text.data()) : text.size();
        std::string_view row(start, end - at);
        at = end + 1;
        if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
        // "NN  text": the number right-aligned in two columns, two blanks, the text.
        int number = 0;
        for (std::size_t i = 0; i < row.size() && i < 2; ++i)
            if (row[i] >= '0' && row[i] <= '9') number = number * 10 + (row[i] - '0');
        const std::string_view line = row.size() > 4 ? row.substr(4) : std::string_view();
        page += static_cast<char>(number);
        page += static_cast<char>(line.size() & 0xFF);
        page += static_cast<char>(line.size() >> 8);
        page.append(line);
    }
    writePage();
    deflateEnd(&z);
    ok = ok && std::fwrite(table.data(), 1, table.size(), out) == table.size();
    std::string counts;
    Put32(counts, pages);
    Put32(counts, offset);
    ok = ok && std::fseek(out, 8, SEEK_SET) == 0 && std::fwrite(counts.data(), 1, 8, out) == 8;
    return std::fclose(out) == 0 && ok;
}

// The anchor's file read back.
std::vector<PageRows> ReadZlibBack(const std::string& path, std::string& error) {
    std::vector<PageRows> pages;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 16 || std::memcmp(data, kMagic, 8) != 0) {
        error = path + " is not the anchor's file";
        return pages;
    }
    const std::uint32_t count = Get32(data + 8), tableAt = Get32(data + 12);
    if (tableAt > bytes.size() || (bytes.size() - tableAt) / 8 < count) {
        error = path + ": its page table is cut off";
        return pages;
    }
    std::vector<unsigned char> page(1 << 20);
    for (std::uint32_t p = 0; p < count; ++p) {
        const std::uint32_t at = Get32(data + tableAt + 8 * p), size = Get32(data + tableAt + 8 * p + 4);
        uLongf length = static_cast<uLongf>(page.size());
        if (at > bytes.size() || size > bytes.size() - at ||
            uncompress(page.data(), &length, data + at, size) != Z_OK) {
            error = path + ": page " + std::to_string(p + 1) + " does not inflate";
            return pages;
        }
        PageRows rows{std::to_string(p + 1)};
        for (uLongf i = 0; i + 3 <= length;) {
            const int number = page[i];
            const std::size_t size = page[i + 1] | page[i + 2] << 8;
            rows.push_back(std::to_string(number) + " " +
                           Trim(std::string_view(reinterpret_cast<const char*>(page.data()) + i + 3, size)));
            i += 3 + size;
        }
        pages.push_back(std::move(rows));
    }
    return pages;
}

// Our transcript file read back.
std::vector<PageRows> ReadTranscriptBack(const std::string& ptx, std::string& error) {
    std::vector<PageRows> pages;
    CTXSessionMgr sessions;
    CTXFile* file = sessions.OpenSession(ptx.c_str(), nullptr);
    if (!file) {
        error = "cannot open " + ptx;
        return pages;
    }
    for (unsigned i = 0; i < file->GetPageCount(); ++i) {
        CTranscriptPage* page = file->GetPage(i);
        if (!page) {
            error = "page " + std::to_string(i) + " of " + ptx + " cannot be read";
            break;
        }
        PageRows lines{std::to_string(page->GetPageNumber())};
        for (CNumberedLine* line = page->GetFirstLine(); line; line = line->GetNext())
            lines.push_back(std::to_string(line->GetLineNumber()) + " " + Trim(line->GetText()));
        file->ReleasePage(page);
        pages.push_back(std::move(lines));
    }
    sessions.CloseSession(file);
    return pages;
}

bool SamePages(const std::vector<PageRows>& got, const std::vector<PageRows>& want, const std::string& side,
               std::string& error) {
    if (!error.empty()) return false;
    if (got.size() != want.size()) {
        error =
            side + " holds " + std::to_string(got.size()) + " pages, the text " + std::to_string(want.size());
        return false;
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i]) {
            error = "page " + std::to_string(i + 1) + " of " + side + " differs from the text";
            return false;
        }
    }
    return true;
}

// Both sides once, their files read back and compared with the text's pages.
bool CheckOutputs(const std::vector<bench::PageLines>& text, std::string& error) {
    std::vector<PageRows> want;
    for (std::size_t p = 0; p < text.size(); ++p) {
        PageRows rows{std::to_string(p + 1)};
        for (std::size_t l = 0; l < text[p].size(); ++l)
            rows.push_back(std::to_string(l + 1) + " " + Trim(text[p][l]));
        want.push_back(std::move(rows));
    }
    const std::string ours = g_work + "/check-import.ptx", anchor = g_work + "/check-zlib.bin";
    if (!Import(ours, false)) {
        error = "the import of " + g_text + " failed";
        return false;
    }
    if (!ZlibImport(anchor)) {
        error = "the anchor's file could not be written";
        return false;
    }
    if (!SamePages(ReadTranscriptBack(ours, error), want, "the import", error) ||
        !SamePages(ReadZlibBack(anchor, error), want, "the anchor's file", error))
        return false;
    std::printf("- outputs: import %.2f MiB, zlib anchor %.2f MiB (text %.2f MiB, %zu pages)\n",
                static_cast<double>(fs::file_size(ours)) / 1048576.0,
                static_cast<double>(fs::file_size(anchor)) / 1048576.0,
                static_cast<double>(fs::file_size(g_text)) / 1048576.0, text.size());
    fs::remove(ours);
    fs::remove(anchor);
    return true;
}

}  // namespace

constexpr const char* kUsage =
    "usage: import_bench --text FILE --work DIR [--rounds N]\n"
    "The plain-text transcript import of FILE beside zlib deflating the same pages into one file, the\n"
    "rounds interleaved (default 7); prints the figures as Markdown.\n";

int main(int argc, char** argv) {
    bench::ExitOnHelp(argc, argv, kUsage);
    std::vector<char*> rest(argv + 1, argv + argc);
    const int rounds = bench::TakeRoundsArgument(rest, 7, "import_bench", kUsage);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (std::strcmp(rest[i], "--text") == 0 && i + 1 < rest.size())
            g_text = rest[++i];
        else if (std::strcmp(rest[i], "--work") == 0 && i + 1 < rest.size())
            g_work = rest[++i];
        else
            bench::ExitOnBadArgument("import_bench", "does not take", rest[i], kUsage);
    }
    if (g_text.empty() || g_work.empty()) {
        std::fprintf(stderr, "import_bench: --text FILE and --work DIR are required\n%s", kUsage);
        return 2;
    }
    g_text = fs::absolute(g_text).string();
    fs::create_directories(g_work);
    g_work = fs::absolute(g_work).string();
    bench::MakeScratchEnvironment("tessaly-import-bench");
    SetKvoSettingsKey("SOFTWARE\\Tessaly\\ImportBench");
    CThemeManager::GetThemeMgr(0);

    std::ifstream in(g_text, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<bench::PageLines> pages;
    std::string error;
    if (!in.good() && !in.eof()) error = "cannot read " + g_text;
    if (error.empty()) bench::ParseTranscriptText(text, pages, error);
    if (error.empty()) CheckOutputs(pages, error);
    if (!error.empty()) {
        std::fprintf(stderr, "import_bench: %s\n", error.c_str());
        return 1;
    }

    const auto remove = [](const std::string& path) {
        return [path] {
            std::error_code ignored;
            fs::remove(path, ignored);
        };
    };
    const std::string ptx = g_work + "/import.ptx", structured = g_work + "/import-structure.ptx",
                      zlib = g_work + "/zlib.bin";
    std::vector<bench::PairedCase> cases = {
        {"plain-text import, " + std::to_string(pages.size()) + " pages",
         {{"ours: converter and finishing step", [&] { return Import(ptx, false); }, remove(ptx),
           remove(ptx)},
          {"zlib: parse, deflate each page, one file", [&] { return ZlibImport(zlib); }, remove(zlib),
           remove(zlib)},
          {"ours with structure wanted", [&] { return Import(structured, true); }, remove(structured),
           remove(structured)}}}};
    std::vector<bench::CaseFigures> figures;
    if (!bench::RunPairedRounds(cases, rounds, figures, error)) {
        std::fprintf(stderr, "import_bench: %s\n", error.c_str());
        return 1;
    }
    std::fputs(bench::PairedMarkdown(figures).c_str(), stdout);
    CThemeManager::DestroyThemeMgr(false);
    return 0;
}
