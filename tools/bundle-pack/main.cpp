// bundle-pack: packs transcripts into a sample bundle package, or checks that a package opens.
//   bundle-pack <output.ptz> <transcript.ptx>...   a bundle of the transcripts, three invented
//                                                  exhibits and links from each transcript
//   bundle-pack --check <package.ptz>              opens it as the viewer does and lists it
#include <cstdio>
#include <string>
#include <vector>

#include "bundle/BundleManager.h"
#include "bundle/BundleXMLDoc.h"
#include "bundle/FileText.h"
#include "bundle/PubBundle.h"
#include "bundle/TranscriptLinks.h"
#include "foundation/TempFolder.h"
#include "foundation/ZlibEngine.h"
#include "platform/fs/FileSystem.h"
#include "printstyles/ThemeManager.h"

namespace {

struct SampleExhibit {
    const char* name;
    const char* title;
};

constexpr SampleExhibit kExhibits[] = {
    {"Ex 1", "Incident report of 14 March"},
    {"Ex 2", "Drain maintenance log"},
    {"Ex 10", "Photograph of loading bay 3"},
};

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

bool addTranscript(CBundleManager& manager, const std::string& source, int number, std::string& guid) {
    CPubBundle* bundle = manager.GetCurrentBundle();
    CPubBundleTranscript transcript;
    transcript.m_nPID = 0;
    transcript.m_strKind = "fact witness";
    transcript.SetTitle(number == 1
                            ? "Deposition of Marisol Adaire Quenby"
                            : "Deposition of Marisol Adaire Quenby (copy " + std::to_string(number) + ")");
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
    descriptor.m_strPlaintiff = "Ilse Vesey";
    descriptor.m_strDefendant = "Coldmere Freight Ltd.";
    descriptor.m_strCaption = "Vesey v. Coldmere Freight Ltd.";
    descriptor.m_strNumber = "CV-2023-0417";
    descriptor.m_strType = "Civil";
    bundle->SetCaseDescriptor(descriptor);
    CPubBundleClient client;
    client.m_strName = "Harrow & Lisle LLP";
    client.m_strReference = "HL-5521";
    bundle->SetClient(client);

    std::vector<std::string> exhibitIds;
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
        exhibitIds.push_back(exhibit.m_strGUID);
    }

    for (std::size_t i = 0; i < transcripts.size(); ++i) {
        std::string guid;
        if (!addTranscript(manager, transcripts[i], static_cast<int>(i + 1), guid)) return 1;
        CTranscriptLinkList list;
        const CContentId id(CContentId::kindTranscript, guid);
        if (!manager.LoadTranscriptLinkList(id, list, true)) return 1;
        const std::unique_ptr<CTranscriptLinks> links = list.GetTranscriptLinks(guid);
        if (!links) return 1;
        XmlDocumentPtr& document = *list.GetDocument();
        appendLink(document, links->GetTranscriptElement(), exhibitIds[0], 1, 3, 5);
        if (i == 0) {
            appendLink(document, links->GetTranscriptElement(), exhibitIds[1], 2, 4, 6);
            appendLink(document, links->GetTranscriptElement(), exhibitIds[2], 2, 10, 12);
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

int check(const std::string& package) {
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
    return bundle->GetTranscriptCount() > 0 && linked > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: bundle-pack <output.ptz> <transcript.ptx>...\n       bundle-pack --check "
                     "<package.ptz>\n");
        return 2;
    }
    const std::string first = argv[1];
    const int result =
        first == "--check" ? check(argv[2]) : pack(first, std::vector<std::string>(argv + 2, argv + argc));
    CBundleManager::DestroyInstance();
    CThemeManager::DestroyThemeMgr(false);
    return result;
}
