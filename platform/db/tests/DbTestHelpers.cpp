/*
 * Gives the database tests their connection strings, a query that returns plain text cells, and a
 * way to run a command-line program and read its output. Both connection strings quote the path in
 * the same way, so only the provider differs. A failed query hands its message to the caller and
 * leaves the connection's error list empty for the next one.
 */
#include "platform/db/tests/DbTestHelpers.h"

#include "platform/proc/Process.h"
#include "tools/testsupport/TestEnvironment.h"

namespace dbtest {

namespace {
// Doubling a quote inside the value keeps it from ending the value early: a"b becomes "a""b".
std::string quoted(const std::string& value) {
    std::string out = "\"";
    for (char c : value) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}
}  // namespace

std::string jetConnection(const std::string& path) {
    return "Provider=\"Microsoft.Jet.OLEDB.4.0\";Data Source=" + quoted(path);
}

std::string sqliteConnection(const std::string& path) {
    return "Provider=\"SQLite\";Data Source=" + quoted(path);
}

std::vector<std::vector<std::string>> queryText(plat::db::Connection& connection, const std::string& sql,
                                                std::string* error) {
    std::vector<std::vector<std::string>> rows;
    plat::db::Recordset set;
    if (!set.open(connection, sql, 3, 1, 1)) {
        if (error) *error = connection.errors().lastDescription();
        connection.errors().clear();
        return rows;
    }
    while (!set.eof()) {
        std::vector<std::string> row;
        for (long i = 0; i < set.fieldCount(); ++i) {
            plat::db::Variant v;
            set.field(i, v);
            // Null and empty text both give "" from toText, so Null needs a marker of its own to
            // be told apart.
            row.push_back(v.type == plat::db::Variant::Type::Null ? "<null>" : v.toText());
        }
        rows.push_back(row);
        set.moveNext();
    }
    return rows;
}

// The counter gives each call in this process its own output file, tool1.txt, then tool2.txt. The
// exit code is not passed on, so a program that fails shows only in what it wrote.
std::string runTool(const std::string& program, const std::vector<std::string>& arguments) {
    static int counter = 0;
    const auto out = testsupport::testRoot() / ("tool" + std::to_string(++counter) + ".txt");
    plat::proc::RunOptions options;
    options.seconds = 60;
    options.logFile = out.string();
    std::uint32_t code = 0;
    plat::proc::runLimited("/usr/bin/" + program, arguments, options, code);
    return testsupport::readFile(out);
}

}  // namespace dbtest
