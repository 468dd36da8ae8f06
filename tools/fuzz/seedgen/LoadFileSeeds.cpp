/*
 * Turns rows and descriptions held in memory into text with the tests' writers and stores each
 * result as a file below the corpus folder. Delimited load files come first, with a different
 * separator, qualifier or row layout from one to the next; XML descriptions follow in a folder of
 * their own. Each folder is made before its first file, because an output stream does not create
 * directories. A file that already has the name is replaced.
 */
#include "tools/fuzz/seedgen/LoadFileSeeds.h"

#include <fstream>
#include <string>
#include <vector>

#include "wizardlib/loadfile/tests/LoadFileDescriptionWriter.h"
#include "wizardlib/loadfile/tests/LoadFileWriter.h"

namespace seedgen {

void loadFileSeeds(const std::filesystem::path& corpus) {
    const auto folder = corpus / "load_file";
    std::filesystem::create_directories(folder);
    // Binary mode keeps \r\n and bytes such as \xFE exactly as the writer returned them; in text
    // mode Windows would turn each \n into \r\n.
    auto write = [&folder](const char* name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    };
    using loadfile_test::writeLoadFile;
    write("seed-csv.csv", writeLoadFile({{"Bates Start", "Bates End", "Title", "Date"},
                                         {"ABC0001", "ABC0004", "Letter, \"draft\"", "03/04/2014 10:15"},
                                         {"ABC0005", "", "Memo\r\nsecond line", ""},
                                         {"", "", "", ""}},
                                        ",", "\"", "\r\n"));
    // The notes hold the qualifier \xFE and the separator \x14 themselves. The second note is
    // split into two literals because a hex escape takes in every hex digit after it: \x14b would
    // be one value, 0x14B, too large for a char.
    write("seed-concordance.dat", writeLoadFile({{"BEGDOC", "ENDDOC", "NOTES"},
                                                 {"DOC0001", "DOC0002",
                                                  "one\r\ntwo\xFE"
                                                  "three"},
                                                 {"DOC0003", "DOC0003",
                                                  "a\x14"
                                                  "b"}},
                                                "\x14", "\xFE", "\r\n"));
    // No cell contains a comma, so each row splits into the same five fields; semicolons divide
    // the parts of the last one.
    write("seed-ipro.lfp", writeLoadFile({{"IM", "DOC0001", "D", "0", "@VOL001;IMAGES\\001;DOC0001.TIF;2"},
                                          {"IM", "DOC0002", "", "0", "@VOL001;IMAGES\\001;DOC0002.TIF;2"},
                                          {"IM", "DOC0003", "D", "0", "@VOL001;IMAGES\\002;DOC0003.TIF;2"}},
                                         ",", "", "\r\n"));
    write("seed-opticon.opt",
          writeLoadFile({{"DOC0001", "VOL001", "IMAGES\\001\\DOC0001.TIF", "Y", "", "", "2"},
                         {"DOC0002", "VOL001", "IMAGES\\001\\DOC0002.TIF", "", "", "", ""}},
                        ",", "", "\r\n"));
    // The comma is plain text here, while the ^ inside Doe^s is the qualifier itself.
    write("seed-lextranet.txt",
          writeLoadFile({{"Author", "To"}, {"Smith, J.", "Doe^s office"}}, "|", "^", "\r\n"));
    // Rows whose every cell names the file the target puts beside the input, so that some
    // column mapped to a file name finds it, with dates, notes and key-fact values among them.
    std::vector<std::string> cells(40, "doc.tif");
    // Indexes count from 0, so the fourth, tenth and eighteenth cells lose the file name and the
    // other 37 keep it.
    cells[3] = "03/04/2014 10:15";
    cells[9] = "\"n1\"|\"a1\"|\"n2\"";
    cells[17] = "A1 - A9";
    write("seed-files.csv",
          writeLoadFile({cells, cells, std::vector<std::string>(40, "@VOL;;doc.tif;1")}, ",", "\"", "\r\n"));

    // Descriptions for the automatic load file, written by the tests' description writer.
    const auto descriptions = corpus / "load_file_description";
    std::filesystem::create_directories(descriptions);
    using loadfile_test::Description;
    Description columns;
    columns.config = {{"FieldDelimiter", ","},
                      {"TextQualifier", "{none}"},
                      {"RowDelimiter", "{newline}"},
                      {"FirstRowContainsFieldNames", "true"},
                      {"SubFieldDelimiter", ";"}};
    columns.columns = {
        {{"Type", "Author"}, {"DataType", "nvarchar"}, {"FieldIndicatesNewDocWhen", "NotEmpty"}},
        {{"Type", "Date Sent"}, {"DataType", "SmallDateTime"}},
        {{"Type", "Matter"}, {"DoNotImport", "true"}, {"FieldIndicatesNewDocWhen", "FieldChanges"}}};
    columns.libraryGuids = {"{5A1B-LIB}"};
    Description review;
    loadfile_test::DescribedDocument document;
    document.guid = "{DOC-1}";
    // One annotation carries Location twice, with different units.
    document.annotations = {
        {{"Text", "note"}, {"Location", "0,1.5,2,3,4,Points"}, {"Location", "3,10,20,30,40,Inches"}}};
    document.redactions = {{{"Code", "A1 "}, {"Location", "1,1,1,1,1,pixels"}}, {{"Code", ""}}};
    review.documents = {document, {"{DOC-2}", {}, {}}};
    review.libraryGuids = {"", "{LIB-2}"};
    // All four texts are made before the first is written. The last description fills only the
    // first of its four members.
    const std::pair<const char*, std::string> files[] = {
        {"seed-columns.xml", loadfile_test::writeDescription(columns)},
        {"seed-review.xml", loadfile_test::writeDescription(review)},
        {"seed-empty.xml", loadfile_test::writeDescription({})},
        {"seed-identical.xml", loadfile_test::writeDescription({{{"FieldDelimiter", "|"}}, {}, {}, {}})},
    };
    for (const auto& [name, xml] : files) std::ofstream(descriptions / name, std::ios::binary) << xml;
}

}  // namespace seedgen
