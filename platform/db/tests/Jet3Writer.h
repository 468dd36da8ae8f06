#pragma once
#include <string>
#include <vector>

namespace dbtest {

// A small Jet 3 file for the tests (the database layer's writer makes Jet 4 only): 2048-byte
// pages, text in code page 1252, no indexes, each table's rows on data pages of its own, rows of
// at most 255 bytes (no jump tables). Enough for the readers of databases that older programs
// wrote in this format.
enum class Jet3Type { Long, Single, Boolean, Text, Ole };

struct Jet3Column {
    std::string name;
    Jet3Type type = Jet3Type::Text;
    int size = 255;  // characters, for text
};

struct Jet3Value {
    bool null = true;
    long number = 0;
    float single = 0;
    bool flag = false;
    std::string text;  // Windows-1252, or the bytes of an OLE value

    static Jet3Value Null() { return {}; }
    static Jet3Value Long(long v) { return {false, v, 0, false, {}}; }
    static Jet3Value Single(float v) { return {false, 0, v, false, {}}; }
    static Jet3Value Bool(bool v) { return {false, 0, 0, v, {}}; }
    static Jet3Value Text(std::string v) { return {false, 0, 0, false, std::move(v)}; }
};

struct Jet3Table {
    std::string name;
    std::vector<Jet3Column> columns;
    std::vector<std::vector<Jet3Value>> rows;  // one value per column
};

// Writes the tables and their catalogue; false with a description when a row does not fit.
bool writeJet3Database(const std::string& path, const std::vector<Jet3Table>& tables, std::string& error);

}  // namespace dbtest
