/*
 * Measures time on a monotonic clock and logs it in seconds, milliseconds and microseconds. Start
 * sets the base for the elapsed time, while each report also becomes the base for the next one's
 * delta; destruction logs a last report.
 */
#include "foundation/logstartup/ElapsedTime.h"

#include <sched.h>

#include <chrono>
#include <cstdio>

#include "devkit/VXLogger.h"

namespace {

// The format must take exactly three doubles: 0.0015 s prints as 0.001500s, 1.5000ms, 1500.00us.
std::string formatTimes(const char* format, double seconds) {
    char text[128];
    std::snprintf(text, sizeof text, format, seconds, seconds * 1e3, seconds * 1e6);
    return text;
}

}  // namespace

std::int64_t CElapsedTimer::now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

CElapsedTimer::CElapsedTimer(const char* label, bool start)
    : m_nFrequency(1000000000), m_Label(label ? label : "") {
    if (start) Start();
}

CElapsedTimer::~CElapsedTimer() {
    std::string ignored;
    Report(ignored, false, "Ended");
}

void CElapsedTimer::Start() {
    // Give up the rest of the time slice so that the measurement starts on a fresh one.
    sched_yield();
    m_nStart = now();
}

void CElapsedTimer::Report(std::string& out, bool restart, const char* tag) {
    // Read once, before formatting and logging, so their cost stays out of this figure.
    const std::int64_t current = now();
    const double elapsed = static_cast<double>(current - m_nStart) / static_cast<double>(m_nFrequency);
    out = "<" + m_Label + "> " + (tag ? tag : "") + " : " +
          formatTimes("Elapsed time = %.6fs, %.4fms, %.2fus", elapsed);
    // Zero means no earlier report. Restarting leaves this field alone, so reports at 2 s and 5 s
    // still give a delta of 3 s.
    if (m_nLastReport != 0) {
        const double delta = static_cast<double>(current - m_nLastReport) / static_cast<double>(m_nFrequency);
        out += " : " + formatTimes("Delta time = %.6fs, %.4fms, %.2fus", delta);
    }
    out += "\n";
    VXLogPPInfo(out.c_str());
    m_nLastReport = current;
    if (restart) m_nStart = current;
}
