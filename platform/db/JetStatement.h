#pragma once
#include <string>
#include <vector>

namespace plat::db {

// The one form of statement the Jet files are read with:
//   SELECT a.c [, b.d ...] FROM Table AS a [, Other AS b ...] [ORDER BY a.c [ASC|DESC] [, ...]] [;]
// Names may stand in square brackets; keywords and names are matched without letter case.
struct JetColumnRef {
    std::string alias;
    std::string column;
};

struct JetSortRef {
    JetColumnRef column;
    bool descending = false;
};

struct JetTableRef {
    std::string table;
    std::string alias;
};

struct JetStatement {
    std::vector<JetColumnRef> select;
    std::vector<JetTableRef> from;
    std::vector<JetSortRef> orderBy;
};

// False when the text is not of that form.
bool parseJetStatement(const std::string& sql, JetStatement& statement);

}  // namespace plat::db
