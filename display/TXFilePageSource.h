#pragma once
#include <vector>

#include "display/TxLayout.h"

class CTXFile;

// The pages of an open transcript as the layout sees them. Each page is taken from the
// document's page cache and handed back at once; the row counts, needed for every page by the
// scroll range, come from the document's one walk over its pages.
class CTXFilePageSource : public ITxPageSource {
public:
    void SetDocument(CTXFile* document);
    CTXFile* GetDocument() const { return m_pDocument; }

    int PageCount() override;
    bool PageRows(int pageIndex, int& rows, int& labelledLines) override;
    bool PageLines(int pageIndex, std::vector<TxLineInfo>& lines) override;
    int RowsAbove(int pageIndex, int lineNumber, int position) override;

private:
    CTXFile* m_pDocument = nullptr;
};
