/*
 * Keeps one failure record for the process and builds the message that goes with it. A report
 * passes from XErrReport through the text lookup and the %s filling into SetError, where it stays
 * until ShowError displays it, another report replaces it or it is cleared. The texts are parsed
 * once, on the first lookup. A lookup can itself report that a text is missing, so reporting and
 * lookup call each other; LoadRcDataText is where that recursion ends.
 */
#include "foundation/files/XErrHandler.h"

#include <cstdlib>
#include <map>
#include <memory>

#include "platform/msgbox/MessageBox.h"
#include "platform/sys/LastError.h"

// The error texts, embedded from res/XErrTexts.txt at build time.
extern const unsigned char kXErrTexts[];
extern const std::size_t kXErrTexts_size;

namespace {

// Reads "NAME=text" lines; '#' lines are comments.
std::map<std::string, std::string> parseErrorTexts() {
    std::map<std::string, std::string> texts;
    const std::string data(reinterpret_cast<const char*>(kXErrTexts), kXErrTexts_size);
    std::size_t pos = 0;
    while (pos < data.size()) {
        std::size_t end = data.find('\n', pos);
        if (end == std::string::npos) end = data.size();
        const std::string line = data.substr(pos, end - pos);
        // For a last line without a newline, end is data.size(), so pos lands past the data and
        // the loop ends.
        pos = end + 1;
        const std::size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
        std::string text;
        for (std::size_t i = equals + 1; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                // A backslash takes the next character with it: "\n" becomes a line break, other
                // characters stand for themselves, so "\\" gives one backslash.
                const char next = line[++i];
                text += next == 'n' ? '\n' : next;
            } else if (line[i] != '\r') {
                text += line[i];
            }
        }
        // The name is kept exactly as written before the first '=', quotes and blanks included. A
        // repeated name ends up with its last text.
        texts[line.substr(0, equals)] = text;
    }
    return texts;
}

const std::map<std::string, std::string>& errorTexts() {
    static const std::map<std::string, std::string> texts = parseErrorTexts();
    return texts;
}

// Fills each %s of a text with the next argument ("%%" gives '%'). The texts are our own,
// but only %s is honoured so that no text can make the formatter read what it was not given.
std::string fillText(const std::string& format, const char* const* args, int argCount) {
    std::string out;
    int next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            if (next < argCount && args[next]) out += args[next];
            // A null argument prints nothing but still uses up its slot: "%s-%s-%s" with "a",
            // null, "c" gives "a--c".
            ++next;
            ++i;
        } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::string buildMessage(const char* name, const char* text1, const char* text2, const char* text3) {
    std::string text;
    if (LoadRcDataText(text, name)) {
        const char* args[] = {text1, text2, text3};
        return fillText(text, args, 3);
    }
    const char* args[] = {name};
    return fillText("Problem %s  occurred.", args, 1);
}

}  // namespace

void XErrHandler::CopyFrom(const XErrHandler& other) {
    m_errorName = other.m_errorName;
    m_message = other.m_message;
    m_errorRecorded = other.m_errorRecorded;
    m_nothingToShow = other.m_nothingToShow;
    m_criticalCount = other.m_criticalCount;
}

void XErrHandler::SetError(const char* name, const char* message) {
    m_errorName = name ? name : "";
    m_message = message ? message : "";
    m_errorRecorded = true;
    // "XERR_NONE" counts as recorded, yet ShowError stays silent for it.
    m_nothingToShow = m_errorName == "XERR_NONE";
    OnError();
}

void XErrHandler::ShowError() {
    if (m_nothingToShow) return;
    plat::msgbox::show(m_message, "", plat::msgbox::MB_OK | plat::msgbox::MB_ICONWARNING);
    m_nothingToShow = true;
}

void XErrHandler::Critical() {
    // The count goes up before anything is shown, so a nested call made meanwhile shows nothing.
    // The report goes to the process-wide handler, whichever object this is called on.
    if (m_criticalCount++ == 0) {
        const std::string message = buildMessage("XERR_CRITICAL", nullptr, nullptr, nullptr);
        XErrSetError("XERR_CRITICAL", message.c_str());
        XErrShowError();
    }
}

// Leaves the critical count alone, so Critical stays silent after a clear once it has fired.
void XErrHandler::ClearError() {
    m_nothingToShow = true;
    m_errorRecorded = false;
    m_errorName.clear();
    m_message.clear();
}

XErrHandler& XErrGetHandler() {
    // Lives until the process ends, so that reports from static destructors still land.
    static XErrHandler* handler = new XErrHandler;
    return *handler;
}

void XErrSetError(const char* name, const char* message) {
    XErrGetHandler().SetError(name, message);
}

void XErrShowError() {
    XErrGetHandler().ShowError();
}

void XErrClearError() {
    XErrGetHandler().ClearError();
}

// The pointer refers to the record's own string; copy the name before the next report or clear.
const char* XErrGetErrorName() {
    return XErrGetHandler().GetErrorName().c_str();
}

void XErrReport(const char* name, const char* text1, const char* text2, const char* text3) {
    if (!name) name = "";
    // Must come before XErrSetError: a failed lookup records "XERR_RESDATA" on the way, and the
    // name asked for then has to replace it.
    const std::string message = buildMessage(name, text1, text2, text3);
    XErrSetError(name, message.c_str());
}

bool LoadRcDataText(std::string& text, const char* name) {
    const std::string bare = name ? name : "";
    const auto& texts = errorTexts();
    auto it = texts.find(bare);
    if (it == texts.end()) it = texts.find("\"" + bare + "\"");
    if (it != texts.end()) {
        text = it->second;
        return true;
    }
    // Without this test a missing text for "XERR_RESDATA" would report itself without end. On
    // failure `text` is left unchanged.
    if (bare != "XERR_RESDATA") XErrReport("XERR_RESDATA");
    return false;
}

void* XAllocate(std::size_t size) {
    // malloc(0) may return null, so one byte is asked for instead and null can mean failure alone.
    void* memory = std::malloc(size ? size : 1);
    if (!memory) XErrReport("XERR_OUTOFMEMORY");
    return memory;
}

const std::string& GetWin32ErrorText(std::string& text, std::uint32_t code) {
    text = plat::sys::errorText(code);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty()) text = "<error lookup failed!>";
    return text;
}
