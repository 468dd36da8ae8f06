#pragma once
#include <iosfwd>
#include <string>

#include "tools/impora-host/HostOptions.h"

// The parts of impora-host, one per wizard family; each returns the program's exit code.
namespace imporahost {

int RunTranscriptWizard(const HostOptions& options, std::ostream& out, std::ostream& err);
int RunDesignationsWizard(const HostOptions& options, std::ostream& out, std::ostream& err);
int RunDocumentWizard(const HostOptions& options, std::ostream& out, std::ostream& err);

// Starts the viewer on the transcript (a host path) as a process of its own, not waited for;
// false, with the reason on `err`, when it cannot be started.
bool StartViewer(const std::string& transcript, std::ostream& err);

}  // namespace imporahost
