#pragma once
#include <string>

// Machine settings of the custom actions, values below HKEY_LOCAL_MACHINE\SOFTWARE\Tessaly\Ravloc:
// "UsersGroup" (the group that stands for all users, "users"), "SQLBrowserService" (the unit of
// the SQL Browser service, "SQLBrowser"), "Systemctl" and "Crontab" (the programs, found on PATH
// when named without a folder).
std::string RavlocSetting(const std::string& name, const std::string& fallback);
