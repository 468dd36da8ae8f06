#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "search/indexfiles/IndexRows.h"
#include "search/mapfile/LookupTable.h"

namespace searchtest {

// The tables of one build folder, each mapped read-only in place (a missing or empty file reads
// as an empty table), and the ".wix" files opened as they are asked for.
class IndexTables {
public:
    explicit IndexTables(const std::string& buildFolder);

    TLookupTable<SWordIndexRow>& Wix(std::uint32_t fileNumber);

    TLookupTable<char> text;
    TLookupTable<SLookTextRow> lookText;
    TLookupTable<SLookWordRow> lookWord;
    TLookupTable<SLookDocIdRow> lookDoc;
    TLookupTable<SSpeechIndexRow> para;
    TLookupTable<SLookSpeechRow> lookPara;
    TLookupTable<SPageIndexRow> page;
    TLookupTable<SLookPageRow> lookPage;
    TLookupTable<SVTPageIndexRow> vtPage;
    TLookupTable<SLookPageRow> vtLookPage;

private:
    std::string m_folder;
    std::map<std::uint32_t, std::unique_ptr<TLookupTable<SWordIndexRow>>> m_wix;
};

}  // namespace searchtest
