#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/Connection.h"

namespace dbtest {

// "Provider=...;Data Source=..." for a file, the value quoted with its '"' doubled.
std::string jetConnection(const std::string& path);
std::string sqliteConnection(const std::string& path);

// The rows of a statement as text cells ("<null>" for NULL); empty with `error` set on failure.
std::vector<std::vector<std::string>> queryText(plat::db::Connection& connection, const std::string& sql,
                                                std::string* error = nullptr);

// Runs a program of mdbtools with the arguments; its standard output.
std::string runTool(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace dbtest
