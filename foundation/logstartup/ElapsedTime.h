#pragma once
#include <cstdint>
#include <string>

// A labelled high-resolution timer that logs elapsed times at info.
class CElapsedTimer {
public:
    explicit CElapsedTimer(const char* label = nullptr, bool start = true);
    // Reports with the tag "Ended".
    ~CElapsedTimer();
    CElapsedTimer(const CElapsedTimer&) = delete;
    CElapsedTimer& operator=(const CElapsedTimer&) = delete;

    void Start();
    // Logs and returns the time since the start (and, after an earlier report, since that
    // report); with restart the timer starts again from now.
    void Report(std::string& out, bool restart = false, const char* tag = nullptr);

private:
    static std::int64_t now();

    std::int64_t m_nFrequency;
    std::int64_t m_nStart = 0;
    std::int64_t m_nLastReport = 0;
    std::string m_Label;
};
