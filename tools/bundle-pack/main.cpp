// bundle-pack: packs transcripts into a sample bundle package, or checks that a package opens.
//   bundle-pack <output.ptz> <transcript.ptx>...   a bundle of the transcripts; with the sample's
//                                                  invented exhibits and the links to them when
//                                                  a transcript's ".links" file asks for links
//   bundle-pack --check <package.ptz> [count]      opens it as the viewer does and lists it;
//                                                  with a count, the bundle must hold that many
//                                                  transcripts and the sample's exhibits, each
//                                                  of the kind the sample writes
// A transcript "<name>.ptx" takes its title, kind and links from "<name>.links" beside it when
// there is one (make-sample writes them): tab-separated lines "Title <text>", "Kind <kind>",
// "Date <YYYY-MM-DD HH:MM>" (when the deposition was taken; without it, the day of packing) and
// "Link <exhibit name> <page index> <first line> <last line>", the page index being the page's
// position in the transcript from 0, which is what the bundle's link file stores and the viewer
// reads. Without it the title is the file name and the transcript gets no links. The sample's
// exhibits go into the bundle only when some transcript links to them. A "<name>.video"
// beside it gives the transcript its video synchronisation (TranscriptVideo.h); the check
// verifies the synchronisation of every transcript recorded on video.
#include <strings.h>
#include <sys/stat.h>
#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/TranscriptLinks.h"
#include "bundle/xml/BundleXMLDoc.h"
#include "devkit/VXException.h"
#include "docview/ViewerTech.h"
#include "docview/ViewerTechInfoCreators.h"
#include "foundation/files/FileText.h"
#include "foundation/files/TempFolder.h"
#include "images/exhibits/PEXFile.h"
#include "images/exhibits/PexAuxData.h"
#include "images/exhibits/WriterPEX.h"
#include "ocr/OCRData.h"
#include "ocr/OCRXmlWriter.h"
#include "platform/fs/FileSystem.h"
#include "printstyles/ThemeManager.h"
#include "transcript/container/TranscriptFileChecks.h"
#include "tools/bundle-pack/TranscriptVideo.h"

namespace {

// What an exhibit package holds.
enum class ExhibitKind {
    Image,  // a generated G4 TIFF of `imagePages` pages
    Rtf,    // an RTF document: `native` written as `fileName`, with its side files
    Text,   // a plain-text or HTML document: `native` written as `fileName`, with its side files
};

struct SampleExhibit {
    const char* name;
    const char* title;
    ExhibitKind kind;
    int imagePages;
    const char* type;
    const char* author;
    const char* fileName = nullptr;  // a text or RTF exhibit's document
    const char* native = nullptr;
    const char* word = nullptr;  // a word of the document its word offsets must hold
};

// Ex 1: the dispatcher's incident report, sent as a letter.
constexpr const char* kIncidentLetter =
    "Coldmere Freight Ltd.\n"
    "Harbour Road Depot, Bay Four\n"
    "\n"
    "10 February 2021\n"
    "\n"
    "To: The Site Manager\n"
    "From: Marisol Adaire Quenby, night dispatcher\n"
    "\n"
    "Re: Incident at loading bay four, 9 February 2021\n"
    "\n"
    "Dear Mr. Orrin,\n"
    "\n"
    "At about 11:40 p.m. on 9 February Mr. Harlan Vesey, a driver collecting a\n"
    "trailer, slipped on the ramp of loading bay four and fell. I saw him on the\n"
    "ground from the dispatch window and went out to him. He said his left wrist\n"
    "hurt. I called the first-aid officer, who dressed the wrist, and Mr. Vesey\n"
    "drove himself to the hospital at about half past midnight.\n"
    "\n"
    "The ramp was wet. The drain at the foot of the ramp had been slow since the\n"
    "afternoon and water stood across the lower half of the bay. The lights over\n"
    "the ramp were working. No warning sign was out when I reached Mr. Vesey; I\n"
    "put one out afterwards and closed the bay for the rest of the shift.\n"
    "\n"
    "I have entered the drain in the maintenance log and asked for it to be\n"
    "cleared before the morning shift.\n"
    "\n"
    "Yours sincerely,\n"
    "\n"
    "Marisol Adaire Quenby\n";

// Ex 10: the photograph's page in the depot's photograph archive, with the archive's address.
constexpr const char* kPhotographPage =
    "<!DOCTYPE html>\n"
    "<html><head><meta charset=\"utf-8\"><title>Loading bay four, 10 February 2021</title></head>\n"
    "<body>\n"
    "<h1>Loading bay four, 10 February 2021</h1>\n"
    "<p>Photograph taken at 7:15 a.m. by the site safety office from the dispatch\n"
    "window, looking down the ramp of loading bay four towards the drain.</p>\n"
    "<p>Standing water covers the lower half of the ramp. The drain grating is\n"
    "partly blocked by leaves. A warning sign stands at the top of the ramp.</p>\n"
    "<p>The full-size picture is kept in the depot's photograph archive:\n"
    "<a href=\"https://photos.example.com/coldmere/bay-four/2021-02-10\">photograph archive,\n"
    "bay four, 10 February 2021</a>.</p>\n"
    "</body></html>\n";

// Ex 2: the yard office's maintenance log for bay four, three pages (one a month), as RTF.
constexpr const char* kMaintenanceLog =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}\n"
    "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440\\f0\\fs24\n"
    "{\\pard\\qc\\f1\\fs32\\b Coldmere Freight Ltd.\\par}\n"
    "{\\pard\\qc\\f1\\fs28\\b Harbour Road Depot: drain maintenance log, bay four\\par}\n"
    "\\pard\\sa200\\par\n"
    "{\\pard\\sa120\\b January 2021\\par}\n"
    "\\pard\\sa120 3 January 2021. Reported by M. A. Quenby, night dispatcher: the drain at the foot "
    "of the ramp is slow; water stands across the lower half of the bay after rain. Status: deferred "
    "(no crew free before the weekend).\\par\n"
    "\\pard\\sa120 11 January 2021. Weekly check by I. Pellow, yard supervisor: grating clear, drain "
    "slow. Status: deferred to the next planned maintenance.\\par\n"
    "\\pard\\sa120 20 January 2021. Reported by M. A. Quenby: water across the bay again, with a film "
    "of diesel near the ramp. Status: deferred (contractor booked for February).\\par\n"
    "\\pard\\sa120 27 January 2021. Weekly check by I. Pellow: drain slow, grating partly blocked by "
    "leaves, leaves removed. Status: open.\\par\n"
    "\\page\n"
    "{\\pard\\sa120\\b February 2021\\par}\n"
    "\\pard\\sa120 1 February 2021. Reported by I. Pellow: drain blocked; water stands over the "
    "lower half of the ramp at every shift change. Status: deferred (contractor booked for 15 "
    "February).\\par\n"
    "\\pard\\sa120 9 February 2021, 11:40 p.m. Entered by M. A. Quenby after the incident at bay four "
    "(incident report of the same night): bay closed for the rest of the shift, warning sign put "
    "out. Status: urgent.\\par\n"
    "\\pard\\sa120 10 February 2021. Site safety office: bay four photographed at 7:15 a.m.; the bay "
    "stays closed until the drain is cleared. Status: urgent.\\par\n"
    "\\pard\\sa120 15 February 2021. Harbour Drainage Services: drain cleared and jetted, grating "
    "replaced, outfall checked. Status: repaired.\\par\n"
    "\\page\n"
    "{\\pard\\sa120\\b March 2021\\par}\n"
    "\\pard\\sa120 1 March 2021. Weekly check by I. Pellow: drain running freely, bay dry after rain. "
    "Status: closed.\\par\n"
    "\\pard\\sa120 15 March 2021. Weekly check by I. Pellow: no standing water. Status: closed.\\par\n"
    "\\pard\\sa200\\par\n"
    "\\pard\\sa120 Log kept in the yard office maintenance tray; entries copied for the site manager "
    "each Monday.\\par\n"
    "}\n";

// Ex 12: the expert's report, three pages of numbered sections, as RTF.
constexpr const char* kExpertReport =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}\n"
    "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440\\f0\\fs24\n"
    "{\\pard\\qc\\f1\\fs32\\b Report of Dr. Ysolde Marrack Penhallow\\par}\n"
    "{\\pard\\qc\\fs24 Vesey v. Coldmere Freight Ltd., Case No. CV-2023-0417\\par}\n"
    "{\\pard\\qc\\fs24 21 April 2023\\par}\n"
    "\\pard\\sa200\\par\n"
    "{\\pard\\sa120\\b 1. Instructions\\par}\n"
    "\\pard\\sa120 I was retained by Tregarthen & Moyle, on behalf of Mr. Harlan Vesey, in late March "
    "2023 to inspect loading bay four at the Lantern Quay depot, to review the maintenance records and "
    "to give an opinion on the condition of the ramp on the night of 9 February 2021.\\par\n"
    "{\\pard\\sa120\\b 2. Documents reviewed\\par}\n"
    "\\pard\\sa120 The photograph of bay four taken on the morning of 10 February 2021 (Exhibit 10); "
    "the drain maintenance log for bay four (Exhibit 2); the incident report of the night dispatcher "
    "(Exhibit 1).\\par\n"
    "\\page\n"
    "{\\pard\\sa120\\b 3. Inspection\\par}\n"
    "\\pard\\sa120 I inspected the bay on 4 April 2023 with Mr. Idris Pellow present. The drain had "
    "been cleared in February 2021; the contamination of that night could not be measured. One of the "
    "two floodlights over the ramp had been out for about a week before the incident.\\par\n"
    "{\\pard\\sa120\\b 4. Friction tests\\par}\n"
    "\\pard\\sa120 Pendulum friction tests on the ramp surface gave these results: dry, acceptable; "
    "wet with clean water, marginal; wet with water carrying diesel, a high slip risk for every "
    "mixture tested.\\par\n"
    "\\page\n"
    "{\\pard\\sa120\\b 5. Footwear\\par}\n"
    "\\pard\\sa120 I examined Mr. Vesey's boots in April 2023. The soles were worn, but within the "
    "range I would expect for a driver's working boot.\\par\n"
    "{\\pard\\sa120\\b 6. Opinion\\par}\n"
    "\\pard\\sa120 A film of diesel on water over the lower half of the ramp made the surface a high "
    "slip risk. Three deferred drain repairs in one month on a bay in daily use is poor practice.\\par\n"
    "{\\pard\\sa120\\b 7. Fees\\par}\n"
    "\\pard\\sa120 My hourly rate is 240 pounds. Fees to the date of this report: 8,760 pounds.\\par\n"
    "}\n";

constexpr SampleExhibit kExhibits[] = {
    {"Ex 1", "Incident report of 9 February (letter)", ExhibitKind::Text, 0, "Letter",
     "Marisol Adaire Quenby", "letter.txt", kIncidentLetter, "Vesey"},
    {"Ex 2", "Drain maintenance log, bay four", ExhibitKind::Rtf, 0, "Log", "Facilities team",
     "maintenance-log.rtf", kMaintenanceLog, "deferred"},
    {"Ex 3", "Inspection notes of 4 April 2023 (scanned)", ExhibitKind::Image, 3, "Notes",
     "Dr. Ysolde Marrack Penhallow"},
    {"Ex 10", "Photograph of loading bay four", ExhibitKind::Text, 0, "Photograph", "Site safety office",
     "photograph.html", kPhotographPage, "archive"},
    {"Ex 12", "Report of Dr. Ysolde Marrack Penhallow", ExhibitKind::Rtf, 0, "Expert report",
     "Dr. Ysolde Marrack Penhallow", "expert-report.rtf", kExpertReport, "Pendulum"},
};

struct LinkSpec {
    std::string exhibit;
    unsigned pageIndex = 0, firstLine = 0, lastLine = 0;
};

struct TranscriptSpec {
    std::string title;
    std::string kind = "fact witness";
    std::vector<LinkSpec> links;
    std::optional<OleDateTime> date;  // when the deposition was taken; none: the day it is packed
};

// "YYYY-MM-DD HH:MM" as a date and time; nothing when the text is not one.
std::optional<OleDateTime> toDate(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &year, &month, &day, &hour, &minute, &end) != 5 ||
        year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59)
        return std::nullopt;
    const OleDateTime date = OleDateTime::FromFields(year, month, day, hour, minute, 0);
    if (date.GetStatus() != OleDateTime::valid) return std::nullopt;
    return date;
}

bool toUnsigned(const std::string& text, unsigned& value) {
    char* end = nullptr;
    const unsigned long number = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || number > 65535) return false;
    value = static_cast<unsigned>(number);
    return true;
}

// The title, kind and links of a transcript, from "<name>.links" beside "<name>.ptx"; nothing
// when that file has a line it does not understand.
std::optional<TranscriptSpec> readTranscriptSpec(const std::string& ptx) {
    TranscriptSpec spec;
    const std::size_t slash = ptx.find_last_of('/');
    const std::size_t dot = ptx.rfind('.');
    const std::string base =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? ptx.substr(0, dot) : ptx;
    spec.title = slash == std::string::npos ? base : base.substr(slash + 1);
    std::ifstream in(base + ".links");
    if (!in) return spec;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        for (std::size_t at = 0;;) {
            const std::size_t tab = line.find('\t', at);
            fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
            if (tab == std::string::npos) break;
            at = tab + 1;
        }
        LinkSpec link;
        if (line.empty()) continue;
        if (fields.size() == 2 && fields[0] == "Title") {
            spec.title = fields[1];
        } else if (fields.size() == 2 && fields[0] == "Kind") {
            spec.kind = fields[1];
        } else if (fields.size() == 2 && fields[0] == "Date" && toDate(fields[1])) {
            spec.date = toDate(fields[1]);
        } else if (fields.size() == 5 && fields[0] == "Link" && toUnsigned(fields[2], link.pageIndex) &&
                   toUnsigned(fields[3], link.firstLine) && toUnsigned(fields[4], link.lastLine)) {
            link.exhibit = fields[1];
            spec.links.push_back(link);
        } else {
            std::fprintf(stderr, "bundle-pack: %s.links: cannot read \"%s\"\n", base.c_str(), line.c_str());
            return std::nullopt;
        }
    }
    return spec;
}

// A bilevel TIFF of `pages` pages that looks like typed sheets: a frame, a heading bar and
// lines of "words" whose lengths vary from line to line.
bool writeSampleTiff(const std::string& path, int pages) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff) return false;
    const std::uint32_t width = 850, height = 1100;
    std::vector<std::uint8_t> row((width + 7) / 8);
    bool ok = true;
    for (int page = 0; page < pages && ok; ++page) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 100.0f);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 100.0f);
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, page, pages);
        for (std::uint32_t y = 0; y < height && ok; ++y) {
            std::fill(row.begin(), row.end(), 0);
            const auto black = [&](std::uint32_t x) {
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            };
            const bool frame = y == 40 || y == height - 40;
            for (std::uint32_t x = 40; x < width - 40; ++x) {
                if (frame || x == 40 || x == width - 41) black(x);
            }
            if (y >= 80 && y < 110) {
                for (std::uint32_t x = 100; x < 450u + 40u * static_cast<std::uint32_t>(page); ++x) black(x);
            } else if (y >= 160 && y < height - 80 && (y - 160) % 30 < 12) {
                const std::uint32_t line = (y - 160) / 30;
                const std::uint32_t end = 300 + (line * 97 + static_cast<std::uint32_t>(page) * 53) % 450;
                for (std::uint32_t x = 100; x < end; ++x) {
                    if ((x / 9 + line) % 7 != 0) black(x);  // gaps between words
                }
            }
            ok = TIFFWriteScanline(tiff, row.data(), y, 0) == 1;
        }
        ok = ok && TIFFWriteDirectory(tiff) == 1;
    }
    TIFFClose(tiff);
    return ok;
}

// The recognised text of the scanned exhibit's pages, as an OCR file of the exhibit package
// holds it: each typed line of writeSampleTiff read as words of the inspection notes, each word
// boxed where its dark run lies on the page (page pixels, the coordinates the image view selects
// in), a line break after each line; the heading bar reads "Inspection notes, page N".
std::string writeSampleTiffOcr(const std::string& folder, const std::string& guid, int pages) {
    static const char* const kNotes[] = {
        "Bay",         "four",          "ramp",        "inspected", "4",
        "April",       "2023",          "with",        "Mr.",       "Idris",
        "Pellow",      "present.",      "Drain",       "cleared",   "February",
        "2021;",       "contamination", "of",          "that",      "night",
        "not",         "measurable.",   "One",         "of",        "two",
        "floodlights", "out",           "about",       "a",         "week",
        "before",      "the",           "incident.",   "Pendulum",  "friction",
        "tests:",      "dry",           "acceptable;", "wet",       "marginal;",
        "wet",         "with",          "diesel",      "high",      "slip",
        "risk.",       "Boots",         "worn",        "within",    "range.",
    };
    constexpr std::uint32_t kHeight = 1100;
    std::size_t next = 0;
    OcrPageList list;
    for (int page = 0; page < pages; ++page) {
        auto ocrPage = std::make_shared<SOCRPage>();
        ocrPage->pageNum = static_cast<std::uint16_t>(page);
        const auto add = [&](int type, const std::string& text, OcrRect box) {
            auto element = std::make_shared<SOCRObject>();
            element->type = type;
            element->text = text;
            element->box = box;
            ocrPage->elements.push_back(element);
        };
        // The heading bar, split evenly among its words.
        const std::string heading[] = {"Inspection", "notes,", "page", std::to_string(page + 1)};
        const int barLeft = 100, barRight = 450 + 40 * page;
        for (int i = 0; i < 4; ++i)
            add(OCR_ELEMENT_WORD, heading[i],
                {barLeft + (barRight - barLeft) * i / 4, 80, barLeft + (barRight - barLeft) * (i + 1) / 4 - 6,
                 110});
        add(OCR_ELEMENT_LINE_BREAK, "", {});
        // The typed lines: dark runs between the gaps that writeSampleTiff leaves.
        for (std::uint32_t line = 0; 160 + 30 * line < kHeight - 80; ++line) {
            const std::uint32_t end = 300 + (line * 97 + static_cast<std::uint32_t>(page) * 53) % 450;
            const int top = static_cast<int>(160 + 30 * line);
            std::uint32_t x = 100;
            while (x < end) {
                while (x < end && (x / 9 + line) % 7 == 0) ++x;
                const std::uint32_t start = x;
                while (x < end && (x / 9 + line) % 7 != 0) ++x;
                if (x > start) {
                    add(OCR_ELEMENT_WORD, kNotes[next % std::size(kNotes)],
                        {static_cast<int>(start), top, static_cast<int>(x), top + 12});
                    ++next;
                }
            }
            add(OCR_ELEMENT_LINE_BREAK, "", {});
        }
        list.push_back(ocrPage);
    }
    const std::string path = folder + "/" + guid + ".xml";
    return WriteOcrXml(path, guid, list, false) ? path : std::string();
}

// "TM<exhibit number>-<page, four digits>".
std::string batesNumber(const std::string& exhibitNumber, int page) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", page);
    return "TM" + exhibitNumber + "-" + digits;
}

// The number of pages a page-info side file lists.
int countPages(const std::string& pageInfoPath) {
    std::string xml;
    if (!ReadWholeFile(pageInfoPath, xml)) return 0;
    int pages = 0;
    for (std::size_t at = xml.find("<page "); at != std::string::npos; at = xml.find("<page ", at + 1))
        ++pages;
    return pages;
}

// A portable exhibit written by the exhibit package writer: an image exhibit of generated G4
// TIFF pages with their OCR file, or a text exhibit holding a document (plain text, HTML or RTF) with the
// side files the document view reads (word offsets as "OCR.xml", page information as "PAGEML.xml"), made by
// the document view's own exports, so that its words reach the word index.
bool writeExhibitFile(const std::string& path, const SampleExhibit& exhibit, const std::string& guid) {
    CTempFolder temp;
    CPexAuxData record;
    record.m_strGUID = guid;
    record.m_strName = exhibit.name;
    record.m_strDescription = exhibit.title;
    record.m_strType = exhibit.type;
    record.m_strAuthor = exhibit.author;
    record.m_strRecipient = "Tregarthen & Moyle";
    record.m_strExhibitPrefix = "Ex";
    record.m_strExhibitNumber = std::string(exhibit.name).substr(3);
    record.m_strBatesStart = batesNumber(record.m_strExhibitNumber, 1);
    const OleDateTime date = OleDateTime::FromFields(2021, 2, 9, 0, 0, 0);
    record.SetDate(&date);
    CAddFilePEX page;
    CAddFilePEX ocr, pageML;
    bool sideFiles = false;
    switch (exhibit.kind) {
        case ExhibitKind::Image:
            record.m_bIsImage = true;
            page.m_strFileName = "scan.tif";
            page.m_strSource = temp.GetPath() + "/scan.tif";
            page.m_nPages = exhibit.imagePages;
            if (!writeSampleTiff(page.m_strSource, exhibit.imagePages)) return false;
            record.m_strBatesEnd = batesNumber(record.m_strExhibitNumber, exhibit.imagePages);
            // The recognised text goes with the pages, as the exhibit's OCR file.
            ocr.m_strSource = writeSampleTiffOcr(temp.GetPath(), guid, exhibit.imagePages);
            if (ocr.m_strSource.empty()) return false;
            break;
        case ExhibitKind::Rtf:
        case ExhibitKind::Text:
            record.m_bIsImage = false;
            page.m_strFileName = exhibit.fileName;
            page.m_strSource = temp.GetPath() + "/" + exhibit.fileName;
            if (!WriteWholeFile(page.m_strSource, exhibit.native)) return false;
            try {
                ocr.m_strSource = CViewerTechWordInfoCreator(false).CreateTmpWordOffsetXml(page.m_strSource);
                pageML.m_strSource = CViewerTechPageInfoCreator(false).CreateTmpPageInfo(page.m_strSource);
            } catch (CVXException* e) {
                std::fprintf(stderr, "bundle-pack: the side files of %s: %s\n", exhibit.name,
                             e->GetError().c_str());
                e->Delete();
                std::remove(ocr.m_strSource.c_str());
                return false;
            }
            sideFiles = true;
            // The Bates range covers the pages the document view laid the document out on.
            record.m_strBatesEnd =
                batesNumber(record.m_strExhibitNumber, std::max(1, countPages(pageML.m_strSource)));
            break;
    }
    CWriterPEX writer;
    const bool written =
        writer.WritePEX(path.c_str(), &record, &page, ocr.m_strSource.empty() ? nullptr : &ocr, nullptr,
                        sideFiles ? &pageML : nullptr);
    if (sideFiles) {
        std::remove(ocr.m_strSource.c_str());
        std::remove(pageML.m_strSource.c_str());
    }
    return written;
}

// A link over whole lines of one page; `pageIndex` is the page's position in the transcript.
void appendLink(XmlDocumentPtr& document, XmlNodePtr transcript, const std::string& exhibitId,
                unsigned pageIndex, unsigned firstLine, unsigned lastLine) {
    XmlNodePtr link = transcript.appendChild(document.createElement("TranscriptLink"));
    link.setAttribute("ExhibitID", exhibitId);
    link.setAttribute("ExhibitFile", "");
    link.setAttribute("Action", "");
    for (const char* child : {"StartPoint", "EndPoint", "Title", "Test"})
        link.appendChild(document.createElement(child));
    CTranscriptLink wrapper(document, link);
    const CTranscriptPoint start(pageIndex, firstLine, 0),
        end(pageIndex, lastLine, CTranscriptPoint::kEndOfLine);
    wrapper.SetStartPoint(pageIndex, firstLine, 0, static_cast<std::int32_t>(start.GetValue()));
    wrapper.SetEndPoint(pageIndex, lastLine, CTranscriptPoint::kEndOfLine,
                        static_cast<std::int32_t>(end.GetValue()));
}

bool addTranscript(CBundleManager& manager, const std::string& source, const TranscriptSpec& spec,
                   std::string& guid) {
    CPubBundle* bundle = manager.GetCurrentBundle();
    CPubBundleTranscript transcript;
    transcript.m_nPID = 0;
    transcript.m_strKind = spec.kind;
    transcript.SetTitle(spec.title);
    if (spec.date) transcript.m_date = *spec.date;
    transcript.m_strLocatorType = "Relative";
    guid = transcript.m_strGUID = NewGuidString();
    transcript.m_strLocatorPath = ".\\Transcripts\\" + guid + ".ptx";
    const std::string target = manager.GetCurrentBundleFolder() + "Transcripts/" + guid + ".ptx";
    if (plat::fs::copyFile(source, target, false) != 0) {
        std::fprintf(stderr, "bundle-pack: cannot copy %s\n", source.c_str());
        return false;
    }
    return bundle->AddTranscript(transcript);
}

int pack(const std::string& output, const std::vector<std::string>& transcripts) {
    std::vector<TranscriptSpec> specs;
    bool linked = false;
    for (const std::string& path : transcripts) {
        const std::optional<TranscriptSpec> spec = readTranscriptSpec(path);
        if (!spec) return 1;
        linked = linked || !spec->links.empty();
        specs.push_back(*spec);
    }
    CBundleManager& manager = *GetBundleManager();
    if (manager.GetCurrentBundleFolder().empty()) return 1;
    CPubBundle* bundle = manager.GetCurrentBundle();
    CPubBundleCaseDescriptor descriptor;
    descriptor.m_strPlaintiff = "Harlan Vesey";
    descriptor.m_strDefendant = "Coldmere Freight Ltd.";
    descriptor.m_strCaption = "Vesey v. Coldmere Freight Ltd.";
    descriptor.m_strNumber = "CV-2023-0417";
    descriptor.m_strType = "Civil";
    bundle->SetCaseDescriptor(descriptor);
    CPubBundleClient client;
    client.m_strName = "Tregarthen & Moyle";
    client.m_strReference = "TM-5521";
    bundle->SetClient(client);

    // The text exhibits' side files come from the document view's exports in this process.
    if (linked && !ViewerTechInit()) {
        std::fprintf(stderr, "bundle-pack: the document view does not start\n");
        return 1;
    }
    struct LayerStop {
        bool started;
        ~LayerStop() {
            if (started) ViewerTechDeInit();
        }
    } layerStop{linked};
    std::map<std::string, std::string> exhibitIds;  // exhibit name -> GUID
    for (const SampleExhibit& sample : kExhibits) {
        if (!linked) break;
        CPubBundleExhibit exhibit;
        exhibit.m_strExhibitName = sample.name;
        exhibit.m_strExhibitTitle = sample.title;
        exhibit.SetIsImage(sample.kind == ExhibitKind::Image);
        exhibit.UpdateSortKey();
        CPubBundleExhibitItem item;
        item.m_strPath = ".\\Exhibits\\" + exhibit.m_strGUID + ".pex";
        item.m_strPathType = "Relative";
        item.m_strImageType = "PEX";
        exhibit.AddExhibitItem(item);
        if (!writeExhibitFile(manager.GetExhibitsFolder() + exhibit.m_strGUID + ".pex", sample,
                              exhibit.m_strGUID) ||
            !bundle->AddExhibit(exhibit, false))
            return 1;
        exhibitIds[sample.name] = exhibit.m_strGUID;
    }

    for (std::size_t i = 0; i < transcripts.size(); ++i) {
        const std::string& path = transcripts[i];
        const TranscriptSpec* spec = &specs[i];
        std::string guid;
        if (!addTranscript(manager, path, *spec, guid)) return 1;
        CTranscriptLinkList list;
        const CContentId id(CContentId::kindTranscript, guid);
        if (!manager.LoadTranscriptLinkList(id, list, true)) return 1;
        const std::unique_ptr<CTranscriptLinks> links = list.GetTranscriptLinks(guid);
        if (!links) return 1;
        XmlDocumentPtr& document = *list.GetDocument();
        for (const LinkSpec& link : spec->links) {
            const auto exhibit = exhibitIds.find(link.exhibit);
            if (exhibit == exhibitIds.end()) {
                std::fprintf(stderr, "bundle-pack: %s links to %s, which the bundle does not have\n",
                             path.c_str(), link.exhibit.c_str());
                return 1;
            }
            appendLink(document, links->GetTranscriptElement(), exhibit->second, link.pageIndex,
                       link.firstLine, link.lastLine);
        }
        if (!list.Save()) return 1;
        std::string error;
        if (!bundlepack::AddTranscriptVideo(manager, path, guid, error)) {
            std::fprintf(stderr, "bundle-pack: the video of %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    bundle->SetPackagePath(output);
    const bool saved = manager.SaveCurrentBundle(false);
    // The save hands the working folder over to the package; the tool keeps no copy of it.
    bundle->SetWorkingCopy(true);
    if (!saved) {
        std::fprintf(stderr, "bundle-pack: writing %s failed\n", output.c_str());
        return 1;
    }
    std::printf("%s\n", output.c_str());
    return 0;
}

// The exhibit holds what the sample writes for it: a TIFF of its pages and their OCR file for an
// image exhibit; for
// a text or RTF exhibit its document under its own extension with the same bytes, and the
// word-offset ("OCR.xml", holding a word of the document) and page-info ("PAGEML.xml") side files.
bool checkSampleExhibit(IPEXFile& pex, const CPexAuxData& record, const SampleExhibit& sample) {
    if (record.m_bIsImage != (sample.kind == ExhibitKind::Image)) return false;
    std::string document;
    if (!pex.GetFile(document)) return false;
    if (sample.kind == ExhibitKind::Image) {
        std::string ocr, ocrBytes;
        return document.ends_with(".tif") &&
               record.m_dwTotalPages == static_cast<std::uint32_t>(sample.imagePages) &&
               pex.GetOcrFile(ocr) && ReadWholeFile(ocr, ocrBytes) &&
               ocrBytes.find(">Inspection</Word>") != std::string::npos;
    }
    const std::string name = sample.fileName;
    std::string bytes;
    if (!document.ends_with(name.substr(name.rfind('.'))) || !ReadWholeFile(document, bytes) ||
        bytes != sample.native)
        return false;
    std::string ocr, pageML, ocrBytes, pageMLBytes;
    return pex.GetOcrFile(ocr) && pex.GetPageMLFile(pageML) && ReadWholeFile(ocr, ocrBytes) &&
           ReadWholeFile(pageML, pageMLBytes) && ocrBytes.find(sample.word) != std::string::npos &&
           pageMLBytes.find('<') != std::string::npos;
}

int check(const std::string& package, int expectedTranscripts) {
    CBundleManager& manager = *GetBundleManager();
    if (!manager.LoadBundle(package)) {
        std::fprintf(stderr, "bundle-pack: %s does not open\n", package.c_str());
        return 1;
    }
    CPubBundle* bundle = manager.GetCurrentBundle();
    int linked = 0;
    for (const auto& [guid, transcript] : bundle->GetTranscriptMap()) {
        std::map<CNumericSortKey, CPubBundleExhibit> exhibits;
        if (!plat::fs::exists(manager.GetTranscriptPath(CContentId(0, guid))) ||
            !manager.GetLinkedExhibits(guid, exhibits)) {
            std::fprintf(stderr, "bundle-pack: transcript %s is incomplete\n", guid.c_str());
            return 1;
        }
        linked += static_cast<int>(exhibits.size());
        std::printf("transcript %s: %s, %zu linked exhibits\n", guid.c_str(), transcript.m_strTitle.c_str(),
                    exhibits.size());
    }
    // Every exhibit is a portable exhibit that opens and reads back.
    int sampleExhibits = 0;
    for (const auto& [guid, exhibit] : bundle->GetExhibitMap()) {
        const std::string path = manager.GetExhibitPath(CContentId(CContentId::kindDocument, guid));
        try {
            std::unique_ptr<IPEXFile> pex = CPEXFileFactory::OpenPEXFile(path);
            CPexAuxData record;
            if (!pex->ReadAuxData(&record, PEX_AUX_ALL) || record.m_strGUID != guid ||
                pex->GetPageCount() == 0) {
                std::fprintf(stderr, "bundle-pack: exhibit %s does not read back\n",
                             exhibit.m_strExhibitName.c_str());
                return 1;
            }
            std::printf("exhibit %s: %s, %s, %u pages\n", exhibit.m_strExhibitName.c_str(),
                        record.m_strName.c_str(), record.m_bIsImage ? "image" : "text",
                        record.m_dwTotalPages);
            // An exhibit the sample makes is of the kind the sample says, and a text exhibit with
            // a document of its own holds the document view's side files.
            for (const SampleExhibit& sample : kExhibits) {
                if (exhibit.m_strExhibitName != sample.name) continue;
                ++sampleExhibits;
                if (!checkSampleExhibit(*pex, record, sample)) {
                    std::fprintf(stderr, "bundle-pack: exhibit %s is not the sample's %s exhibit\n",
                                 sample.name, sample.fileName ? sample.fileName : "");
                    return 1;
                }
            }
        } catch (CVXException* e) {
            std::fprintf(stderr, "bundle-pack: %s\n", e->GetError().c_str());
            e->Delete();
            return 1;
        }
    }
    std::printf("%d transcripts, %d exhibits\n", bundle->GetTranscriptCount(),
                bundle->GetPortableExhibitCount());
    if (expectedTranscripts >= 0 && bundle->GetTranscriptCount() != expectedTranscripts) {
        std::fprintf(stderr, "bundle-pack: %d transcripts listed, %d expected\n",
                     bundle->GetTranscriptCount(), expectedTranscripts);
        return 1;
    }
    constexpr int kSampleExhibits = static_cast<int>(std::size(kExhibits));
    if (expectedTranscripts >= 0 && sampleExhibits != kSampleExhibits) {
        std::fprintf(stderr, "bundle-pack: %d of the sample's %d exhibits listed\n", sampleExhibits,
                     kSampleExhibits);
        return 1;
    }
    if (!bundlepack::CheckTranscriptVideos(manager, package, expectedTranscripts >= 0)) return 1;
    // The sample bundle (a count given) links its transcripts to its exhibits.
    return bundle->GetTranscriptCount() > 0 && (expectedTranscripts < 0 || linked > 0) ? 0 : 1;
}

bool endsWithNoCase(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           strncasecmp(text.c_str() + text.size() - end.size(), end.c_str(), end.size()) == 0;
}

// The same file under two names (a transcript given as the output, say).
bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// What pack() is given, checked before anything is written: the output a package name that is
// not one of the inputs and, when it exists, a zip package; each input a transcript container.
bool checkPackArguments(const std::string& output, const std::vector<std::string>& transcripts) {
    if (!endsWithNoCase(output, ".ptz")) {
        std::fprintf(stderr, "bundle-pack: the output %s is not a bundle package name (.ptz)\n",
                     output.c_str());
        return false;
    }
    struct stat info {};
    if (::stat(output.c_str(), &info) == 0) {
        char head[4] = {};
        std::ifstream in(output, std::ios::binary);
        in.read(head, sizeof head);
        if (!S_ISREG(info.st_mode) || in.gcount() != 4 || std::memcmp(head, "PK\x03\x04", 4) != 0) {
            std::fprintf(stderr, "bundle-pack: %s exists and is not a bundle package; not writing over it\n",
                         output.c_str());
            return false;
        }
    }
    for (const std::string& path : transcripts) {
        if (sameFile(path, output)) {
            std::fprintf(stderr, "bundle-pack: %s is both the output and a transcript to pack\n",
                         path.c_str());
            return false;
        }
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            std::fprintf(stderr, "bundle-pack: %s: %s\n", path.c_str(),
                         S_ISDIR(info.st_mode) ? "is a folder" : std::strerror(errno));
            return false;
        }
        if (!IsTranscriptFileIntact(path.c_str()) && !IsExecutableTranscriptContainer(path.c_str())) {
            std::fprintf(stderr,
                         "bundle-pack: %s is not a transcript file (.ptx); search_corpus ptx turns texts "
                         "into transcripts\n",
                         path.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

constexpr const char* kUsage =
    "usage: bundle-pack <output.ptz> <transcript.ptx>...\n"
    "       bundle-pack --check <package.ptz> [count]\n"
    "Packs transcripts into a bundle package; a transcript's NAME.links file beside it gives its title,\n"
    "kind and links to the sample's exhibits, which are packed only when a transcript links to them.\n"
    "--check opens a package as the viewer does and lists it; a count asks for the sample bundle.\n";

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string first = argv[1];
    if (first == "--check" && argc > 4) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    int count = -1;
    if (first == "--check" && argc == 4) {
        char* end = nullptr;
        const long value = std::strtol(argv[3], &end, 10);
        if (*argv[3] == '\0' || *end != '\0' || value < 0 || value > 100000) {
            std::fprintf(stderr, "bundle-pack: the count \"%s\" is not a number of transcripts\n", argv[3]);
            return 2;
        }
        count = static_cast<int>(value);
    }
    if (first != "--check" && (first[0] == '-' || !checkPackArguments(first, {argv + 2, argv + argc}))) {
        if (first[0] == '-') std::fputs(kUsage, stderr);
        return 2;
    }
    const int result = first == "--check" ? check(argv[2], count)
                                          : pack(first, std::vector<std::string>(argv + 2, argv + argc));
    CBundleManager::DestroyInstance();
    CThemeManager::DestroyThemeMgr(false);
    return result;
}
