#pragma once
#include <string>

// Why content could not be opened: the codes that open errors carry, their names inside error
// texts and the message a failed open shows.
namespace OpenContentErr {

enum Code {
    eOpenFail = 1,  // any other failure; has no name
    eOpenFailNoFile = 2,
    eOpenFailAccess = 3,
    eOpenFailInUse = 4,
    eOpenFailResource = 5,
    eOpenFailContentDamaged = 6,
};

// "eOpenFailNoFile" ... "eOpenFailContentDamaged"; empty for 1 and for codes outside 1..6.
const char* Name(int code);
// The message of the code; "Could not open content file." for 1 and any unknown code.
std::string Message(int code);

// The code of a Windows error as the file-access check of content reports it (1 for any error
// the table does not list).
int FromWin32Error(unsigned long error);
// The code of a host (POSIX) error: a missing file or folder 2, a refused permission 3, a share
// mode another handle refused (EBUSY) 4, exhausted handles or memory 5, anything else 1.
int FromHostError(int error);

// Reads the code from an error text that begins with "<OpenContentErr>name</OpenContentErr>";
// the name is trimmed and compared without regard to case. 1 for any other text.
int FromErrorText(const std::string& text);

// The tagged form of a code followed by free text, as components write it.
std::string TagText(int code, const std::string& description);

}  // namespace OpenContentErr
