#pragma once
#include <iosfwd>
#include <string>

#include "tools/impora-host/HostOptions.h"

// The wizard runners of impora-host, one per wizard family, and what they share; each runner
// returns the program's exit code.
namespace imporahost {

int RunTranscriptWizard(const HostOptions& options, std::ostream& out, std::ostream& err);
int RunDesignationsWizard(const HostOptions& options, std::ostream& out, std::ostream& err);
int RunDocumentWizard(const HostOptions& options, std::ostream& out, std::ostream& err);

// Starts the viewer on the transcript (a host path) as a process of its own, not waited for;
// false, with the reason on `err`, when it cannot be started.
bool StartViewer(const std::string& transcript, std::ostream& err);

// A system (Windows-1252) text of a record as host (UTF-8) text.
std::string HostText(const std::string& systemText);

// A system text as one field of a printed line: host text, its tabs and line breaks blanks.
std::string Field(const std::string& systemText);
// The same for a text that is host text already.
std::string HostField(std::string hostText);

}  // namespace imporahost
