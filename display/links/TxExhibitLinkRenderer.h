#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bundle/model/ContentId.h"
#include "foundation/events/EventProducer.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "transcript/text/TranscriptPoint.h"
#include "transcript/text/TranscriptRange.h"

class CTXFile;

namespace plat::gfx {
class DC;
struct TextMetrics;
}  // namespace plat::gfx

// The link record, a small hierarchy of the bundle's entry types. Only the start and end
// points, the exhibit id, the enabled flag and the link type are set here; the rest stays zero
// or empty and is not read.
class CEntryTypes {
public:
    virtual ~CEntryTypes() = default;
    std::int32_t m_nEntryType = 0;
};

class CEntryDataSuper : public CEntryTypes {
public:
    std::int32_t m_nValue1 = 0;
    std::int32_t m_nValue2 = 0;
    CTranscriptPoint m_start;
    CTranscriptPoint m_end;
    std::int32_t m_nValue3 = 0;
    std::int32_t m_bEnabled = 0;
    std::int32_t m_nValue4 = 0;
    std::string m_strText1;
    std::string m_strText2;
    std::int32_t m_nValue5 = 0;
    std::string m_strExhibitId;
    std::int32_t m_nValue6 = 0;
};

class CEntryData : public CEntryDataSuper {
public:
    std::int32_t m_nValue7 = 0;
};

class CExhibitLinkData : public CEntryData {
public:
    std::int32_t m_nLinkType = 0;
    std::int32_t m_nValue8 = 0;
};

// Draws the exhibit links of one transcript in its view: the linked text of a row in blue and
// underlined, and finds the link under a point and opens its exhibit. The links are read from
// the bundle once (BuildLinks); links added later show when the transcript is opened again.
class CTxExhibitLinkRenderer : public CEventProducer {
public:
    static constexpr plat::gfx::Color kLinkColor = plat::gfx::rgb(0, 0, 255);

    // One piece of a line: columns [first, end) and whether they are linked.
    struct Segment {
        std::int32_t first = 0;
        std::int32_t end = 0;
        std::int32_t linked = 0;
        bool operator==(const Segment&) const = default;
    };

    // The document is not owned and must outlive the renderer.
    CTxExhibitLinkRenderer(CTXFile* document, const CContentId& id);
    ~CTxExhibitLinkRenderer() override;
    CTxExhibitLinkRenderer(const CTxExhibitLinkRenderer&) = delete;
    CTxExhibitLinkRenderer& operator=(const CTxExhibitLinkRenderer&) = delete;
    const char* GetRegistryName() override { return "CTxExhibitLinkRenderer"; }

    // Reads the transcript's links from the bundle and works out the linked columns of every
    // line they touch. Always false (callers ignore it).
    bool BuildLinks();
    // Whether some link covers line `line` of the page with that index.
    bool LineHasLink(int pageIndex, int line) const;
    // Draws one row of a line: `count` characters of `text`, the first of which stands in
    // column `firstColumn` of the line, linked pieces in the link colour and underlined (in the
    // link font when `useLinkFont`). Only the height and average width of `metrics` are used.
    void DrawLineText(plat::gfx::DC& dc, int x, int y, const char* text, int count, int firstColumn,
                      int pageIndex, int line, const plat::gfx::TextMetrics& metrics, bool useLinkFont,
                      const plat::gfx::FontSpec& linkFont) const;
    // The first enabled link with an exhibit id whose range holds the point (links of a type
    // other than 0 passed over when `skipTyped`): its exhibit id, type and, when asked, range.
    bool HitTest(CTranscriptPoint point, std::string& exhibitId, int& linkType, bool skipTyped,
                 CTranscriptRange* range) const;
    // Opens the exhibit of the link under the point (an open event for the main frame); true
    // when a link was followed.
    bool FollowLink(CTranscriptPoint point);

    // The segments of a line (empty when no link touches it), and the link records.
    std::vector<Segment> GetSegments(int pageIndex, int line) const;
    const std::vector<CExhibitLinkData>& GetLinks() const { return m_links; }

private:
    // A link as stored in the bundle: the page and line values as read, for coverage.
    struct Extent {
        long startPage = 0;
        long startLine = 0;
        long startPos = 0;
        long endPage = 0;
        long endLine = 0;
        long endPos = 0;
    };
    static bool Covers(const Extent& link, long pageIndex, long line);
    void Clear();

    CContentId m_contentId;
    CTXFile* m_pDocument;
    std::vector<CExhibitLinkData> m_links;
    std::vector<Extent> m_extents;  // beside m_links, one per link
    // The covered lines as ordered, merged (page, line) intervals, for LineHasLink.
    std::vector<std::pair<std::pair<long, long>, std::pair<long, long>>> m_covered;
    std::map<CTranscriptPoint, std::vector<Segment>> m_lineMap;
    plat::gfx::Color m_linkColor = kLinkColor;
};
