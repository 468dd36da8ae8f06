// Seeds of the targets for the signature service's replies, the video-location and cover-page
// files, video synchronisation files, the transcript word indexer, PDF text, the document view's model and
// text exhibits.
#include "tools/fuzz/seedgen/ReaderSeeds.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bundle/model/PubBundle.h"
#include "controllers/core/BundleCoverPageXMLFile.h"
#include "controllers/core/VideoLocationDoc.h"
#include "tools/fuzz/seedgen/SeedFiles.h"
#ifdef TESSALY_SEEDGEN_DOCVIEW
#include "docview/ViewerTech.h"
#include "docview/ViewerTechInfoCreators.h"
#endif
#include "platform/pdf/tests/support/PdfFixture.h"
#include "tools/testsupport/VideoSyncFile.h"
#include "transcript/tests/support/ContainerBuilder.h"
#include "transcript/tests/support/PageItemWriter.h"

namespace seedgen {

namespace {
namespace fs = std::filesystem;

fs::path g_corpus;
fs::path g_scratch;

void write(const std::string& target, const std::string& name, const std::string& bytes) {
    writeSeedFile(g_corpus / target, name, bytes);
}

std::string u32(std::uint32_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// The replies of the notary service the client knows: a confirmation, a refusal, an error.
void signReplySeeds() {
    write("sign_reply", "seed-confirmed.txt",
          "<KvoValidate><Version>2.1</Version><Return>OK</Return><Signer>S-1001</Signer>"
          "<FullName>Ann Example</FullName><Locality>Dallas, TX</Locality><VORDANum>4711</VORDANum>"
          "</KvoValidate>");
    write("sign_reply", "seed-refused.txt",
          "<KvoValidate><Version>2.1</Version><Return>Hash mismatch</Return><Signer>S-1001</Signer>"
          "</KvoValidate>");
    write("sign_reply", "seed-error.txt",
          "<KvoError><Version>2.1</Version><Code>17</Code><Text>Unknown signer</Text></KvoError>");
    write("sign_reply", "seed-partial.txt", "<KvoError><Version>1.0</Version></KvoError><KvoValidate>");
}

// The file as the video-location file writes it, and one as an older program wrote it.
void videoLocationSeeds() {
    const fs::path path = g_scratch / CVideoLocationDoc::kFileName;
    {
        CVideoLocationDoc locations(path.string());
        locations.SetLocation("{0A1B2C3D-0000-4000-8000-00000000ABCD}", "/media/case 7/video/");
        locations.SetLocation("{11111111-2222-4333-8444-555555555555}", "C:\\Depositions\\Smith & Jones\\");
        locations.Save();
    }
    write("video_locations", "seed-written.xml", readSeedFile(path));
    write("video_locations", "seed-duplicates.xml",
          "<?xml version=\"1.0\" standalone=\"no\" ?>\r\n<VideoLocations>\r\n"
          "<VideoLocation GUID=\"{A}\">first</VideoLocation>\r\n<VideoLocation GUID=\"{A}\">second"
          "</VideoLocation>\r\n<VideoLocation>no guid</VideoLocation>\r\n<Other GUID=\"{B}\">x</Other>\r\n"
          "</VideoLocations>");
}

// The data file as it is written for a bundle with every text filled, and one left empty.
void coverPageSeeds() {
    CPubBundle empty;
    write("cover_page", "seed-empty-bundle.xml", CBundleCoverPageXMLFile::BuildText(empty));
    CPubBundle bundle;
    CPubBundleCaseDescriptor caseInfo = bundle.GetCaseDescriptor();
    caseInfo.m_strCaption = "Smith v. Jones & Co. <1999>";
    caseInfo.m_strNumber = "CV-1999-0042";
    caseInfo.m_strPlaintiff = "Ann Smith";
    caseInfo.m_strDefendant = "Jones \"& Sons\"";
    bundle.SetCaseDescriptor(caseInfo);
    CPubBundleClient client = bundle.GetClient();
    client.m_strName = "Caf\xC3\xA9 Holdings";
    bundle.SetClient(client);
    CPubBundlePublisher company = bundle.GetPublisher();
    company.m_strCompanyName = "Court Reporters";
    company.m_strEmail = "office@example.invalid";
    company.m_strSchedulingPage = "example.invalid/schedule";
    bundle.SetPublisher(company, false);
    write("cover_page", "seed-filled-bundle.xml", CBundleCoverPageXMLFile::BuildText(bundle));
}

// Transcripts made by the transcript writer.
void transcriptIndexSeeds() {
    std::vector<txtest::PageRecord> pages(3);
    pages[0].lines = {{1, "CAPTION PAGE", ""}, {2, "", ""}, {3, "In the matter of\nan example", ""}};
    pages[0].flags = 0x1;
    pages[1].lines = {{1, "Q. Where were you on June 3rd, 1999?", ""},
                      {2, "A. At home -- with Dr. O'Neil.", ""},
                      {3, "and later, 10:30 a.m.", ""},
                      {4, "Objection.", "MR. SMITH:"}};
    pages[1].lineFlags = {0x1003, 0x1005, 0x5, 0x1004};
    pages[2].lines = {{1, "BY MS. JONES:", ""}, {2, "Q. Go on.", ""}};
    write("transcript_index", "seed-three-pages.ptx", txtest::buildTranscript(pages));
    std::vector<txtest::PageRecord> many(1);
    for (int line = 1; line <= 25; ++line)
        many[0].lines.push_back({line, "Word" + std::to_string(line) + " again again, Again; AGAIN", ""});
    write("transcript_index", "seed-repeated-words.ptx", txtest::buildTranscript(many, 7));
}

// A PDF of our own objects: two pages of text, a link to an address, one to a named place on the
// second page and one to a page, and an outline of two levels.
std::string pdfWithTextAndLinks() {
    const std::string content1 =
        "BT /F1 12 Tf 72 720 Td (The witness said yes.) Tj 0 -14 Td (See page two.) Tj ET";
    const std::string content2 = "BT /F1 12 Tf 72 720 Td (Page two: counsel objected.) Tj ET";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /Outlines 9 0 R /Names << /Dests 12 0 R >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /Font << /F1 7 0 "
        "R "
        ">> >> /Annots [8 0 R 13 0 R 14 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R /Resources << /Font << /F1 7 0 "
        "R "
        ">> >> >>",
        "<< /Length " + std::to_string(content1.size()) + " >>\nstream\n" + content1 + "\nendstream",
        "<< /Length " + std::to_string(content2.size()) + " >>\nstream\n" + content2 + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Type /Annot /Subtype /Link /Rect [72 700 300 714] /A << /S /URI /URI "
        "(https://example.invalid/a) >> "
        ">>",
        "<< /Type /Outlines /First 10 0 R /Last 10 0 R /Count 2 >>",
        "<< /Title (Testimony) /Parent 9 0 R /Dest [3 0 R /XYZ 0 720 0] /First 11 0 R /Last 11 0 R /Count 1 "
        ">>",
        "<< /Title (Objection) /Parent 10 0 R /Dest (objection) >>",
        "<< /Names [(objection) [4 0 R /XYZ 0 720 0]] >>",
        "<< /Type /Annot /Subtype /Link /Rect [72 686 300 700] /Dest (objection) >>",
        "<< /Type /Annot /Subtype /Link /Rect [72 672 300 686] /Dest [4 0 R /Fit] >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

void pdfTextSeeds() {
    write("pdf_text", "seed-text-links-outline.pdf", pdfWithTextAndLinks());
    // Text in installed fonts, shapes, a clip and a picture, as an office converter writes a page:
    // what the print's drawing with letters takes. Qt's writer needs the application for fonts.
    if (QGuiApplication::instance() == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "fuzz_seedgen";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
    write("pdf_text", "seed-installed-fonts.pdf", pdftest::makeDrawnPdf());
    // Text in every render mode: stroked, outlined and clipping text, which the print draws itself.
    write("pdf_text", "seed-text-modes.pdf", pdftest::makeTextModesPdf());
}

// Text, HTML and e-mail documents; the first byte picks the extension (0 .txt, 2 .html, 3 .eml).
void docviewModelSeeds() {
    std::string text;
    for (int page = 1; page <= 2; ++page) {
        for (int line = 0; line < 4; ++line)
            text += "Page " + std::to_string(page) + ", line " + std::to_string(line) +
                    ":\tthe witness said yes.\r\n";
        if (page == 1) text += "\f";
    }
    write("docview_model", "seed-text.bin", std::string(1, '\0') + text);
    write("docview_model", "seed-html.bin",
          std::string(1, '\2') +
              "<html><head><title>Exhibit</title></head><body><h1 id=\"top\">Exhibit 10</h1><p>The "
              "<b>photograph"
              "</b> of the <a href=\"#archive\">archive</a> "
              "page.</p><table><tr><td>a</td><td>b</td></tr></table>"
              "<p><a name=\"archive\">Archive</a> <a "
              "href=\"https://example.invalid/\">link</a></p></body></html>");
    write("docview_model", "seed-mail.bin",
          std::string(1, '\3') +
              "From: Ann <ann@example.invalid>\r\nTo: Bob <bob@example.invalid>\r\nSubject: "
              "=?UTF-8?Q?R=C3=A9sum=C3=A9?="
              "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; "
              "boundary=\"b1\"\r\n\r\n--b1\r\nContent-Type: "
              "text/plain; charset=utf-8\r\n\r\nPlease see the attached notes.\r\n--b1\r\nContent-Type: "
              "text/plain; "
              "name=\"notes.txt\"\r\nContent-Disposition: attachment; "
              "filename*=UTF-8''r%C3%A9sum%C3%A9.txt\r\n\r\n"
              "notes\r\n--b1--\r\n");
}

// A picture as a `data:` address, PNG written by Qt.
std::string dataPicture(int width, int height, QRgb colour) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return "data:image/png;base64," + png.toBase64().toStdString();
}

// HTML laid out in the fuzzing process: tables of several kinds running across a page end, a
// picture behind many cells, a picture shown, one declaring more pixels than a document may
// hold, a named place and a character beyond the Basic Multilingual Plane.
void htmlLayoutSeeds() {
    std::string page =
        "<html><head><meta charset=\"utf-8\"></head><body><h1><a name=\"top\">Exhibit</a></h1>";
    for (int i = 0; i < 40; ++i)
        page +=
            "<p>Paragraph " + std::to_string(i) + " of the statement the witness read into the record.</p>";
    const std::string dot = dataPicture(2, 2, qRgb(200, 230, 250));
    page += "<table border=\"1\">";
    for (int row = 0; row < 30; ++row)
        page += "<tr><td background=\"" + dot + "\">row " + std::to_string(row) + "</td><td>cell</td></tr>";
    page +=
        "</table><table "
        "cellpadding=\"0\"><tr><td>outer<table><tr><td>inner</td></tr></table></td></tr></table>";
    page += "<p><img src=\"" + dataPicture(40, 30, qRgb(30, 90, 160)) + "\"> A smile \xF0\x9F\x98\x80.</p>";
    page += "<p><a href=\"#top\">back</a></p></body></html>";
    write("html_layout", "seed-tables-pictures.html", page);
    // A PNG whose header declares 30,000 x 30,000 pixels (its checksum made anew), its data that
    // of one pixel: left out unread.
    QByteArray declared =
        QByteArray::fromBase64(QByteArray::fromStdString(dataPicture(1, 1, qRgb(0, 0, 0)).substr(22)));
    declared.replace(16, 8, QByteArray("\x00\x00\x75\x30\x00\x00\x75\x30", 8));
    std::uint32_t crc = 0xFFFFFFFFu;
    for (int i = 12; i < 29; ++i) {  // "IHDR" and its 13 bytes
        crc ^= std::uint8_t(declared[i]);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) declared[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
    std::string addressed = "<html><body>";
    for (int i = 0; i < 20; ++i)
        addressed += "<p style=\"background-image: url(" + dot + "#" + std::to_string(i) + ")\">" +
                     std::to_string(i) + "</p>";
    addressed +=
        "<img src=\"data:image/png;base64," + declared.toBase64().toStdString() + "\"></body></html>";
    write("html_layout", "seed-addresses-declared.html", addressed);
}

#ifdef TESSALY_SEEDGEN_DOCVIEW
// Our layer's own side files of a small text, as a text exhibit carries them: the four-byte
// length of the page information, the page information, the word offsets.
void textExhibitSeeds() {
    if (!ViewerTechInit()) {
        std::fprintf(stderr, "the document-viewing layer did not start: no text-exhibit seeds\n");
        return;
    }
    const fs::path text = g_scratch / "memo.txt";
    std::ofstream(text, std::ios::binary)
        << "The witness said yes.\nCounsel objected.\f\nPage two, line one.\n";
    const std::string pages = CViewerTechPageInfoCreator(false).CreateTmpPageInfo(text.string());
    const std::string words = CViewerTechWordInfoCreator(false).CreateTmpWordOffsetXml(text.string());
    const std::string pageInfo = readSeedFile(pages);
    const std::string wordOffsets = readSeedFile(words);
    fs::remove(pages);
    fs::remove(words);
    ViewerTechDeInit();
    write("text_exhibit", "seed-export.bin",
          u32(static_cast<std::uint32_t>(pageInfo.size())) + pageInfo + wordOffsets);
    // The same word offsets without page information.
    write("text_exhibit", "seed-no-pages.bin", u32(0) + wordOffsets);
}
#endif

}  // namespace

// Video synchronisation files as the exporter writes them: two sources with "-end" repeats and
// a position-0 line, one without offsets or declared IDs, and one missing an Off.
void videoSyncSeeds() {
    using namespace testsupport;
    SyncSource first;
    first.source = "C:\\Depositions\\first.mpg";
    first.mediaSourceDuration = "61000";
    first.mediaLabel = "Disk 1";
    first.lines = {{2, 5, 500}, {2, 9, 2000}, {3, 2, 4000}, {3, 5, 0}, {3, 7, 6000}};
    SyncSource second;
    second.source = "second.wmv";
    second.lines = {{5, 1, 1000}, {5, 3, 3000}};
    write("video_sync", "seed-two-sources.xml", makeVideoSyncXml(SyncDocument{{first, second}}));
    SyncSource empty;
    empty.startId = videoOffsetId(1, 1);
    empty.endId = videoOffsetId(1, 1, true);
    SyncDocument bare{{empty}};
    bare.declareIds = false;
    write("video_sync", "seed-no-offsets.xml", makeVideoSyncXml(bare));
    SyncDocument broken{{first, second}};
    broken.omit = SyncOmit::OffsetOff;
    write("video_sync", "seed-missing-off.xml", makeVideoSyncXml(broken));
}

void readerSeeds(const fs::path& corpus, const fs::path& scratch) {
    g_corpus = corpus;
    g_scratch = scratch;
    signReplySeeds();
    videoLocationSeeds();
    videoSyncSeeds();
    coverPageSeeds();
    transcriptIndexSeeds();
    pdfTextSeeds();
    docviewModelSeeds();
    htmlLayoutSeeds();
#ifdef TESSALY_SEEDGEN_DOCVIEW
    textExhibitSeeds();
#endif
}

}  // namespace seedgen
