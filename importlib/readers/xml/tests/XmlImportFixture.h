#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "importlib/api/PtfData.h"
#include "importlib/readers/ImportReaderUi.h"
#include "importlib/readers/xml/XMLToScxConverter.h"
#include "importlib/readers/xml/tests/support/TranscriptXmlGen.h"
#include "platform/msgbox/MessageBox.h"
#include "transcript/auxdata/TXAuxData.h"

namespace xmltest {

// One numbered line as the transcript reader gives it back.
struct ReadLine {
    int number = 0;
    std::string text;
    std::string label;
    bool operator==(const ReadLine&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ReadLine& line);

struct ReadPage {
    int number = 0;
    std::vector<ReadLine> lines;
};

// The pages of a finished transcript as the transcript reader gives them.
std::vector<ReadPage> ReadTranscript(const std::string& path);
// Finishes a converted body into a transcript and reads its pages back.
std::vector<ReadPage> ReadBack(const std::string& bodyPath);

// A window side that records what the reader did with it; ShowProgress answers false (the user
// pressed Cancel) from the given call on (0: never).
struct RecordingUi : IImportReaderUi {
    int cancelAtCall = 0;
    int progressCalls = 0;
    bool ownerEnabled = true;
    bool created = false, destroyed = false;
    std::string caption;
    bool DisableOwner() override {
        const bool was = ownerEnabled;
        ownerEnabled = false;
        return was;
    }
    void EnableOwner() override { ownerEnabled = true; }
    bool CreateProgress() override { return created = true; }
    void SetProgressInfo(const std::string&, int, int) override {}
    void SetProgressCaption(const std::string& text) override { caption = text; }
    void ShowProgressDialog() override {}
    bool ShowProgress(int, int, int, int, CProgressPhases&) override {
        ++progressCalls;
        return cancelAtCall == 0 || progressCalls < cancelAtCall;
    }
    void DestroyProgress() override { destroyed = true; }
    bool AskQuery(int, const std::string&, int, int&) override { return false; }
};

// Records message boxes instead of showing them.
struct RecordingBoxes : plat::msgbox::Sink {
    std::vector<std::string> texts;
    plat::msgbox::Sink* previous = nullptr;
    RecordingBoxes() { previous = plat::msgbox::setSink(this); }
    ~RecordingBoxes() override { plat::msgbox::setSink(previous); }
    int show(const std::string& text, const std::string&, unsigned) override {
        texts.push_back(text);
        return plat::msgbox::IDOK;
    }
};

class XmlImportTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Writes the document and converts it; the reader stays for the test to query.
    bool Convert(const std::string& xml, IImportReaderUi* ui = nullptr);
    bool Convert(const TranscriptXmlLayout& gen, IImportReaderUi* ui = nullptr) {
        return Convert(MakeTranscriptXml(gen), ui);
    }
    // Loads a document into a fresh reader without converting it (for the point parsers).
    CXMLToScxConverter& Load(const std::string& xml);
    std::vector<ReadPage> Pages() { return ReadBack(Body()); }

    std::string Input() const { return (dir / "in.xml").string(); }
    std::string Body() const { return (dir / "out.body").string(); }

    std::filesystem::path dir;
    CTXAuxData aux;
    CPtfData data;
    std::unique_ptr<CXMLToScxConverter> reader;
};

}  // namespace xmltest
