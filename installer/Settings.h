#pragma once
#include <string>

// Machine settings of the custom actions, values below HKEY_LOCAL_MACHINE\SOFTWARE\Tessaly\Ravloc:
// "UsersGroup" (the group that stands for all users, "users"), "SQLBrowserService" (the unit of
// the SQL Browser service, "SQLBrowser"), "Systemctl" and "Crontab" (the programs, found on PATH
// when named without a folder). Machine settings that could be opened only through a link (see
// MachineSettingsLinkText) are not read: each value is then its fallback. Root reads the settings
// of another user's home as that user (see RunAs).
std::string RavlocSetting(const std::string& name, const std::string& fallback);

// Why the machine settings' database cannot be opened without following a link out of the
// folders it belongs to: its folder leads out of the installation's home or root (or out of the
// user's own data folder it is made from), or the database or one of its journal files is a
// symbolic link or shares its data with another name (hard links). Opening the database writes
// its journal files beside whatever it reaches, so this is asked first. Empty when it can be opened.
std::string MachineSettingsLinkText();
// The folder that confines the machine settings' folder: the installation's home or XDG folder it
// lies in, else the user's own, else the settings' folder itself.
std::string MachineSettingsBase();
