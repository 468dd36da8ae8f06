#include "tools/fuzz/seedgen/LoadFileSeeds.h"

#include <fstream>
#include <string>
#include <vector>

#include "wizardlib/loadfile/tests/LoadFileWriter.h"

namespace seedgen {

void loadFileSeeds(const std::filesystem::path& corpus) {
    const auto folder = corpus / "load_file";
    std::filesystem::create_directories(folder);
    auto write = [&folder](const char* name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    };
    using loadfile_test::writeLoadFile;
    write("seed-csv.csv", writeLoadFile({{"Bates Start", "Bates End", "Title", "Date"},
                                         {"ABC0001", "ABC0004", "Letter, \"draft\"", "03/04/2014 10:15"},
                                         {"ABC0005", "", "Memo\r\nsecond line", ""},
                                         {"", "", "", ""}},
                                        ",", "\"", "\r\n"));
    write("seed-concordance.dat", writeLoadFile({{"BEGDOC", "ENDDOC", "NOTES"},
                                                 {"DOC0001", "DOC0002",
                                                  "one\r\ntwo\xFE"
                                                  "three"},
                                                 {"DOC0003", "DOC0003",
                                                  "a\x14"
                                                  "b"}},
                                                "\x14", "\xFE", "\r\n"));
    write("seed-ipro.lfp", writeLoadFile({{"IM", "DOC0001", "D", "0", "@VOL001;IMAGES\\001;DOC0001.TIF;2"},
                                          {"IM", "DOC0002", "", "0", "@VOL001;IMAGES\\001;DOC0002.TIF;2"},
                                          {"IM", "DOC0003", "D", "0", "@VOL001;IMAGES\\002;DOC0003.TIF;2"}},
                                         ",", "", "\r\n"));
    write("seed-opticon.opt",
          writeLoadFile({{"DOC0001", "VOL001", "IMAGES\\001\\DOC0001.TIF", "Y", "", "", "2"},
                         {"DOC0002", "VOL001", "IMAGES\\001\\DOC0002.TIF", "", "", "", ""}},
                        ",", "", "\r\n"));
    write("seed-lextranet.txt",
          writeLoadFile({{"Author", "To"}, {"Smith, J.", "Doe^s office"}}, "|", "^", "\r\n"));
}

}  // namespace seedgen
