// The transcript-container reader of the main import wizard, and the unsigned-transcript
// warning it and the package readers share.
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/files/XErrHandler.h"
#include "foundation/files/XFileSys.h"
#include "importlib/readers/WizardUtility.h"
#include "importlib/wizard/ImportDialogs.h"
#include "importlib/wizard/TZTxImportWiz.h"
#include "platform/text/CharClass.h"
#include "platform/ui/Resources.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "shell/kit/TranscriptDialogs.h"
#include "shell/kit/controls/SignatureWarningDlg.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptFileChecks.h"
#include "transcript/container/TranscriptPage.h"
#include "transcript/container/TranscriptPassword.h"

namespace impora {

namespace {

// Size of the buffer shared with the password prompt, closing null included, so a file name going
// in or a password coming back has at most 511 characters.
constexpr std::size_t kPasswordBuffer = 512;

// Overwrites a text that held a password before it goes.
void wipe(std::string& text) {
    // The zeros go in before the clear, because clear() only sets the length to 0 and would leave
    // the old characters in the string's storage.
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

}  // namespace

std::string CTZTxImportWiz::BuiltInPassword() {
    std::string password;
    ReadString(kBuiltInPasswordKey, password, BuiltInTranscriptPassword(), 64);
    return password;
}

// Both the silent first attempt and each later one with a password go through here, from
// m_strInputFile to m_strRawTranscript. The caller reads passwordNeeded to tell a missing password
// from other failures, and used to learn which password opened the file; the auxiliary offset is
// dropped.
bool CTZTxImportWiz::WritePlainCopy(const char* password, bool& passwordNeeded, std::string& used) {
    std::uint32_t auxOffset = 0;
    return CTXSessionMgr::WritePlainCopy(m_strRawTranscript.c_str(), m_strInputFile.c_str(), passwordNeeded,
                                         auxOffset, password, used, false);
}

// Only the first "%1" of the text is replaced by the folder; a text without it is shown as it
// stands, and a missing resource gives an empty message.
void CTZTxImportWiz::ShowTempFileError() {
    std::string text = plat::ui::res::loadString(108).value_or("");
    const std::size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, TempFolderForMessage());
    plat::ui::messageBox(text, "", plat::msgbox::MB_OK);
}

bool CTZTxImportWiz::ReadContainerAuxData(const std::string& path, const std::string& password,
                                          CTXAuxData& aux) {
    // Emptied before either reader runs, so that nothing from an earlier transcript stays in a
    // record that is used again.
    aux.Reset();
    if (m_pCallbacks != nullptr)
        return m_pCallbacks->AuxDataReader(this, path.c_str(), password.c_str(), aux) != 0;
    return ReadAuxData(path.c_str(), password.c_str(), aux) != 0;
}

// Returns 1 when the record is ready and 0 when the import must stop. The plain copy comes first
// because it settles the password, which the session and the auxiliary data then need.
int CTZTxImportWiz::ReadBinaryTranscript(CTxImportData& record, bool& notify) {
    CTXAuxData& aux = record.GetAuxData();
    aux.m_structItems.Clear();
    if (!MakeTempFileName("~txi", m_strRawTranscript)) {
        m_strRawTranscript.clear();
        ShowTempFileError();
        return 0;
    }
    const std::string extension = std::filesystem::path(m_strInputFile).extension().string();
    // Only an .exe, in upper or lower case, is checked here; a file with another extension goes
    // straight to the copy.
    if (plat::text::equalNoCase(extension, ".exe") &&
        !CTXSessionMgr::IsExecutableContainer(m_strInputFile.c_str())) {
        XErrSetError("WZM_INVALIDENVELOPE",
                     ("The file " + m_strInputFile + " is not a valid Scrivex file.").c_str());
        return 0;
    }

    // The copy tries the built-in password by itself when it is given none; the loop below
    // tries the one of the setting once, then asks the user until the copy succeeds or the
    // user cancels. A password that fitted but still gives no copy is never tried again.
    std::string password;
    std::string used;
    bool passwordNeeded = false;
    bool copied = WritePlainCopy(nullptr, passwordNeeded, used);
    // A copy made without a password being passed, yet reporting one, was opened by the built-in
    // password. It is kept because OpenSession below needs it again.
    const bool protectedByBuiltIn = copied && !used.empty();
    if (protectedByBuiltIn) password = used;
    wipe(used);
    bool builtInTried = false;
    while (!copied) {
        // Only the first round can end here, on a failure that no password would mend. Later
        // rounds have the flag forced to true at the foot of the loop.
        if (!passwordNeeded) return 0;
        std::string builtIn = builtInTried ? std::string() : BuiltInPassword();
        // The flag is tested first, so from the second round on the check is skipped and the user
        // is asked. If the setting's password fits but the copy fails, round two therefore goes to
        // the prompt.
        const bool builtInFits =
            !builtInTried && CheckTranscriptPassword(m_strInputFile.c_str(), builtIn.c_str());
        builtInTried = true;
        if (builtInFits) {
            password = builtIn;
        } else {
            // The buffer works both ways: it carries the file name into the prompt and the typed
            // password out. It starts zeroed and takes at most 511 bytes, so a path of 600 is cut
            // but still ends in a null.
            std::array<char, kPasswordBuffer> buffer{};
            const std::size_t length = std::min(m_strInputFile.size(), buffer.size() - 1);
            std::memcpy(buffer.data(), m_strInputFile.data(), length);
            if (!PromptForTranscriptPassword(this, buffer.data(), buffer.size())) {
                wipe(builtIn);
                return 0;
            }
            password.assign(buffer.data());
            std::fill(buffer.begin(), buffer.end(), '\0');
        }
        wipe(builtIn);
        record.m_sPassword = password;
        copied = WritePlainCopy(password.c_str(), passwordNeeded, used);
        wipe(used);
        // A password the file accepted that still gives no copy is not tried again: the user
        // is asked, until a copy succeeds or the user cancels.
        if (!copied) passwordNeeded = true;
    }

    if (password.empty()) {
        CGeneralTxSecurityWarning warning(this);
        warning.SaveDontShow();
    }
    record.m_sSavedFile = m_strRawTranscript;
    if (!password.empty()) {
        WarnPasswordsNotPermitted();
        m_Passwords.push_back(password);
    } else {
        // An unprotected transcript adds an empty entry, so the list grows by one here in either
        // case.
        m_Passwords.emplace_back();
    }

    std::shared_ptr<CTXSessionMgr> sessions = CWizardUtility::GetWizardUtility();
    // The session is opened on the input file, not on the plain copy, and so needs the password.
    CTXFile* file = sessions->OpenSession(m_strInputFile.c_str(), password.c_str());
    if (file == nullptr) {
        XErrShowError();
        return 0;
    }
    // The lambda turns its early return into a result, so that the wiping and CloseSession below
    // still run. A new exit taken while the session is open belongs inside it.
    const int result = [&] {
        if (notify) ReadBool("NotifyNotSigned", notify, notify);
        ReadContainerAuxData(m_strInputFile, password, aux);
        // Taken before the fallback below: for an untitled "depo1.exe" the record's title stays
        // empty, while the auxiliary title becomes "depo1".
        record.m_sTitle = aux.m_strTxTitle;
        if (notify && (aux.m_wFlagWord & CTXAuxData::kFlagElectronicSignatures) == 0)
            ComplainAboutNoSig(notify);
        if (m_bStructure == 0) aux.m_structItems.Clear();
        if (aux.m_strTxTitle.empty())
            aux.m_strTxTitle = std::filesystem::path(m_strInputFile).stem().string();
        aux.m_dwEarlierBodyCrc = file->GetBodyCrc();
        aux.m_dwAuxValue = 0;
        m_nPageCount = file->GetPageCount();
        m_nLinesPerPage = ContainerLinesPerPage(*file);
        const std::uint32_t first = sessions->GetPageNumber(m_strRawTranscript.c_str(), 0, nullptr);
        // The number is unsigned, so only 0 is raised to 1; a transcript starting at page 12 keeps
        // 12.
        m_nFirstPage = first < 1 ? 1 : static_cast<int>(first);
        // In mode 2 a declined update stops the import before SetSaveFile is reached.
        if (m_nMode == 2 && !ConfirmUpdate(m_strRawTranscript, aux)) return 0;
        SetSaveFile(m_strRawTranscript, record);
        return 1;
    }();
    wipe(password);
    sessions->CloseSession(file);
    return result;
}

void CTZTxImportWiz::ComplainAboutNoSig(bool& notify) {
    if (!notify) return;
    const std::string& product = m_strProductName;
    // Each text is a paragraph of its own: no sentence runs from one into the next.
    const std::string texts[4] = {"This transcript has not been signed electronically. " + product +
                                      " cannot verify the authenticity of unsigned transcripts. " + product +
                                      "'s navigation pane will indicate the transcript is unsigned. ",
                                  "Ask your court reporter to authenticate transcripts with \nMardane "
                                  "Scrivex Signatures,  thereby enabling " +
                                      product +
                                      " to verify that the transcript has not been altered in any way since "
                                      "its signing.",
                                  "This eliminates the need to compare designations to hardcopy transcript "
                                  "archives.",
                                  "To learn more about Mardane Scrivex Signatures please "};
    ShowUnsignedTranscriptNotice(nullptr, texts);
    // Cleared through the reference, so a caller that passes the same flag for its next transcript
    // does not show the notice again.
    notify = false;
}

}  // namespace impora
