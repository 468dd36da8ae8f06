#pragma once
#include <memory>
#include <string>
#include <vector>

#include "images/engine/OcrText.h"
#include "images/ui/ImageView.h"

class CSearchVX;
struct SResultSetRow;

// The image view of a content page: the page's document commands (properties, save as, print,
// go to, zoom) and drawing errors told as the page's exception.
class CPubImageView : public CTzImageView {
public:
    enum : int {
        ID_PROPERTIES = 32845,
        ID_PROPERTIES_MENU = 33081,
        ID_SAVE_AS_PEX = 33021,
        ID_SAVE_AS_NATIVE = 33022,
        ID_SAVE_AS_IMAGE = 33023,
        ID_PRINT_FULL = 32977,
        ID_PRINT_CONDENSED = 32978,
        ID_PREVIEW_FULL = 32975,
        ID_PREVIEW_CONDENSED = 32976,
        ID_SETUP_FULL = 32979,
        ID_SETUP_CONDENSED = 32980,
        ID_GO_TO = 32844,
        ID_ZOOM_CUSTOM = 32982,
        ID_ACTUAL_SIZE = 32860,
    };

    CPubImageView();
    CPubImageDoc* GetPubDocument() const;
    void OnInitialUpdate() override;
    // Zoom to a percentage, keeping the centre, without the busy flag.
    void ZoomCustom(int percent);

protected:
    void OnDrawFailed(int status) override;
    void onMouseUp(plat::ui::MouseButton button, plat::gfx::Point point, unsigned keys) override;
    bool IsDocumentPage() const;
};

// The viewer's image view: Find, Find Next and Find Previous over the exhibit's recognised
// text: the typed text where it stands in the OCR text, else a query through its word index;
// the hits are drawn as grey hilites.
class CViewerImageView : public CPubImageView {
public:
    enum : int { ID_FIND = 32946, ID_FIND_NEXT = 32931, ID_FIND_PREV = 32930 };

    CViewerImageView();
    ~CViewerImageView() override;

    void OnEditFind();
    void ShowSearchHits();
    void GoToSearchHit(int index);
    int FindNextHit();
    int FindPrevHit();
    // The has-OCR flag of the document's record.
    bool HasRecognisedText() const;

    // One row of the last find: the 1-based page and the rectangle in page pixels.
    struct SHit {
        int page = 0;
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };
    const std::vector<SHit>* GetResults() const { return m_pResults.get(); }
    // Keeps the hits of a successful find, shows them and goes to the first.
    void SetSearchResults(std::vector<SHit> hits, const std::string& term);
    int GetCurrentHit() const { return m_nCurrentHit; }
    const std::string& GetLastFindTerm() const { return m_strLastFind; }
    // Reads the page and rectangle of a result row (left and top in the low and high halves of
    // its point, right and bottom in those of its second point).
    static SHit HitOfRow(const SResultSetRow& row);

protected:
    // The search client of the exhibit's recognised text: its word index under the bundle's
    // search-files root, built on first use; empty when there is none.
    virtual std::shared_ptr<CSearchVX> GetSearchClient();

private:
    // The places of the typed text in the exhibit's OCR text, one hit for each line of a place;
    // false when the exhibit has no OCR text to read, where only the word index can answer.
    bool FindTypedTextInOcrText(const std::string& typed, std::vector<SHit>& hits);
    // Takes the hits of the last find off the pages.
    void ClearSearchHits();
    // The client area in page pixels, rounded.
    void VisiblePageRect(int& left, int& top, int& right, int& bottom) const;
    bool IsVisible(const SHit& hit) const;

    std::string m_strLastFind;
    std::unique_ptr<std::vector<SHit>> m_pResults;
    int m_nCurrentHit = 0;
    // The OCR text last read, kept for the next find while its file is unchanged.
    struct SOcrTextCache {
        std::string key;  // the file's path, the exhibit's name, the file's size and time
        std::vector<SOcrPageText> pages;
    } m_ocrText;
};
