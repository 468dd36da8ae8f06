/*
 * Builds PowerPoint packages as a map from part name to bytes and writes them out as a zip file.
 * Open fills that map from an existing file, while a presentation not opened from one starts from
 * the fixed parts of NewPackage. AddSlide only collects slides; Save turns them into XML through
 * WriteSlide, enters them in the content types, the relationships and the slide list, and packs
 * everything. Save works on a copy of the parts, so the object stays unchanged and can be saved
 * again. Clips are linked by file URL and not embedded; just a small poster picture is stored for
 * them.
 */
#include "video/mediaclips/OfficePresentation.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>

#include "foundation/zip/ZlibEngine.h"
#include "platform/fs/FileSystem.h"
#include "platform/sys/TempFolders.h"
#include "platform/text/Cp1252.h"
#include "platform/text/Markup.h"

namespace office {
namespace {

namespace fs = std::filesystem;

// Serves twice: as the namespace bound to the r: prefix and, through RelType, as the stem of the
// relationship types.
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPmlNs = "http://schemas.openxmlformats.org/presentationml/2006/main";
constexpr const char* kDmlNs = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kPkgRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kXmlDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kSlideType = "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";

// The program's Windows-1252 text as escaped UTF-8, as the package's XML parts are declared. A
// control byte that XML cannot hold becomes a blank.
std::string XmlText(std::string text) {
    // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0 allows.
    // The cast matters: where char is signed, a byte such as 0xE9 would otherwise be negative and
    // be blanked as well.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') c = ' ';
    return plat::text::escapeMarkup(plat::text::cp1252ToUtf8(text));
}

// Points to the format's length unit, 12700 to the point, rounded to the nearest whole number for
// lengths from zero up: 12 points give 152400.
long long Emu(double points) {
    return static_cast<long long>(points * 12700.0 + 0.5);
}

// Only the target is escaped; id and type go in as they are and must be free of markup characters.
// External marks a target outside the package, which readers must not look up as a part.
std::string Rel(const std::string& id, const std::string& type, const std::string& target,
                bool external = false) {
    return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + plat::text::escapeMarkup(target) + "\"" +
           (external ? " TargetMode=\"External\"" : "") + "/>";
}
// RelType("slide") ends in "/slide", the ending by which Open recognises slide relationships.
std::string RelType(const std::string& name) {
    return std::string(kRelNs) + "/" + name;
}

// A file: URL for a linked clip: the path in UTF-8, as the file system names it, with spaces and
// other unsafe bytes percent-encoded.
std::string FileUrl(const std::string& path) {
    std::string url = "file://";
    static const char* hex = "0123456789ABCDEF";
    // Taking each byte as unsigned keeps both hex digits within 0 to 15. A Windows-1252 0xE9 is C3
    // A9 in UTF-8 and is written as %C3%A9.
    for (unsigned char c : plat::text::cp1252ToUtf8(path)) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

// PNG stores its numbers with the highest byte first: 4 becomes the bytes 00 00 00 04. The list
// form keeps the zero bytes in the string.
std::string Be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}
// The checksum covers the type and the data, while the length in front counts the data alone. An
// IEND chunk therefore has length 0 but still carries a checksum.
std::string PngChunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return Be32(static_cast<std::uint32_t>(data.size())) + body + Be32(static_cast<std::uint32_t>(crc));
}
// The poster of a linked clip: a plain dark grey 4 x 3 picture.
std::string PosterPng() {
    std::string raw;
    // Each row is a filter byte 0 (no filter) followed by four pixels of three bytes, so raw holds
    // 3 x 13 = 39 bytes.
    for (int y = 0; y < 3; ++y) raw += std::string(1, '\0') + std::string(12, '\x40');
    // compressBound gives the largest possible result; compress then overwrites size with the real
    // one, and packed is cut to it so that no spare zero bytes enter the chunk.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(size);
    // Width and height, then 8 bits per channel, colour type 2 (RGB) and zeros for compression,
    // filter and interlace. The explicit length 5 is needed because the literal contains zero
    // bytes, at which a plain conversion would stop.
    const std::string header = Be32(4) + Be32(3) + std::string("\x08\x02\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", packed) +
           PngChunk("IEND", "");
}

// Position and size followed by a rectangular outline. Both belong at the start of p:spPr, so a
// fill has to be added after this text, as the text box does with a:noFill.
std::string Xfrm(const Shape& s) {
    return "<a:xfrm><a:off x=\"" + std::to_string(Emu(s.left)) + "\" y=\"" + std::to_string(Emu(s.top)) +
           "\"/><a:ext cx=\"" + std::to_string(Emu(s.width)) + "\" cy=\"" + std::to_string(Emu(s.height)) +
           "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>";
}

std::string TextBody(const Shape& s) {
    std::string body = "<p:txBody><a:bodyPr wrap=\"square\" rtlCol=\"0\">";
    body += s.growWithText ? "<a:spAutoFit/>" : "<a:noAutofit/>";
    body += "</a:bodyPr><a:lstStyle/>";
    // Font sizes are written in hundredths of a point: 44 becomes 4400.
    const std::string size = std::to_string(static_cast<int>(s.fontSize * 100 + 0.5));
    std::size_t from = 0;
    // Each line of the text becomes a paragraph. The loop runs at least once because a text body
    // must hold a paragraph even when the text is empty. "a\n" gives two, the second without a
    // run.
    do {
        const std::size_t nl = s.text.find('\n', from);
        const std::string line = s.text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
        body += "<a:p>";
        if (s.centred) body += "<a:pPr algn=\"ctr\"/>";
        if (!line.empty())
            body += "<a:r><a:rPr lang=\"en-US\" sz=\"" + size + "\" dirty=\"0\"/><a:t>" + XmlText(line) +
                    "</a:t></a:r>";
        // Gives the paragraph end the same size, so that an empty line keeps the height of the
        // others.
        body += "<a:endParaRPr lang=\"en-US\" sz=\"" + size + "\" dirty=\"0\"/></a:p>";
        from = nl == std::string::npos ? std::string::npos : nl + 1;
    } while (from != std::string::npos);
    return body + "</p:txBody>";
}

// What WriteSlide hands to Save: the slide part, its relationship part, and whether the slide
// refers to a poster picture that Save has to add.
struct SlideParts {
    std::string xml, rels;
    bool hasPoster = false;
};

// One new slide's XML and relationships. `layout` is the layout part's target from the slide,
// `poster` the poster picture's target.
SlideParts WriteSlide(const Slide& slide, const std::string& layout, const std::string& poster) {
    SlideParts out;
    std::string tree, timing;
    std::string rels = Rel("rId1", RelType("slideLayout"), layout);
    // Shape numbers start at 2 because the root group of the shape tree, written further down, has
    // number 1.
    int id = 2, media = 0;
    for (const Shape& s : slide.shapes) {
        // Deleted shapes are left out before a number is taken. A media shape without a linked
        // video does take a number but writes nothing, which leaves a harmless gap.
        if (s.deleted) continue;
        const std::string sid = std::to_string(id++);
        // The element is left open: a text box closes it at once, while a picture first puts its
        // media link inside.
        const std::string nv =
            "<p:cNvPr id=\"" + sid + "\" name=\"Shape " + sid + "\" descr=\"" + XmlText(s.altText) + "\"";
        if (s.type == ShapeType::TextBox) {
            tree += "<p:sp><p:nvSpPr>" + nv + "/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>" +
                    Xfrm(s) + "<a:noFill/></p:spPr>" + TextBody(s) + "</p:sp>";
        } else if (s.type == ShapeType::Media && !s.linkedVideo.empty()) {
            // Counts the clips of this slide only. Relationship ids are local to a slide, so
            // rIdVideo1 can occur on each slide.
            ++media;
            const std::string m = std::to_string(media);
            // The same file is linked twice: once for the standard a:videoFile element and once
            // for the p14:media extension. Both are external, since the clip stays where it is.
            rels += Rel("rIdVideo" + m, RelType("video"), FileUrl(s.linkedVideo), true);
            rels += Rel("rIdMedia" + m, "http://schemas.microsoft.com/office/2007/relationships/media",
                        FileUrl(s.linkedVideo), true);
            // Each clip has its own relationship id, but all of them point to the one poster part
            // of the slide.
            rels += Rel("rIdPoster" + m, RelType("image"), poster);
            out.hasPoster = true;
            tree +=
                "<p:pic><p:nvPicPr>" + nv +
                "><a:hlinkClick r:id=\"\" action=\"ppaction://media\"/></p:cNvPr>" +
                "<p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr><a:videoFile "
                "r:link=\"rIdVideo" +
                m +
                "\"/><p:extLst><p:ext uri=\"{DAA4B4D4-6D71-4841-9C94-3DE7FCFB9230}\"><p14:media "
                "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" r:link=\"rIdMedia" +
                m + "\"/></p:ext></p:extLst></p:nvPr></p:nvPicPr><p:blipFill><a:blip r:embed=\"rIdPoster" +
                m + "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>" + Xfrm(s) +
                "</p:spPr></p:pic>";
            // Played when the slide is shown; a click pauses and resumes it.
            timing += "<p:video><p:cMediaNode vol=\"80000\"><p:cTn id=\"" + std::to_string(100 + media) +
                      "\" fill=\"hold\" display=\"0\"><p:stCondLst><p:cond "
                      "delay=\"indefinite\"/></p:stCondLst></p:cTn>"
                      "<p:tgtEl><p:spTgt spid=\"" +
                      sid + "\"/></p:tgtEl></p:cMediaNode></p:video>";
            // The media node above has an indefinite delay and so does not start by itself; this
            // node has delay 0 and sends playFrom(0.0) to the same shape. The bases 100, 200 and
            // 300, with 1 for the root, keep the node ids distinct for up to 100 clips on a slide.
            timing += "<p:par><p:cTn id=\"" + std::to_string(200 + media) +
                      "\" fill=\"hold\"><p:stCondLst><p:cond delay=\"0\"/></p:stCondLst><p:childTnLst><p:cmd "
                      "type=\"call\" "
                      "cmd=\"playFrom(0.0)\"><p:cBhvr><p:cTn id=\"" +
                      std::to_string(300 + media) + "\" dur=\"1\" fill=\"hold\"/><p:tgtEl><p:spTgt spid=\"" +
                      sid + "\"/></p:tgtEl></p:cBhvr></p:cmd></p:childTnLst></p:cTn></p:par>";
        }
    }
    out.xml = std::string(kXmlDecl) + "<p:sld xmlns:a=\"" + kDmlNs + "\" xmlns:r=\"" + kRelNs +
              "\" xmlns:p=\"" + kPmlNs +
              "\"><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" "
              "name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
              "<p:grpSpPr/>" +
              tree + "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>";
    // A slide without clips gets no timing element, as the list of child nodes may not be empty.
    if (!timing.empty())
        out.xml +=
            "<p:timing><p:tnLst><p:par><p:cTn id=\"1\" dur=\"indefinite\" restart=\"never\" "
            "nodeType=\"tmRoot\">"
            "<p:childTnLst>" +
            timing + "</p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>";
    out.xml += "</p:sld>";
    out.rels =
        std::string(kXmlDecl) + "<Relationships xmlns=\"" + kPkgRelNs + "\">" + rels + "</Relationships>";
    return out;
}

// A complete theme, which a slide master must refer to. The fill, line, effect and background
// lists repeat similar entries because the format requires at least three in each. NewPackage puts
// the XML declaration in front.
const char* kTheme =
    "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "name=\"Clips\"><a:themeElements>"
    "<a:clrScheme name=\"Clips\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr "
    "val=\"FFFFFF\"/></a:lt1>"
    "<a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr "
    "val=\"EEECE1\"/></a:lt2><a:accent1><a:srgbClr "
    "val=\"4F81BD\"/></a:accent1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2><a:accent3><a:srgbClr "
    "val=\"9BBB59\"/></a:accent3><a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4><a:accent5><a:srgbClr "
    "val=\"4BACC6\"/></a:accent5><a:accent6><a:srgbClr val=\"F79646\"/></a:accent6><a:hlink><a:srgbClr "
    "val=\"0000FF\"/></a:hlink><a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink></a:clrScheme>"
    "<a:fontScheme name=\"Clips\"><a:majorFont><a:latin typeface=\"Liberation Sans\"/><a:ea "
    "typeface=\"\"/><a:cs "
    "typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Liberation Sans\"/><a:ea "
    "typeface=\"\"/><a:cs "
    "typeface=\"\"/></a:minorFont></a:fontScheme><a:fmtScheme name=\"Clips\"><a:fillStyleLst>"
    "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr "
    "val=\"phClr\"/></a:solidFill>"
    "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:fillStyleLst><a:lnStyleLst><a:ln "
    "w=\"9525\"><a:solidFill>"
    "<a:schemeClr val=\"phClr\"/></a:solidFill></a:ln><a:ln w=\"25400\"><a:solidFill><a:schemeClr "
    "val=\"phClr\"/>"
    "</a:solidFill></a:ln><a:ln w=\"38100\"><a:solidFill><a:schemeClr "
    "val=\"phClr\"/></a:solidFill></a:ln></a:lnStyleLst>"
    "<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></"
    "a:effectStyle>"
    "<a:effectStyle><a:effectLst/></a:effectStyle></"
    "a:effectStyleLst><a:bgFillStyleLst><a:solidFill><a:schemeClr "
    "val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr "
    "val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr "
    "val=\"phClr\"/></a:solidFill></a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";

// Belongs to the master alone; the layout and the new slides name masterClrMapping and so take
// their colours through this map.
const char* kClrMap =
    "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
    "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
    "folHlink=\"folHlink\"/>";

// A shape tree holding just its root group, shared by the master and the layout, neither of which
// shows anything of its own.
std::string EmptyTree() {
    return "<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" "
           "name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
           "<p:grpSpPr/></p:spTree></p:cSld>";
}
// Leaves the start tag open so that the caller can add attributes, as the layout does with its
// type; the caller has to write the closing bracket.
std::string PmlRoot(const std::string& name) {
    return "<p:" + name + " xmlns:a=\"" + kDmlNs + "\" xmlns:r=\"" + kRelNs + "\" xmlns:p=\"" + kPmlNs + "\"";
}

// The parts of a new package without slides.
std::map<std::string, std::string> NewPackage() {
    std::map<std::string, std::string> p;
    const std::string decl = kXmlDecl;
    // Both this part and the package relationships below name docProps/core.xml, which is not
    // created here. Save always adds it to a new package; without that step the relationship would
    // lead nowhere.
    p["[Content_Types].xml"] =
        decl +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
        "<Override PartName=\"/ppt/presentation.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.presentationml.presentation.main+xml\"/>"
        "<Override PartName=\"/ppt/slideMasters/slideMaster1.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.presentationml.slideMaster+xml\"/>"
        "<Override PartName=\"/ppt/slideLayouts/slideLayout1.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.presentationml.slideLayout+xml\"/>"
        "<Override PartName=\"/ppt/theme/theme1.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.theme+xml\"/>"
        "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/"
        "vnd.openxmlformats-package.core-properties+xml\"/>"
        "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.extended-properties+xml\"/></Types>";
    p["_rels/.rels"] =
        decl + "<Relationships xmlns=\"" + kPkgRelNs + "\">" +
        Rel("rId1", RelType("officeDocument"), "ppt/presentation.xml") +
        Rel("rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
            "docProps/core.xml") +
        Rel("rId3", RelType("extended-properties"), "docProps/app.xml") + "</Relationships>";
    // The slide list must stay written exactly as an empty, self-closed element, since Save
    // searches for that text. The slide size equals 720 x 540 points, the area in which
    // MakeClipTemplateSlide places its shapes. Master and layout ids begin at 2147483648, above
    // the range for slide ids, and may not repeat each other.
    p["ppt/presentation.xml"] =
        decl + PmlRoot("presentation") +
        "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst><p:sldIdLst/>"
        "<p:sldSz cx=\"9144000\" cy=\"6858000\" type=\"screen4x3\"/><p:notesSz cx=\"6858000\" "
        "cy=\"9144000\"/>"
        "</p:presentation>";
    p["ppt/_rels/presentation.xml.rels"] =
        decl + "<Relationships xmlns=\"" + kPkgRelNs + "\">" +
        Rel("rId1", RelType("slideMaster"), "slideMasters/slideMaster1.xml") +
        Rel("rId2", RelType("theme"), "theme/theme1.xml") + "</Relationships>";
    p["ppt/slideMasters/slideMaster1.xml"] =
        decl + PmlRoot("sldMaster") + ">" + EmptyTree() + kClrMap +
        "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst></p:sldMaster>";
    p["ppt/slideMasters/_rels/slideMaster1.xml.rels"] =
        decl + "<Relationships xmlns=\"" + kPkgRelNs + "\">" +
        Rel("rId1", RelType("slideLayout"), "../slideLayouts/slideLayout1.xml") +
        Rel("rId2", RelType("theme"), "../theme/theme1.xml") + "</Relationships>";
    // Save falls back on this part name when it finds no layout in the package, so the two must
    // agree.
    p["ppt/slideLayouts/slideLayout1.xml"] = decl + PmlRoot("sldLayout") + " type=\"blank\" preserve=\"1\">" +
                                             EmptyTree() +
                                             "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>";
    p["ppt/slideLayouts/_rels/slideLayout1.xml.rels"] =
        decl + "<Relationships xmlns=\"" + kPkgRelNs + "\">" +
        Rel("rId1", RelType("slideMaster"), "../slideMasters/slideMaster1.xml") + "</Relationships>";
    p["ppt/theme/theme1.xml"] = decl + kTheme;
    p["docProps/app.xml"] =
        decl +
        "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
        "<PresentationFormat>On-screen Show (4:3)</PresentationFormat></Properties>";
    return p;
}

// Makes the whole part anew, with the author as both creator and last editor; Save puts it in
// place of an existing one and merges nothing.
std::string CoreProperties(const std::string& author) {
    return std::string(kXmlDecl) +
           "<cp:coreProperties "
           "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:creator>" +
           XmlText(author) + "</dc:creator><cp:lastModifiedBy>" + XmlText(author) +
           "</cp:lastModifiedBy><cp:revision>1</cp:revision>"
           "</cp:coreProperties>";
}

// Looks for the last occurrence, so an insertion before a closing tag lands at the end of the
// list. If the text is not found, it returns false and leaves the string unchanged.
bool InsertBefore(std::string& text, const std::string& closing, const std::string& insert) {
    const std::size_t at = text.rfind(closing);
    if (at == std::string::npos) return false;
    text.insert(at, insert);
    return true;
}

}  // namespace

// Positions are in points. The video spans 30 to 270 across and the text starts at 282, which
// leaves a gap of 12 between them; both start at 90, below the title, which ends at 78.
Slide MakeClipTemplateSlide() {
    Slide slide;
    Shape title;
    title.type = ShapeType::TextBox;
    title.altText = "Transcript title";
    title.left = 12, title.top = 18, title.width = 690, title.height = 60;
    title.fontSize = 44, title.centred = true;
    Shape text;
    text.type = ShapeType::TextBox;
    text.altText = "Transcript text";
    text.left = 282, text.top = 90, text.width = 414, text.height = 40;
    // The height of 40 is just a starting value, because growWithText lets the box fit itself to
    // its text.
    text.fontSize = 14, text.growWithText = true;
    Shape video;
    video.type = ShapeType::Media;
    video.left = 30, video.top = 90, video.width = 240, video.height = 180;
    slide.shapes = {title, text, video};
    return slide;
}

Presentation::Presentation() = default;
Presentation::~Presentation() = default;

// Returns null with a reason in error if the file is no zip archive, a part cannot be read or one
// of three required parts is absent. On success error is left as it was.
std::unique_ptr<Presentation> Presentation::Open(const std::string& path, std::string& error) {
    ZlibEngineEx engine;
    ZipArchive* archive = engine.OpenArchive(path.c_str(), "r");
    if (!archive) {
        error = "not a zip package";
        return nullptr;
    }
    auto deck = std::make_unique<Presentation>();
    // Tells Save to start from the parts read here and not from NewPackage.
    deck->m_opened = true;
    const int count = engine.GetEntryCount(archive);
    for (int i = 0; i < count && i < 10000; ++i) {
        const char* name = engine.GetEntryName(archive, i);
        std::vector<std::uint8_t> bytes;
        if (!name || !*name) continue;
        // A failed read counts as an error only for an entry with a size; empty entries such as
        // folders are kept as parts without content.
        if (!engine.ReadWholeEntry(archive, i, bytes) && engine.GetEntrySize(archive, i) != 0) {
            error = std::string("unreadable part ") + name;
            engine.CloseArchive(archive);
            return nullptr;
        }
        // If a name occurs twice in the archive, the later entry replaces the earlier one.
        deck->m_parts[name].assign(bytes.begin(), bytes.end());
    }
    engine.CloseArchive(archive);
    const auto presentation = deck->m_parts.find("ppt/presentation.xml");
    const auto rels = deck->m_parts.find("ppt/_rels/presentation.xml.rels");
    // Save edits exactly these three parts when it adds slides, so a package lacking one is
    // refused here.
    if (presentation == deck->m_parts.end() || rels == deck->m_parts.end() ||
        !deck->m_parts.count("[Content_Types].xml")) {
        error = "not a presentation";
        return nullptr;
    }
    // Slides in the order of the slide id list, each found through its relationship.
    std::map<std::string, std::string> targets;
    static const std::regex relRe(R"(<Relationship\b[^>]*>)");
    static const std::regex idRe(R"(\bId="([^"]*)\")"), targetRe(R"(\bTarget="([^"]*)\")");
    for (std::sregex_iterator it(rels->second.begin(), rels->second.end(), relRe), end; it != end; ++it) {
        const std::string rel = it->str();
        std::smatch id, target;
        // The closing quote in the search text matters: it accepts a type ending in "/slide" and
        // passes over "/slideMaster" and "/slideLayout".
        if (rel.find("/slide\"") == std::string::npos || !std::regex_search(rel, id, idRe) ||
            !std::regex_search(rel, target, targetRe))
            continue;
        targets[id[1]] = target[1];
    }
    // The word boundary after sldId keeps the surrounding p:sldIdLst element from matching.
    static const std::regex sldIdRe(R"(<p:sldId\b[^>]*\br:id="([^"]*)\")");
    for (std::sregex_iterator it(presentation->second.begin(), presentation->second.end(), sldIdRe), end;
         it != end; ++it) {
        const auto t = targets.find((*it)[1]);
        // An id without a slide relationship is passed over and so not counted by SlideCount.
        // Targets are stored as written in the relationship part.
        if (t != targets.end()) deck->m_slideParts.push_back(t->second);
    }
    return deck;
}

// Counts the slides found by Open and those added since, whether or not they have been saved.
int Presentation::SlideCount() const {
    return static_cast<int>(m_slideParts.size() + m_newSlides.size());
}

// Stores a copy and returns a reference to it, so changes made through the reference reach the
// next Save, while changes to the argument do not.
Slide& Presentation::AddSlide(const Slide& slide) {
    m_newSlides.push_back(slide);
    return m_newSlides.back();
}

bool Presentation::Save(const std::string& path) const {
    std::map<std::string, std::string> parts = m_opened ? m_parts : NewPackage();
    // These references stay valid while slides and posters are added below, because inserting into
    // a std::map does not move its elements.
    std::string& types = parts["[Content_Types].xml"];
    std::string& presentation = parts["ppt/presentation.xml"];
    std::string& rels = parts["ppt/_rels/presentation.xml.rels"];

    // The layout of new slides: the first layout of the package.
    std::string layout = "../slideLayouts/slideLayout1.xml";
    // The map is sorted by name, so the first match is the lowest in text order: slideLayout10.xml
    // comes before slideLayout2.xml. The folder is rewritten because the target is read relative
    // to ppt/slides.
    for (const auto& [name, bytes] : parts)
        if (name.rfind("ppt/slideLayouts/slideLayout", 0) == 0 && name.find("/_rels/") == std::string::npos) {
            layout = "../slideLayouts/" + name.substr(std::string("ppt/slideLayouts/").size());
            break;
        }
    // Numbers above every slide part, slide id and relationship of the package.
    int partNumber = 0;
    // With slide1.xml, slide2.xml and slide7.xml present, the first new slide becomes slide8.xml;
    // gaps are not filled, so no existing part is overwritten.
    for (const auto& [name, bytes] : parts) {
        std::smatch m;
        static const std::regex slideRe(R"(^ppt/slides/slide(\d+)\.xml$)");
        if (std::regex_match(name, m, slideRe))
            partNumber = std::max(partNumber, std::atoi(m[1].str().c_str()));
    }
    // Slide ids start at 256 in this format, hence 255 as the value before the first. The pattern
    // wants digits, so in id="258" r:id="rId3" it takes 258, and the next slide gets 259.
    long long slideId = 255;
    static const std::regex sldIdRe(R"(<p:sldId\b[^>]*\bid="(\d+)\")");
    for (std::sregex_iterator it(presentation.begin(), presentation.end(), sldIdRe), end; it != end; ++it)
        slideId = std::max(slideId, std::atoll((*it)[1].str().c_str()));

    std::string newIds, newRels, newTypes;
    int n = 0;
    for (const Slide& slide : m_newSlides) {
        // One number names the slide part, its relationships, its poster and its relationship id.
        // As it lies above the existing slide numbers, slides added to a package that was saved
        // here earlier do not repeat its rIdClipSlide ids, provided its slide parts kept their
        // names.
        const std::string number = std::to_string(++partNumber);
        const std::string posterName = "clipposter" + number + ".png";
        const SlideParts sp = WriteSlide(slide, layout, "../media/" + posterName);
        parts["ppt/slides/slide" + number + ".xml"] = sp.xml;
        parts["ppt/slides/_rels/slide" + number + ".xml.rels"] = sp.rels;
        if (sp.hasPoster) parts["ppt/media/" + posterName] = PosterPng();
        const std::string rid = "rIdClipSlide" + number;
        newRels += Rel(rid, RelType("slide"), "slides/slide" + number + ".xml");
        newIds += "<p:sldId id=\"" + std::to_string(++slideId) + "\" r:id=\"" + rid + "\"/>";
        newTypes +=
            "<Override PartName=\"/ppt/slides/slide" + number + ".xml\" ContentType=\"" + kSlideType + "\"/>";
        ++n;
    }
    if (n) {
        // An extension may have only one default content type, so png is declared only if the
        // package does not do so yet.
        if (types.find("Extension=\"png\"") == std::string::npos)
            newTypes += "<Default Extension=\"png\" ContentType=\"image/png\"/>";
        // A part without its closing tag ends the save here, before anything has been written to
        // disk.
        if (!InsertBefore(types, "</Types>", newTypes) || !InsertBefore(rels, "</Relationships>", newRels))
            return false;
        // Three cases: an empty list, as in a new package, is replaced whole (13 is the length of
        // the search text); an existing list is extended at its end; a missing list is created
        // before p:sldSz, where the format's element order wants it.
        if (presentation.find("<p:sldIdLst/>") != std::string::npos) {
            presentation.replace(presentation.find("<p:sldIdLst/>"), 13,
                                 "<p:sldIdLst>" + newIds + "</p:sldIdLst>");
        } else if (!InsertBefore(presentation, "</p:sldIdLst>", newIds) &&
                   !InsertBefore(presentation, "<p:sldSz", "<p:sldIdLst>" + newIds + "</p:sldIdLst>")) {
            return false;
        }
    }
    // An opened package without this part stays without it, since its content types and
    // relationships need not mention one.
    if (!m_opened || parts.count("docProps/core.xml")) parts["docProps/core.xml"] = CoreProperties(m_author);

    // The zip engine packs files: write the parts into a private folder first, in the process's
    // own temporary folder.
    const std::string temp = plat::sys::processTempFolder();
    // The name is joined on directly, so the temporary folder's path must end in a separator for
    // the new folder to lie inside it. mkdtemp replaces the six X characters in the string itself
    // and creates the folder for this user only.
    std::string pattern = temp + "pptxXXXXXX";
    if (temp.empty() || !mkdtemp(pattern.data())) return false;
    const fs::path folder = pattern;
    std::vector<std::string> files, names;
    bool ok = true;
    int index = 0;
    for (const auto& [name, bytes] : parts) {
        // Files are named by a running number because part names contain slashes and would need
        // subfolders; files and names keep the same index, which ties each file to its part.
        const fs::path file = folder / std::to_string(index++);
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ok = ok && out.good();
        files.push_back(file.string());
        names.push_back(name);
    }
    // [Content_Types].xml first, as readers of the format expect.
    std::vector<const char*> src, entry;
    // Two passes put that part in front whatever the map order. The pointers refer to strings
    // inside files and names, so neither vector may change until packing is done.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == "[Content_Types].xml")
            src.push_back(files[i].c_str()), entry.push_back(names[i].c_str());
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] != "[Content_Types].xml")
            src.push_back(files[i].c_str()), entry.push_back(names[i].c_str());
    if (ok) {
        // The package is packed beside its place and renamed over it. Names are the program's
        // Windows-1252 text: the rename takes the file system's names for them.
        const std::string temp = path + ".~part";
        ZlibEngineEx engine;
        ok = engine.ZIPcompressEx(static_cast<int>(src.size()), src.data(), entry.data(), temp.c_str(), 6) ==
             0;
        const std::optional<std::string> hostTemp = plat::fs::hostPath(temp);
        const std::optional<std::string> hostTarget = plat::fs::hostPath(path);
        // A name that cannot be turned into a file system name makes the save fail; the check also
        // guards the two dereferences below.
        ok = ok && hostTemp && hostTarget;
        std::error_code ec;
        // Both names are in the same folder, so the finished file takes the place of an older one
        // in a single step. Until then the old file remains untouched.
        if (ok) fs::rename(*hostTemp, *hostTarget, ec);
        ok = ok && !ec;
        // Any failure, in packing, naming or renaming, removes the partly made file and leaves the
        // target as it was.
        if (!ok) plat::fs::removeFile(temp);
    }
    std::error_code ec;
    // Runs after success and failure alike. The error code keeps it from throwing, and its outcome
    // does not affect the result, as the package is already in place or already given up.
    fs::remove_all(folder, ec);
    return ok;
}

}  // namespace office
