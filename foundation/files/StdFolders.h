#pragma once
#include <string>

// The user's standard folders, each with a trailing separator, read once per process;
// empty when the host cannot give the folder.
const std::string& GetMyDocumentsFolder();
// Created when missing.
const std::string& GetCommonDocumentsFolder();
// Created when missing.
const std::string& GetCommonAppDataFolder();
const std::string& GetLocalAppDataFolder();

// Reads the folders again on next use (the references handed out stay valid and then give the
// new names): for a process whose home changes, such as a test program between its tests.
void ResetStdFolders();
