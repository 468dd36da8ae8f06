/*
 * Builds transcript files for tests in two stages: the pages go through CTXWriteFile into a
 * temporary ".body" file, which CRawTXFile then joins with the aux data at the wanted path.
 */
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/text/GuidText.h"
#include "printstyles/ThemeManager.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/TXWriteFile.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TranscriptPage.h"

// Transcripts for the transcript XML tests, written by the transcript writer with chosen aux data.
namespace txxmltest {

struct Line {
    // Lets a string literal stand for a Line in nested braces; through std::string it would take
    // two user-defined conversions, which the language doesn't chain.
    Line(const char* lineText, const char* lineLabel = "") : text(lineText), label(lineLabel) {}
    Line(std::string lineText, std::string lineLabel = {})
        : text(std::move(lineText)), label(std::move(lineLabel)) {}
    std::string text;
    std::string label;
};

// Pages numbered from 1; `fill` sets the aux data; `guid` becomes the transcript's GUID.
inline bool WriteTranscriptFile(const std::string& path, const std::vector<std::vector<Line>>& pages,
                                void (*fill)(CTXAuxData&), const std::string& guid) {
    const std::string body = path + ".body";
    CTXWriteFile writer;
    bool ok = writer.Create(body.c_str());
    for (std::size_t p = 0; ok && p < pages.size(); ++p) {
        std::vector<std::unique_ptr<CNumberedLine>> lines;
        // Line numbers start again at 1 on each page.
        int number = 0;
        for (const Line& line : pages[p]) {
            std::optional<std::string> label;
            if (!line.label.empty()) label = line.label;
            lines.push_back(std::make_unique<CNumberedLine>(++number, line.text, label));
        }
        CTranscriptPage page(static_cast<std::uint32_t>(p + 1), 0, std::move(lines));
        ok = writer.WriteLump(page);
    }
    // Close comes first in the expression so that it also runs after a failed write.
    ok = writer.Close() && ok;
    if (ok) {
        CTXAuxData aux;
        if (fill) fill(aux);
        // Set after `fill`, so the callback can't replace the requested GUID.
        GuidFromString(guid.c_str(), aux.m_guidTx);
        CRawTXFile raw(*CThemeManager::GetThemeMgr(0));
        ok = raw.FinalizeTranscript(body.c_str(), path.c_str(), {}, aux);
    }
    std::error_code error;
    // Removed on success and failure alike; the error code keeps a missing file from throwing.
    std::filesystem::remove(body, error);
    return ok;
}

}  // namespace txxmltest
