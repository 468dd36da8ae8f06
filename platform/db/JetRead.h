#pragma once
#include <string>
#include <vector>

namespace plat::db {

// Reads every user table of a Jet file held in memory, as a connection reads a file: the names
// of the tables read and their total row count, or false with a description of the damage.
bool readJetBytes(const std::string& bytes, std::vector<std::string>& tableNames, size_t& rowCount,
                  std::string& error);

}  // namespace plat::db
