/*
 * Writes hand-made starting inputs into the corpus folders desktop_apps, ini_profile and
 * log_level. A desktop input is an application list and a desktop entry in one file; the first
 * takes its list from mimeapps/seed-installed.list, which must be in the corpus by then. One
 * profile is built key by key in the scratch folder and copied over, while the other profiles and
 * the XML files are literals.
 */
#include "tools/fuzz/seedgen/SettingsSeeds.h"
#include "tools/fuzz/seedgen/SeedFiles.h"

#include <fstream>
#include <iterator>
#include <string>

#include "platform/reg/Profile.h"

namespace seedgen {

namespace {

namespace fs = std::filesystem;

// The list, a NUL byte, the desktop entry: the desktop_apps target's input.
std::string listAndEntry(const std::string& list, const std::string& entry) {
    // A plain "\0" literal would end at its first byte and append nothing, so the separator is
    // built with an explicit length of one.
    return list + std::string(1, '\0') + entry;
}

const char* const kViewerEntry =
    "[Desktop Entry]\nType=Application\nName=Transcript Viewer\nExec=/usr/bin/folvia %f\nTerminal=false\n"
    "MimeType=application/x-tessaly-transcript;text/plain;\n";

}  // namespace

void settingsSeeds(const fs::path& corpus, const fs::path& scratch) {
    const fs::path desktop = corpus / "desktop_apps";
    writeSeedFile(desktop, "seed-installed", listAndEntry(readSeedFile(corpus / "mimeapps" / "seed-installed.list"), kViewerEntry));
    writeSeedFile(desktop, "seed-default",
          listAndEntry("[Default Applications]\ntext/plain=editor.desktop;viewer.desktop;\n",
                       "[Desktop Entry]\nType=Application\nExec = editor %f\n"));
    writeSeedFile(desktop, "seed-cache",
          listAndEntry("[MIME Cache]\napplication/x-tessaly-transcript=Tessaly.Transcript.desktop;\n", kViewerEntry));
    writeSeedFile(desktop, "seed-terminal-browser",
          listAndEntry("[Added Associations]\r\nx-scheme-handler/https=lynx.desktop;\r\n",
                       "[Desktop Entry]\r\nExec=lynx %u\r\nTerminal=true\r\n"));
    // Bare carriage returns end the lines, and Exec occurs in two groups: web %u belongs to the
    // entry itself, web --new to the action.
    writeSeedFile(desktop, "seed-hidden-cr",
          listAndEntry("[Default Applications]\rx-scheme-handler/https=web.desktop\r",
                       "[Desktop Entry]\rExec=web %u\rHidden=true\r[Desktop Action New]\rExec=web --new\r"));
    writeSeedFile(desktop, "seed-removed-only",
          listAndEntry("[Removed Associations]\ntext/plain=editor.desktop;\n", "[Desktop Entry]\nExec=editor\n"));

    // Profiles written by the profile writer, then edited as a user would.
    const fs::path profile = scratch / "settings" / "seed.ini";
    fs::create_directories(profile.parent_path());
    plat::reg::writeProfileString(profile.string(), "Print", "Margin", "12");
    plat::reg::writeProfileString(profile.string(), "Print", "Title", "\"  quoted \"");
    plat::reg::writeProfileString(profile.string(), "Import Wizard", "LastFolder", "/home/court/Transcripts");
    plat::reg::writeProfileString(profile.string(), "Import Wizard", "LinesPerPage", "25");
    plat::reg::writeProfileString(profile.string(), "Recent", "File1", "Déposition «Müller».ptx");
    // Read only after the fifth write, so the seed holds all three sections.
    const std::string written = readSeedFile(profile);
    const fs::path ini = corpus / "ini_profile";
    writeSeedFile(ini, "seed-written.ini", written);
    // Print and print differ only in case, so Margin can come out as 12 or 99 depending on how
    // sections are matched.
    writeSeedFile(ini, "seed-comments-lf.ini", "; the user's notes\n[Print]\n  Margin = 12  \nCopies=-3\n\n[print]\nMargin=99\n");
    // Huge does not fit a signed 64-bit integer.
    writeSeedFile(ini, "seed-cr.ini", "[A]\rOne=1\r[B]\rTwo='two'\rHuge=99999999999999999999\r");
    // K=V=W leaves open where the key ends: split at the first equals sign, the value is V=W.
    writeSeedFile(ini, "seed-odd-lines.ini", "=no key\n[unclosed\nkey only\n[ Spaced ] trailing\nK=V=W\n[]\nEmpty=\n");

    const fs::path level = corpus / "log_level";
    writeSeedFile(level, "seed-level.xml", "<TZLog><LogLevel Level=\"WARN\"/></TZLog>");
    // 4294967295 is the largest unsigned 32-bit value and would turn into -1 as a signed one.
    writeSeedFile(level, "seed-limits.xml",
          "<?xml version=\"1.0\"?>\n<TZLog>\n  <LogLevel Level=\"debug\"/>\n  <FormatDate Format=\"TRUE\"/>\n"
          "  <LogLimits MaxFileSize=\"1048576\" MaxBackupIndex=\"4294967295\"/>\n</TZLog>\n");
    writeSeedFile(level, "seed-unknown.xml",
          "<TZLog><loglevel Level=\"info\"/><LogLevel Level=\"verbose\"/><LogLimits MaxFileSize=\"big\"/></TZLog>");
}

}  // namespace seedgen
