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
