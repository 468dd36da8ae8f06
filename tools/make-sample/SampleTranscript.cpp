#include "tools/make-sample/SampleTranscript.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/fs/FileSystem.h"
#include "transcript/RawTXFile.h"
#include "transcript/TXAuxData.h"
#include "transcript/TXWriteFile.h"
#include "transcript/TranscriptPage.h"

namespace sample {

namespace {

constexpr int kLinesPerPage = 25;
constexpr std::uint32_t kFirstPageNumber = 1;

using SLines = std::vector<std::unique_ptr<CNumberedLine>>;

// One line of testimony before it is laid out on pages.
struct SSpoken {
    const char* text;
    const char* label;  // speaker label of a colloquy line, or null
};

// The examination: questions and answers with a few objections between them.
const std::vector<SSpoken>& Examination() {
    static const std::vector<SSpoken> lines = {
        {"EXAMINATION", nullptr},
        {"BY MS. TREGARTHEN:", nullptr},
        {"Q. Good morning. Would you state your full name for the record?", nullptr},
        {"A. Marisol Adaire Quenby.", nullptr},
        {"Q. Ms. Quenby, where are you employed?", nullptr},
        {"A. At the Coldmere Freight depot on Lantern Quay.", nullptr},
        {"Q. How long have you worked there?", nullptr},
        {"A. Eleven years this spring.", nullptr},
        {"Q. What is your position?", nullptr},
        {"A. I am the night dispatcher. I assign the trailers to the bays", nullptr},
        {"and sign off the loading sheets.", nullptr},
        {"Q. Were you working on the night of the ninth of February?", nullptr},
        {"A. Yes, from six in the evening until six the next morning.", nullptr},
        {"Q. Did you see Mr. Vesey that night?", nullptr},
        {"A. I did. He came in around ten to collect his route papers.", nullptr},
        {"Q. Describe the loading bay when he arrived.", nullptr},
        {"A. Bay four was wet. The drain had backed up again and there was", nullptr},
        {"a film of diesel near the ramp.", nullptr},
        {"MR. ABERNATHY: Objection. Foundation. She has not said she", "ABERNATHY"},
        {"inspected the drain.", nullptr},
        {"MS. TREGARTHEN: You may answer.", "TREGARTHEN"},
        {"A. I walked past it twice that night. You could smell it.", nullptr},
        {"Q. Had the drain been reported before?", nullptr},
        {"A. Three times that I know of. I wrote two of the reports myself.", nullptr},
        {"Q. What happened to those reports?", nullptr},
        {"A. They went into the maintenance tray in the yard office.", nullptr},
        {"Q. Did anyone come to fix the drain?", nullptr},
        {"A. Not before the ninth. A crew came the following week.", nullptr},
        {"Q. Where were you when Mr. Vesey fell?", nullptr},
        {"A. In the dispatch booth, about forty feet away.", nullptr},
        {"Q. What did you see?", nullptr},
        {"A. He stepped off the ramp with a crate on his shoulder and his", nullptr},
        {"feet went out from under him. He landed on his left side.", nullptr},
        {"Q. What did you do next?", nullptr},
        {"A. I called the yard supervisor, Mr. Pellow, and then the", nullptr},
        {"ambulance. I stayed with Mr. Vesey until they came.", nullptr},
        {"Q. Did Mr. Pellow say anything when he arrived?", nullptr},
        {"MR. ABERNATHY: Objection. Hearsay.", "ABERNATHY"},
        {"MS. TREGARTHEN: It goes to notice. You may answer.", "TREGARTHEN"},
        {"A. He said, \"I told them that drain would put someone in", nullptr},
        {"hospital.\"", nullptr},
        {"Q. Were there warning cones or signs near the ramp?", nullptr},
        {"A. No. The cones were stacked by the fuel pumps.", nullptr},
        {"Q. Was the lighting working on bay four?", nullptr},
        {"A. One of the two floodlights was out. It had been out for a", nullptr},
        {"week or so.", nullptr},
        {"Q. Did you fill in an incident report?", nullptr},
        {"A. Yes, that same night, before the end of my shift.", nullptr},
        {"Q. I am handing you what has been marked as Exhibit 7. Do you", nullptr},
        {"recognise it?", nullptr},
        {"A. That is my incident report. That is my signature at the", nullptr},
        {"bottom.", nullptr},
        {"Q. Is it accurate?", nullptr},
        {"A. Yes. I wrote it while it was fresh.", nullptr},
        {"MS. TREGARTHEN: Thank you. I pass the witness.", "TREGARTHEN"},
        {"CROSS-EXAMINATION", nullptr},
        {"BY MR. ABERNATHY:", nullptr},
        {"Q. Ms. Quenby, you did not see the drain back up that night,", nullptr},
        {"did you?", nullptr},
        {"A. I saw the water on the bay. I did not watch it come up.", nullptr},
        {"Q. And Mr. Vesey was carrying a crate that blocked his view of", nullptr},
        {"his feet?", nullptr},
        {"A. It was on his shoulder. I could not say what he could see.", nullptr},
        {"Q. Company policy requires a trolley for crates over twenty", nullptr},
        {"kilos, correct?", nullptr},
        {"A. That is the policy. The trolleys were all out on bay two.", nullptr},
        {"Q. Nothing further.", nullptr},
        {"MS. TREGARTHEN: Nothing further from me.", "TREGARTHEN"},
        {"THE REPORTER: We are off the record at 11:42 a.m.", "REPORTER"},
        {"(Whereupon, the deposition concluded at 11:42 a.m.)", nullptr},
    };
    return lines;
}

// Lines numbered from 1, without labels.
template <std::size_t N>
SLines NumberedLines(const char* const (&texts)[N]) {
    SLines lines;
    int number = 1;
    for (const char* text : texts)
        lines.push_back(std::make_unique<CNumberedLine>(number++, text, std::nullopt));
    return lines;
}

std::unique_ptr<CTranscriptPage> TitlePage(std::uint32_t pageNumber) {
    static const char* const lines[] = {
        "IN THE DISTRICT COURT OF HARROWGATE COUNTY",
        "",
        "HARLAN VESEY,",
        "          Plaintiff,",
        "     v.                              Case No. CV-2023-0417",
        "COLDMERE FREIGHT LTD.,",
        "          Defendant.",
        "",
        "          DEPOSITION OF MARISOL ADAIRE QUENBY",
        "",
        "          Taken on behalf of the Plaintiff",
        "          April 17, 2023, 9:30 a.m.",
        "          14 Saltmarsh Row, Harrowgate",
        "",
        "Reported by: Ottilie Farrand, Certified Shorthand Reporter",
        "Brackwater Reporting",
    };
    return std::make_unique<CTranscriptPage>(pageNumber, TXPAGE_NO_PAGE_NUMBER, NumberedLines(lines));
}

std::unique_ptr<CTranscriptPage> AppearancesPage(std::uint32_t pageNumber) {
    static const char* const lines[] = {
        "APPEARANCES:",
        "",
        "For the Plaintiff:",
        "     DELPHINE TREGARTHEN, ESQ.",
        "     Tregarthen & Moyle",
        "     3 Chandlers Yard, Harrowgate",
        "",
        "For the Defendant:",
        "     CORMAC ABERNATHY, ESQ.",
        "     Abernathy Lisle LLP",
        "     88 Corn Exchange Street, Harrowgate",
        "",
        "Also present: Idris Pellow",
    };
    return std::make_unique<CTranscriptPage>(pageNumber, 0, NumberedLines(lines));
}

std::unique_ptr<CTranscriptPage> CertificatePage(std::uint32_t pageNumber) {
    static const char* const lines[] = {
        "REPORTER'S CERTIFICATE",
        "",
        "I, Ottilie Farrand, certify that the witness was duly sworn,",
        "that the foregoing pages are a true record of the testimony",
        "given, and that I am not related to any party or counsel.",
        "",
        "Dated April 24, 2023.",
        "",
        "          ______________________________",
        "          Ottilie Farrand",
    };
    return std::make_unique<CTranscriptPage>(pageNumber, 0, NumberedLines(lines));
}

// The pages in order, numbered from kFirstPageNumber.
std::vector<std::unique_ptr<CTranscriptPage>> SamplePages() {
    std::uint32_t number = kFirstPageNumber;
    std::vector<std::unique_ptr<CTranscriptPage>> pages;
    pages.push_back(TitlePage(number++));
    pages.push_back(AppearancesPage(number++));
    const std::vector<SSpoken>& spoken = Examination();
    for (std::size_t at = 0; at < spoken.size(); at += kLinesPerPage) {
        SLines lines;
        for (std::size_t i = at; i < spoken.size() && i < at + kLinesPerPage; ++i) {
            std::optional<std::string> label;
            if (spoken[i].label) label = spoken[i].label;
            lines.push_back(std::make_unique<CNumberedLine>(static_cast<int>(i - at + 1), spoken[i].text,
                                                            std::move(label)));
        }
        pages.push_back(std::make_unique<CTranscriptPage>(number++, 0, std::move(lines)));
    }
    pages.push_back(CertificatePage(number++));
    return pages;
}

void FillAuxData(CTXAuxData& aux) {
    aux.m_strTxTitle = "Deposition of Marisol Adaire Quenby";
    aux.m_strVolume = "Volume I";
    aux.m_strWitness = "Marisol Adaire Quenby";
    aux.m_strWitnessFirst = "Marisol";
    aux.m_strWitnessLast = "Quenby";
    aux.m_strInterviewer = "Delphine Tregarthen";
    aux.m_strReporter = "Ottilie Farrand";
    aux.m_strCompany = "Brackwater Reporting";
    aux.m_strCompanyEmail = "desk@brackwater-reporting.example";
    aux.m_strCompanyPhone = "555-0142";
    aux.m_strPlaintiff = "Harlan Vesey";
    aux.m_strDefendant = "Coldmere Freight Ltd.";
    aux.m_strCaseNumber = "CV-2023-0417";
    aux.m_strCaseName = "Vesey v. Coldmere Freight Ltd.";
    aux.m_strJobNumber = "BR-23-0588";
    aux.m_strDocLevelNote = "Exhibit 7 (incident report) was marked during the examination.";
    aux.m_dwTxDate = (2023u << 16) | (4u << 8) | 17u;
    aux.m_dwStatus = 0x100;  // the witness was called by the plaintiff
    aux.SetSplashText("Sample transcript: the names and the case are invented.");
    aux.LoadRtf(EThemeRtf::CoverPage, "SampleCover.rtf",
                "{\\rtf1\\ansi {\\b <CASENAME>}\\par Deposition of <WITNESS>\\par <DATETEXT>\\par "
                "Reported by <REPORTER>, <COMPANY>\\par}");
    aux.m_guidTx = GUID{0x5A3E0417, 0x2023, 0x0417, {0x42, 0x52, 0x23, 0x05, 0x88, 0x00, 0x00, 0x01}};
}

}  // namespace

int SamplePageCount() {
    return static_cast<int>(SamplePages().size());
}

bool WriteSampleTranscript(const std::string& path, const SampleOptions& options, CThemeManager& themes) {
    const std::string bodyPath = path + ".body";
    bool ok = true;
    {
        CTXWriteFile writer;
        ok = writer.Create(bodyPath.c_str());
        for (const auto& page : SamplePages()) {
            if (!ok) break;
            ok = writer.WriteLump(*page);
        }
        ok = writer.Close() && ok;
    }
    if (ok) {
        CTXAuxData aux;
        FillAuxData(aux);
        aux.m_header.m_bEncrypted = options.password.empty() ? 0 : 1;
        aux.m_header.m_strPassword = options.password;
        CRawTXFile raw(themes);
        ok = raw.FinalizeTranscript(bodyPath.c_str(), path.c_str(), {}, aux);
    }
    plat::fs::removeFile(bodyPath);
    return ok;
}

}  // namespace sample
