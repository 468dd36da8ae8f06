/*
 * Turns a transcript file into one that can be read without a password, or confirms that it
 * already is one. A protected file goes through three stages: a scratch copy proves the password,
 * a working copy of the original is opened with it to read the aux data, and that working copy is
 * then rewritten without a cipher to decryptPath. An unprotected file is opened in place and only
 * its aux data is read. Sessions, temporary files and the password buffer belong to objects on the
 * stack, so leaving by return or by exception releases them in reverse order of their creation.
 */
#include "controllers/core/UnlockTranscript.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "controllers/core/AppManager.h"
#include "devkit/VXException.h"
#include "foundation/files/ScopeGuard.h"
#include "foundation/files/TempFile.h"
#include "foundation/files/XFileSys.h"
#include "platform/text/CharClass.h"
#include "platform/ui/frame/Desktop.h"
#include "printstyles/ThemeManager.h"
#include "shell/kit/TranscriptDialogs.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptFileChecks.h"
#include "transcript/container/TranscriptPassword.h"

namespace {

constexpr const char* kSource = "UnlockTranscript";
constexpr std::size_t kPasswordBufferSize = 512;

[[noreturn]] void fail(const std::string& error, const char* details, unsigned long line) {
    ThrowVXExceptionFn(0, error.c_str(), details, kSource, line, true);
}

// A temporary file that could not be made: without a private temporary folder the message says
// which folder could not be made and why, as nothing is written anywhere else.
[[noreturn]] void failTempFile(const std::string& name) {
    if (!GetTempFolderPath().empty()) fail(name, "Failed to open transcript", 159);
    const std::string details =
        "Failed to open transcript: there is no private temporary folder for its readable copy: " +
        TempFolderProblem();
    fail(name, details.c_str(), 159);
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The same file when both exist; otherwise the same text without regard to letter case.
bool samePath(const std::string& a, const std::string& b) {
    // Comparing the files themselves catches two spellings of one path, such as a relative and an
    // absolute one. A path that does not exist, or an error while comparing, leads to the text
    // comparison below.
    std::error_code error;
    if (std::filesystem::exists(a, error) && std::filesystem::exists(b, error)) {
        const bool same = std::filesystem::equivalent(a, b, error);
        if (!error) return same;
    }
    return plat::text::equalNoCase(a, b);
}

// The password buffer, overwritten whatever way the gate is left.
struct PasswordBuffer {
    char text[kPasswordBufferSize] = {};
    ~PasswordBuffer() { wipe(); }
    void wipe() { std::fill(std::begin(text), std::end(text), '\0'); }
    // Wiping first keeps the tail of a longer earlier value from surviving. At most 511 bytes are
    // copied, so the last byte stays zero and the text is terminated; a longer value is cut.
    void set(const std::string& value) {
        wipe();
        value.copy(text, std::min(value.size(), kPasswordBufferSize - 1));
    }
};

void wipe(std::string& text) {
    // The characters are overwritten before clear, which by itself only sets the length to zero
    // and may leave them in memory.
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

// True for an empty text as well as for one made only of spaces, tabs and line ends.
bool isBlank(const char* text) {
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n') return false;
    return true;
}

}  // namespace

bool IsTranscriptUnlocked(const std::string& transcriptPath, std::string& decryptPath,
                          plat::ui::Window* parent, bool showSecurityWarning, bool* wasEncrypted) {
    if (parent == nullptr) parent = plat::ui::mainWindow();
    const std::string name = fileNameOf(transcriptPath);
    const bool isExe = plat::text::endsWithNoCase(name, ".exe");

    if (!CTXSessionMgr::IsFileIntact(transcriptPath.c_str())) fail(name, " is not a valid Scrivex.", 73);
    const bool encrypted = CTXSessionMgr::IsFileEncrypted(transcriptPath.c_str());

    CTXSessionMgr* sessions = RqxGetTranscriptManager();
    if (sessions == nullptr) fail(name, "Failed to open transcript", 159);

    // The order of these declarations matters. Locals are destroyed last to first, so the guard
    // closes the session before the working file goes, and the password is wiped after both.
    PasswordBuffer password;
    std::unique_ptr<CTempFile> working;
    CTXFile* session = nullptr;
    // Captures session by reference and so acts on its value at exit. That lets the guard stand
    // before either OpenSession call and do nothing when none was made.
    ScopeGuard closeSession([&] {
        if (session) sessions->CloseSession(session);
    });

    if (!encrypted) {
        session = sessions->OpenSession(transcriptPath.c_str(), nullptr);
        decryptPath = transcriptPath;
    } else {
        if (wasEncrypted) *wasEncrypted = true;
        // Tested before any file is written, as the rewrite at the end would otherwise target the
        // original transcript.
        if (samePath(decryptPath, transcriptPath))
            fail("IsTranscriptUnlocked()", "DecryptPath must differ from TranscriptPath", 85);

        {
            // Serves only to find a password that works. Its content is not used afterwards, and
            // it goes at the end of this block.
            CTempFile scratch(true);
            if (scratch.IsFailed()) failTempFile(name);
            bool passwordNeeded = false;
            std::uint32_t auxOffset = 0;
            std::string used;
            // Without a password the copy tries the built-in one itself and reports it.
            bool copied = CTXSessionMgr::WritePlainCopy(scratch.GetPath().c_str(), transcriptPath.c_str(),
                                                        passwordNeeded, auxOffset, nullptr, used, false);
            if (copied) password.set(used);
            wipe(used);
            bool builtInTried = false;
            bool accepted = false;
            // A password is tried only once its test accepted it: a copy that still fails then
            // (or fails for any reason but a missing password) has nothing left to try.
            while (!copied) {
                // The body runs to its end at most once. If the first copy reports a missing
                // password, one is found and accepted is set; if the second copy fails as well,
                // this line throws instead of asking again.
                if (!passwordNeeded || accepted) fail(name, "Failed to open transcript", 159);
                if (!builtInTried &&
                    CheckTranscriptPassword(transcriptPath.c_str(), BuiltInTranscriptPassword())) {
                    password.set(BuiltInTranscriptPassword());
                } else {
                    // The prompt receives the transcript's path in the same buffer from which the
                    // password is taken after it returns true. A cancelled prompt leaves with
                    // false before the working copy is made.
                    password.set(transcriptPath);
                    if (!PromptForTranscriptPassword(parent, password.text, sizeof password.text))
                        return false;
                }
                builtInTried = true;
                accepted = true;
                copied = CTXSessionMgr::WritePlainCopy(scratch.GetPath().c_str(), transcriptPath.c_str(),
                                                       passwordNeeded, auxOffset, password.text, used, false);
                // WritePlainCopy also hands back the password it used, so this second copy of the
                // text is wiped too.
                wipe(used);
            }
        }

        working = std::make_unique<CTempFile>(true);
        if (working->IsFailed()) failTempFile(name);
        if (isExe) {
            // Only the extension changes: the folder keeps its letter case.
            std::string exeName = working->GetPath();
            const std::size_t dot = exeName.rfind('.');
            const std::size_t slash = exeName.find_last_of("\\/");
            // The dot has to lie after the last separator. Otherwise a folder such as "a.b" in
            // "a.b/tmp" would be cut and give "a.exe"; with the test the result is "a.b/tmp.exe".
            if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) exeName.erase(dot);
            exeName += ".exe";
            if (!working->Rename(exeName.c_str())) fail(name, "Failed to open transcript", 159);
        }
        // The original is only read: the session and the later rewrite both work on this copy.
        CopyFileReplacing(transcriptPath.c_str(), working->GetPath().c_str());
        session = sessions->OpenSession(working->GetPath().c_str(), password.text);
    }

    // The buffer is still all zeros for an unprotected file, which makes it count as blank here.
    if (showSecurityWarning && isBlank(password.text)) {
        CGeneralTxSecurityWarning warning(parent);
        warning.SaveDontShow();
    }

    auto aux = std::make_unique<CTXAuxData>();
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    std::uint16_t mark = 0;
    // The tests run left to right, so the session and the theme manager are known to exist before
    // ReadAuxData uses them. Any result but 1 is a failure.
    if (session == nullptr || themes == nullptr || session->ReadAuxData(*themes, *aux, mark) != 1)
        fail(name, "Failed to open transcript", 159);
    // Closed before the rewrite below, which opens the working file by its path.
    sessions->CloseSession(session);

    if (encrypted) {
        // The readable copy is written without a cipher: the record's cipher header stays clear.
        aux->m_header.m_bEncrypted = 0;
        // This record is written into the readable copy, so the password must be out of it before
        // RewriteAuxData runs.
        wipe(aux->m_header.m_strPassword);
        CRawTXFile writer(*themes);
        // Reads the protected working copy with the password and writes decryptPath with the
        // changed aux data.
        if (!writer.RewriteAuxData(working->GetPath().c_str(), password.text, decryptPath.c_str(), *aux, {}))
            fail(transcriptPath, "Failed to rewrite unencrypted transcript", 199);
    }
    return true;
}
