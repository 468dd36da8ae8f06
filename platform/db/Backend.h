#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Variant.h"

namespace plat::db {

// The rows of one statement, read whole.
struct ResultTable {
    std::vector<std::string> names;
    std::vector<std::vector<Variant>> rows;
};

// One open database file of a provider.
class Backend {
public:
    virtual ~Backend() = default;
    // Runs a statement; false with a description of the failure.
    virtual bool query(const std::string& sql, ResultTable& result, std::string& error) = 0;
};

// The Jet file at a host path (UTF-8), read-only; null with a description when it cannot be opened.
std::shared_ptr<Backend> openJetBackend(const std::string& path, std::string& error);
std::shared_ptr<Backend> openSqliteBackend(const std::string& path, std::string& error);

}  // namespace plat::db
