#include "docview/tests/OfficeFiles.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/zip/ZlibEngine.h"
#include "tools/testsupport/TestEnvironment.h"

namespace stdfs = std::filesystem;

// An office package written with the zip engine from (entry name, content) pairs.
std::string makePackage(const stdfs::path& path,
                        const std::vector<std::pair<std::string, std::string>>& entries, bool storeFirst) {
    const stdfs::path parts = testsupport::makeTempDir("parts");
    std::vector<std::string> sources, names;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        sources.push_back((parts / std::to_string(i)).string());
        names.push_back(entries[i].first);
        testsupport::writeFile(sources.back(), entries[i].second);
    }
    std::vector<const char*> sourcePointers, namePointers;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        sourcePointers.push_back(sources[i].c_str());
        namePointers.push_back(names[i].c_str());
    }
    ZlibEngineEx zip;
    std::unique_ptr<bool[]> stored(new bool[entries.size()]());
    stored[0] = storeFirst;
    EXPECT_EQ(zip.ZIPcompressEx(int(entries.size()), sourcePointers.data(), namePointers.data(), path.c_str(),
                                6, stored.get()),
              0);
    return path.string();
}

namespace {

constexpr const char* kRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"%s\"/>"
    "</Relationships>";

std::string rels(const std::string& target) {
    std::string text = kRels;
    text.replace(text.find("%s"), 2, target);
    return text;
}

}  // namespace

// Three paragraphs, the second and third each after a page break.
std::string makeDocx(const stdfs::path& path, const std::string& documentXml) {
    std::string body =
        "<w:p><w:r><w:t>First page words</w:t></w:r></w:p>"
        "<w:p><w:r><w:br w:type=\"page\"/><w:t>Second page words</w:t></w:r></w:p>"
        "<w:p><w:r><w:br w:type=\"page\"/><w:t>Third page words</w:t></w:r></w:p>";
    const std::string document =
        documentXml.empty() ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
                              "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                              "<w:body>" +
                                  body + "</w:body></w:document>"
                            : documentXml;
    return makePackage(path,
                       {{"[Content_Types].xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                         "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
                         "Extension=\"rels\" "
                         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default "
                         "Extension=\"xml\" "
                         "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
                         "ContentType=\"application/"
                         "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
                        {"_rels/.rels", rels("word/document.xml")},
                        {"word/document.xml", document}});
}

std::string makeXlsx(const stdfs::path& path) {
    return makePackage(
        path,
        {{"[Content_Types].xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
          "Extension=\"rels\" "
          "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default "
          "Extension=\"xml\" "
          "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/"
          "><Override "
          "PartName=\"/xl/worksheets/sheet1.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></"
          "Types>"},
         {"_rels/.rels", rels("xl/workbook.xml")},
         {"xl/workbook.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
          "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet "
          "name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
          "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
         {"xl/worksheets/sheet1.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
          "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\"><c "
          "r=\"A1\" "
          "t=\"inlineStr\"><is><t>cell text</t></is></c></row></sheetData></worksheet>"}});
}
