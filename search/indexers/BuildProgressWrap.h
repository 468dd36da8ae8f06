#pragma once
#include <memory>
#include <string>

#include "search/indexers/BuildProgress.h"

// Turns the steps of an index build into calls of its progress sink: status and detail texts,
// and positions on a scale of 0 to 10000 (indexing a file covers 1000-9000, merging 9000-9900,
// optimizing 9900). Every step answers false once the sink has asked to cancel.
class CBuildProgressWrap {
public:
    static constexpr int kScale = 10000;

    // The owner of a build's sink: begins the build on it ("Initializing files...") and, when
    // destroyed, ends it and deletes it.
    explicit CBuildProgressWrap(std::unique_ptr<CBuildProgress> sink);
    // Reports to a sink that someone else owns, begins and ends.
    explicit CBuildProgressWrap(CBuildProgress& sink);
    ~CBuildProgressWrap();
    CBuildProgressWrap(const CBuildProgressWrap&) = delete;
    CBuildProgressWrap& operator=(const CBuildProgressWrap&) = delete;

    // Starts indexing one file of that many pages (the indexers' item count).
    bool StartFile(unsigned pageCount);
    // One more page (for transcripts: one more line) indexed.
    bool NextPage();
    bool FileDone();
    // Shows a text as the detail line.
    bool SetDetail(const char* text);
    bool StartMerge(unsigned rowCount);
    bool NextRow();
    bool Optimizing();

    bool IsCancelled() const { return m_bCancel; }
    const std::string& GetStatusText() const { return m_strStatus; }
    const std::string& GetDetailText() const { return m_strDetail; }
    unsigned GetFilesDone() const { return m_nFilesDone; }
    unsigned GetPagesDone() const { return m_nPagesDone; }
    unsigned GetRowsDone() const { return m_nRowsDone; }

private:
    void SetStatus(const char* status);
    void SetDetailLine(const char* detail);
    // Reports the positions; the sink may set the cancel flag.
    void Report(int filePosition, int overallPosition);

    std::unique_ptr<CBuildProgress> m_ownedSink;
    CBuildProgress& m_sink;
    bool m_bCancel = false;
    unsigned m_nFilesDone = 0;
    unsigned m_nPagesDone = 0;
    unsigned m_nPageCount = 0;
    unsigned m_nRowsDone = 0;
    unsigned m_nRowCount = 0;
    std::string m_strStatus;
    std::string m_strDetail;
};
