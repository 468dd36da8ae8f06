/*
 * Opens the tables of one build folder for tests to inspect, the fixed ones at construction and
 * the numbered ones on first request.
 */
#include "search/tests/support/IndexTables.h"

#include "search/indexfiles/IndexFolder.h"

namespace searchtest {

// File names are appended directly, so the folder must end with a separator. The results of
// OpenRead are not looked at.
IndexTables::IndexTables(const std::string& buildFolder) : m_folder(buildFolder) {
    using namespace WordIndexFolder;
    text.OpenRead(m_folder + kTextName, false);
    lookText.OpenRead(m_folder + kLookTextName, false);
    lookWord.OpenRead(m_folder + kLookWordName, false);
    lookDoc.OpenRead(m_folder + kLookDocName, false);
    para.OpenRead(m_folder + kParaName, false);
    lookPara.OpenRead(m_folder + kLookParaName, false);
    page.OpenRead(m_folder + kPageName, false);
    lookPage.OpenRead(m_folder + kLookPageName, false);
    vtPage.OpenRead(m_folder + kVTPageName, false);
    vtLookPage.OpenRead(m_folder + kVTLookPageName, false);
}

TLookupTable<SWordIndexRow>& IndexTables::Wix(std::uint32_t fileNumber) {
    // Indexing the map creates a null slot for a new number; later calls return the same table,
    // which lives as long as this object.
    std::unique_ptr<TLookupTable<SWordIndexRow>>& table = m_wix[fileNumber];
    if (!table) {
        table = std::make_unique<TLookupTable<SWordIndexRow>>();
        table->OpenRead(m_folder + WordIndexFolder::WixFileName(fileNumber), false);
    }
    return *table;
}

}  // namespace searchtest
