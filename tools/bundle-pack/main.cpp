// bundle-pack: packs transcripts into a sample bundle package, or checks that a package opens.
//   bundle-pack <output.ptz> <transcript.ptx>...   a bundle of the transcripts, four invented
//                                                  exhibits and links from each transcript
//   bundle-pack --check <package.ptz> [count]      opens it as the viewer does and lists it;
//                                                  with a count, the bundle must hold that many
//                                                  transcripts
// A transcript "<name>.ptx" takes its title, kind and links from "<name>.links" beside it when
// there is one (make-sample writes them): tab-separated lines "Title <text>", "Kind <kind>" and
// "Link <exhibit name> <page> <first line> <last line>". Without it the title is the file name
// and the transcript gets one link to Ex 1.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/TranscriptLinks.h"
#include "bundle/xml/BundleXMLDoc.h"
#include "foundation/files/FileText.h"
#include "foundation/files/TempFolder.h"
#include "foundation/zip/ZlibEngine.h"
#include "platform/fs/FileSystem.h"
#include "printstyles/ThemeManager.h"

namespace {

struct SampleExhibit {
    const char* name;
    const char* title;
};

constexpr SampleExhibit kExhibits[] = {
    {"Ex 1", "Incident report of 9 February"},
    {"Ex 2", "Drain maintenance log, bay four"},
    {"Ex 10", "Photograph of loading bay four"},
    {"Ex 12", "Report of Dr. Ysolde Marrack Penhallow"},
};

struct LinkSpec {
    std::string exhibit;
    unsigned page = 0, firstLine = 0, lastLine = 0;
};

struct TranscriptSpec {
    std::string title;
    std::string kind = "fact witness";
    std::vector<LinkSpec> links;
};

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
    if (!in) {
        spec.links.push_back({"Ex 1", 1, 3, 5});
        return spec;
    }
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
        } else if (fields.size() == 5 && fields[0] == "Link" && toUnsigned(fields[2], link.page) &&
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

// A placeholder portable exhibit: a zip holding the exhibit's text as "RTF.rtf".
bool writeExhibitFile(const std::string& path, const SampleExhibit& exhibit) {
    CTempFolder temp;
    const std::string rtf = temp.GetPath() + "/RTF.rtf";
    if (!WriteWholeFile(rtf, std::string("{\\rtf1\\ansi {\\b ") + exhibit.name + "}\\par " + exhibit.title +
                                 "\\par (sample exhibit)\\par}")) {
        return false;
    }
    const char* sources[] = {rtf.c_str()};
    const char* names[] = {"RTF.rtf"};
    ZlibEngineEx engine;
    return engine.ZIPcompressEx(1, sources, names, path.c_str(), 6) == 0;
}

void appendLink(XmlDocumentPtr& document, XmlNodePtr transcript, const std::string& exhibitId, unsigned page,
                unsigned firstLine, unsigned lastLine) {
    XmlNodePtr link = transcript.appendChild(document.createElement("TranscriptLink"));
    link.setAttribute("ExhibitID", exhibitId);
    link.setAttribute("ExhibitFile", "");
    link.setAttribute("Action", "");
    for (const char* child : {"StartPoint", "EndPoint", "Title", "Test"})
        link.appendChild(document.createElement(child));
    CTranscriptLink wrapper(document, link);
    const CTranscriptPoint start(page, firstLine, 0), end(page, lastLine, CTranscriptPoint::kEndOfLine);
    wrapper.SetStartPoint(page, firstLine, 0, static_cast<std::int32_t>(start.GetValue()));
    wrapper.SetEndPoint(page, lastLine, CTranscriptPoint::kEndOfLine,
                        static_cast<std::int32_t>(end.GetValue()));
}

bool addTranscript(CBundleManager& manager, const std::string& source, const TranscriptSpec& spec,
                   std::string& guid) {
    CPubBundle* bundle = manager.GetCurrentBundle();
    CPubBundleTranscript transcript;
    transcript.m_nPID = 0;
    transcript.m_strKind = spec.kind;
    transcript.SetTitle(spec.title);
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

    std::map<std::string, std::string> exhibitIds;  // exhibit name -> GUID
    for (const SampleExhibit& sample : kExhibits) {
        CPubBundleExhibit exhibit;
        exhibit.m_strExhibitName = sample.name;
        exhibit.m_strExhibitTitle = sample.title;
        exhibit.UpdateSortKey();
        CPubBundleExhibitItem item;
        item.m_strPath = ".\\Exhibits\\" + exhibit.m_strGUID + ".pex";
        item.m_strPathType = "Relative";
        item.m_strImageType = "PEX";
        exhibit.AddExhibitItem(item);
        if (!writeExhibitFile(manager.GetExhibitsFolder() + exhibit.m_strGUID + ".pex", sample) ||
            !bundle->AddExhibit(exhibit, false))
            return 1;
        exhibitIds[sample.name] = exhibit.m_strGUID;
    }

    for (const std::string& path : transcripts) {
        const std::optional<TranscriptSpec> spec = readTranscriptSpec(path);
        std::string guid;
        if (!spec || !addTranscript(manager, path, *spec, guid)) return 1;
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
            appendLink(document, links->GetTranscriptElement(), exhibit->second, link.page, link.firstLine,
                       link.lastLine);
        }
        if (!list.Save()) return 1;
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
    std::printf("%d transcripts, %d exhibits\n", bundle->GetTranscriptCount(),
                bundle->GetPortableExhibitCount());
    if (expectedTranscripts >= 0 && bundle->GetTranscriptCount() != expectedTranscripts) {
        std::fprintf(stderr, "bundle-pack: %d transcripts listed, %d expected\n",
                     bundle->GetTranscriptCount(), expectedTranscripts);
        return 1;
    }
    return bundle->GetTranscriptCount() > 0 && linked > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: bundle-pack <output.ptz> <transcript.ptx>...\n       bundle-pack --check "
                     "<package.ptz> [count]\n");
        return 2;
    }
    const std::string first = argv[1];
    if (first == "--check" && argc > 4) {
        std::fprintf(stderr, "usage: bundle-pack --check <package.ptz> [count]\n");
        return 2;
    }
    const int result = first == "--check" ? check(argv[2], argc == 4 ? std::atoi(argv[3]) : -1)
                                          : pack(first, std::vector<std::string>(argv + 2, argv + argc));
    CBundleManager::DestroyInstance();
    CThemeManager::DestroyThemeMgr(false);
    return result;
}
