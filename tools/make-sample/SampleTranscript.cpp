/*
 * Turns a built-in table of invented depositions into transcript files, and describes the same
 * depositions without writing anything. Each entry of the table holds the case details and the
 * examination as a flat list of lines. LayOutExamination alone decides on which page and line an
 * entry falls, and the writer, the exhibit links and the plain line listing all go through it, so
 * their positions agree. Writing takes two steps: the pages go into a temporary body file, then
 * that body and the auxiliary data are combined into the finished transcript. The table is built
 * on first use and not changed afterwards; no other state is kept between calls.
 */
#include "tools/make-sample/SampleTranscript.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "platform/fs/FileSystem.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/TXWriteFile.h"
#include "transcript/container/TranscriptPage.h"

namespace sample {

namespace {

// Applies to the examination pages alone; the title, appearances and certificate pages are as long
// as their text. A change here moves every examination line after the first page, and with it the
// link targets and page counts.
constexpr int kLinesPerPage = 25;
// The number given to the title page, not its index. Links count positions from 0, so with this
// value a page's index is its number less one.
constexpr std::uint32_t kFirstPageNumber = 1;

using SLines = std::vector<std::unique_ptr<CNumberedLine>>;

// Everything that differs between the depositions. The examination is one line per entry
// before it is laid out on pages; colloquy lines ("MR. ABERNATHY: ...", "THE REPORTER: ...")
// get their speaker label from the text, and every "Exhibit <n>" mention becomes a link.
struct SDepositionText {
    // Handed out by DescribeDeposition. WriteSampleTranscript takes its path from the caller and
    // does not look at this.
    const char* fileStem;
    const char* witness;  // as on the title page, e.g. "Dr. Ysolde Marrack Penhallow"
    // First and last name are stored apart and not split from the full name, which may carry a
    // title and middle names.
    const char* witnessFirst;
    const char* witnessLast;
    const char* kind;  // bundle transcript kind
    const char* takenOnBehalfOf;
    // The hour and minute are read from the end of this text by TimeOfDateLine, while the date
    // comes from the three numbers below. Nothing compares the two, so a changed date has to be
    // changed in both places.
    const char* dateLine;  // title page, e.g. "April 17, 2023, 9:30 a.m."
    // Packed into one number by FillAuxData, which leaves eight bits each for the month and the
    // day.
    std::uint32_t year, month, day;
    const char* place;
    const char* interviewer;
    const char* reporter;
    const char* reporterTitle;
    const char* company;
    const char* companyEmail;
    const char* companyPhone;
    const char* jobNumber;
    const char* certificateDate;
    const char* alsoPresent;
    const char* note;
    std::uint32_t status;  // 0x100: taken on behalf of the plaintiff
    // Written into the transcript as its identity, so each deposition needs a value of its own.
    GUID guid;
    // One entry is one printed line, already broken to width: nothing wraps it later. Exhibits are
    // looked for entry by entry, so the word "Exhibit" and its number must stay in the same entry
    // to give a link.
    std::vector<const char*> examination;
};

// The position in this list is the deposition index callers pass in. Range checks use
// kDepositionCount and not the size of the list, so adding or removing an entry means changing
// that constant too. The values are matched to the fields by order alone, and many neighbours are
// plain strings, so two swapped ones still compile. The list is a function-local static, which
// lets callers keep references into it.
const std::vector<SDepositionText>& Depositions() {
    static const std::vector<SDepositionText> depositions = {
        {"Vesey-Deposition",
         "Harlan Vesey",
         "Harlan",
         "Vesey",
         "fact witness",
         "the Defendant",
         "April 10, 2023, 1:30 p.m.",
         2023,
         4,
         10,
         "88 Corn Exchange Street, Harrowgate",
         "Cormac Abernathy",
         "Benedikt Ashcombe",
         "Registered Professional Reporter",
         "Brackwater Reporting",
         "desk@brackwater-reporting.example",
         "555-0142",
         "BR-23-0551",
         "April 14, 2023",
         "Ilse Vesey",
         "Exhibit 10 (photograph of loading bay four) was shown to the witness.",
         0,
         GUID{0x5A3E0410, 0x2023, 0x0410, {0x42, 0x52, 0x23, 0x05, 0x51, 0x00, 0x00, 0x01}},
         {
             "EXAMINATION",
             "BY MR. ABERNATHY:",
             "Q. Please state your name for the record.",
             "A. Harlan Vesey.",
             "Q. Mr. Vesey, you understand that you are under oath today?",
             "A. I do.",
             "Q. How long did you drive for Coldmere Freight?",
             "A. Six years, on the coastal routes mostly.",
             "Q. On the ninth of February you reported to the Lantern Quay",
             "depot?",
             "A. Yes, at about ten in the evening.",
             "Q. Why did you go to bay four?",
             "A. My trailer was on bay four. I had one crate left to load by",
             "hand.",
             "Q. Was a trolley available?",
             "A. No. I looked on bay two and they were all in use.",
             "Q. Did you see water on the bay before you stepped onto the ramp?",
             "A. I saw it was wet. I did not see the diesel until I was on the",
             "ground.",
             "Q. How heavy was the crate?",
             "A. The label said twenty-six kilos.",
             "Q. I am showing you what has been marked as Exhibit 10. Do you",
             "recognise the photograph?",
             "A. That is bay four, the morning after. You can see the stain by",
             "the ramp and the floodlight that was out.",
             "Q. Who took this photograph?",
             "A. My sister, Ilse. She came to collect my van.",
             "MS. TREGARTHEN: For the record, the photograph was produced",
             "with the plaintiff's initial disclosures.",
             "Q. Where did you land when you fell?",
             "A. On my left hip and shoulder. The crate went over the edge of",
             "the ramp.",
             "Q. Were you taken to hospital?",
             "A. To Harrowgate County Hospital. I was there four days.",
             "Q. Have you returned to driving?",
             "A. Not yet. My doctor has not cleared me to lift.",
             "Q. Had you ever complained about the drain on bay four yourself?",
             "A. Once, to Mr. Pellow, in January.",
             "Q. In writing?",
             "A. No. I told him at the fuel pumps.",
             "MR. ABERNATHY: I have nothing further.",
             "EXAMINATION",
             "BY MS. TREGARTHEN:",
             "Q. Mr. Vesey, did anyone warn you about bay four that night?",
             "A. No one. There were no cones and no sign.",
             "MS. TREGARTHEN: Nothing further.",
             "THE REPORTER: We are off the record at 3:10 p.m.",
             "(Whereupon, the deposition concluded at 3:10 p.m.)",
         }},
        {"Quenby-Deposition",
         "Marisol Adaire Quenby",
         "Marisol",
         "Quenby",
         "fact witness",
         "the Plaintiff",
         "April 17, 2023, 9:30 a.m.",
         2023,
         4,
         17,
         "14 Saltmarsh Row, Harrowgate",
         "Delphine Tregarthen",
         "Ottilie Farrand",
         "Certified Shorthand Reporter",
         "Brackwater Reporting",
         "desk@brackwater-reporting.example",
         "555-0142",
         "BR-23-0588",
         "April 24, 2023",
         "Idris Pellow",
         "Exhibit 1 (incident report) was marked during the examination.",
         0x100,
         GUID{0x5A3E0417, 0x2023, 0x0417, {0x42, 0x52, 0x23, 0x05, 0x88, 0x00, 0x00, 0x01}},
         {
             "EXAMINATION",
             "BY MS. TREGARTHEN:",
             "Q. Good morning. Would you state your full name for the record?",
             "A. Marisol Adaire Quenby.",
             "Q. Ms. Quenby, where are you employed?",
             "A. At the Coldmere Freight depot on Lantern Quay.",
             "Q. How long have you worked there?",
             "A. Eleven years this spring.",
             "Q. What is your position?",
             "A. I am the night dispatcher. I assign the trailers to the bays",
             "and sign off the loading sheets.",
             "Q. Were you working on the night of the ninth of February?",
             "A. Yes, from six in the evening until six the next morning.",
             "Q. Did you see Mr. Vesey that night?",
             "A. I did. He came in around ten to collect his route papers.",
             "Q. Describe the loading bay when he arrived.",
             "A. Bay four was wet. The drain had backed up again and there was",
             "a film of diesel near the ramp.",
             "MR. ABERNATHY: Objection. Foundation. She has not said she",
             "inspected the drain.",
             "MS. TREGARTHEN: You may answer.",
             "A. I walked past it twice that night. You could smell it.",
             "Q. Had the drain been reported before?",
             "A. Three times that I know of. I wrote two of the reports myself.",
             "Q. What happened to those reports?",
             "A. They went into the maintenance tray in the yard office.",
             "Q. I am showing you Exhibit 2, the drain maintenance log. Are",
             "your reports entered in it?",
             "A. Both of them, on the third and the twentieth of January.",
             "Q. Did anyone come to fix the drain?",
             "A. Not before the ninth. A crew came the following week.",
             "Q. Where were you when Mr. Vesey fell?",
             "A. In the dispatch booth, about forty feet away.",
             "Q. What did you see?",
             "A. He stepped off the ramp with a crate on his shoulder and his",
             "feet went out from under him. He landed on his left side.",
             "Q. What did you do next?",
             "A. I called the yard supervisor, Mr. Pellow, and then the",
             "ambulance. I stayed with Mr. Vesey until they came.",
             "Q. Did Mr. Pellow say anything when he arrived?",
             "MR. ABERNATHY: Objection. Hearsay.",
             "MS. TREGARTHEN: It goes to notice. You may answer.",
             "A. He said, \"I told them that drain would put someone in",
             "hospital.\"",
             "Q. Were there warning cones or signs near the ramp?",
             "A. No. The cones were stacked by the fuel pumps.",
             "Q. Was the lighting working on bay four?",
             "A. One of the two floodlights was out. It had been out for a",
             "week or so.",
             "Q. Did you fill in an incident report?",
             "A. Yes, that same night, before the end of my shift.",
             "Q. I am handing you what has been marked as Exhibit 1. Do you",
             "recognise it?",
             "A. That is my incident report. That is my signature at the",
             "bottom.",
             "Q. Is it accurate?",
             "A. Yes. I wrote it while it was fresh.",
             "MS. TREGARTHEN: Thank you. I pass the witness.",
             "CROSS-EXAMINATION",
             "BY MR. ABERNATHY:",
             "Q. Ms. Quenby, you did not see the drain back up that night,",
             "did you?",
             "A. I saw the water on the bay. I did not watch it come up.",
             "Q. And Mr. Vesey was carrying a crate that blocked his view of",
             "his feet?",
             "A. It was on his shoulder. I could not say what he could see.",
             "Q. Company policy requires a trolley for crates over twenty",
             "kilos, correct?",
             "A. That is the policy. The trolleys were all out on bay two.",
             "Q. Nothing further.",
             "MS. TREGARTHEN: Nothing further from me.",
             "THE REPORTER: We are off the record at 11:42 a.m.",
             "(Whereupon, the deposition concluded at 11:42 a.m.)",
         }},
        {"Penhallow-Deposition",
         "Dr. Ysolde Marrack Penhallow",
         "Ysolde",
         "Penhallow",
         "expert witness",
         "the Defendant",
         "May 8, 2023, 10:00 a.m.",
         2023,
         5,
         8,
         "Gullfoot House, 22 Weir Street, Harrowgate",
         "Cormac Abernathy",
         "Wenna Trevisick",
         "Certified Court Reporter",
         "Saltash Lane Reporters",
         "bookings@saltash-lane.example",
         "555-0187",
         "SL-0923",
         "May 15, 2023",
         "Harlan Vesey",
         "The expert's report was marked as Exhibit 12.",
         0,
         GUID{0x5A3E0508, 0x2023, 0x0508, {0x53, 0x4C, 0x09, 0x23, 0x00, 0x00, 0x00, 0x01}},
         {
             "EXAMINATION",
             "BY MR. ABERNATHY:",
             "Q. Would you state your name and occupation for the record?",
             "A. Ysolde Marrack Penhallow. I am a consulting engineer. I",
             "specialise in the safety of walking surfaces in industrial",
             "premises.",
             "Q. Dr. Penhallow, who retained you in this matter?",
             "A. Tregarthen & Moyle, on behalf of Mr. Vesey.",
             "Q. When were you retained?",
             "A. In late March of this year.",
             "Q. What were you asked to do?",
             "A. To inspect loading bay four at the Lantern Quay depot, to",
             "review the maintenance records, and to give an opinion on the",
             "condition of the ramp on the night of the ninth of February.",
             "Q. I am handing you what has been marked as Exhibit 12. Is this",
             "your report?",
             "A. It is, dated the twenty-first of April.",
             "Q. Does it contain all of the opinions you intend to offer?",
             "A. It does, subject to anything I learn from the remaining",
             "depositions.",
             "Q. When did you inspect the bay?",
             "A. On the fourth of April, with Mr. Pellow present.",
             "Q. That was nearly two months after the fall?",
             "A. Yes. The drain had been cleared by then, so I could not",
             "measure the contamination as it was that night.",
             "Q. Then how did you form a view of the surface that night?",
             "A. From three sources: the photograph marked as Exhibit 10, the",
             "drain maintenance log, and my own tests of the ramp surface.",
             "Q. Let us take the photograph first. What does it show you?",
             "A. A dark film running from the drain grate to the foot of the",
             "ramp, about two metres long. Its edges have the rainbow sheen",
             "of oil on water.",
             "Q. You cannot tell the thickness of the film from a photograph?",
             "A. Not the thickness, no. I can tell you that any such film on",
             "that surface reduces grip a great deal.",
             "Q. What tests did you carry out?",
             "A. Pendulum friction tests on the ramp: dry, wet with clean",
             "water, and wet with water carrying a measured amount of",
             "diesel.",
             "Q. And the results?",
             "A. Dry, the surface is acceptable. With clean water it is",
             "marginal. With the diesel mixture it fell well into the range",
             "we would call a high slip risk.",
             "MR. ABERNATHY: Move to strike everything after \"marginal\" as",
             "beyond the scope of the question.",
             "MS. TREGARTHEN: The question asked for the results. She gave",
             "them.",
             "Q. Dr. Penhallow, did you use diesel from the depot?",
             "A. No. I used a commercial diesel of the same grade.",
             "Q. So you do not know the actual mixture that night?",
             "A. I do not know the exact proportion. I tested a range, and",
             "every mixture in that range gave a high slip risk.",
             "Q. Turn to the maintenance log, Exhibit 2. What did you take",
             "from it?",
             "A. The drain on bay four was reported blocked on the third and",
             "the twentieth of January and again on the first of February.",
             "Each entry is marked \"deferred\". The first repair is dated",
             "the fifteenth of February.",
             "Q. Is a deferred drain repair unusual in a freight yard?",
             "A. A single deferral is not unusual. Three in a month on a bay",
             "in daily use is, in my experience, poor practice.",
             "Q. You have never worked for a freight company, have you?",
             "A. I have inspected more than forty freight and distribution",
             "sites over eighteen years, for owners and for claimants.",
             "Q. What share of your work is for claimants?",
             "A. About half.",
             "Q. Your report says that one of two floodlights was out?",
             "A. Yes. Mr. Pellow confirmed it at the inspection, and it can",
             "be seen in Exhibit 10.",
             "Q. Did the lighting cause the fall?",
             "MS. TREGARTHEN: Objection. Form.",
             "MR. ABERNATHY: You may answer.",
             "A. It did not cause it. It made the film harder to see, and so",
             "harder to avoid.",
             "Q. Would a trolley have prevented the fall?",
             "A. A trolley would have kept his load lower and his hands free",
             "for balance. It would have reduced the risk. It would not have",
             "removed the film.",
             "Q. Did you consider whether Mr. Vesey's footwear played a part?",
             "A. I examined his boots in April. The soles were worn, but",
             "within the range I would expect for a driver's working boot.",
             "Q. Is that in your report?",
             "A. It is, in section five, and in my inspection notes, Exhibit 3.",
             "MR. ABERNATHY: Let us take a five-minute break.",
             "(Recess taken.)",
             "MR. ABERNATHY: Back on the record.",
             "Q. Dr. Penhallow, what are your fees in this matter?",
             "A. My hourly rate is on the last page of the report. To date",
             "the fees come to a little under nine thousand.",
             "Q. Thank you. I have nothing further.",
             "EXAMINATION",
             "BY MS. TREGARTHEN:",
             "Q. Dr. Penhallow, in your opinion, was the ramp on bay four",
             "safe to walk on during the night of the ninth of February?",
             "MR. ABERNATHY: Objection. Calls for speculation.",
             "A. In my opinion, with the drain backed up and the film",
             "present, it was not.",
             "MS. TREGARTHEN: Nothing further.",
             "THE REPORTER: We are off the record at 12:05 p.m.",
             "(Whereupon, the deposition concluded at 12:05 p.m.)",
         }},
    };
    return depositions;
}

// "Ex <n>" for each "Exhibit <n>" the line mentions.
std::vector<std::string> ExhibitMentions(const std::string& text) {
    // Mentions are kept in text order and repeats are not removed: a line naming the same exhibit
    // twice gives two names, and so two links.
    std::vector<std::string> names;
    // The trailing space is part of the match, so "Exhibits" is not found. The search is
    // case-sensitive as well.
    static const std::string word = "Exhibit ";
    // Starting again one character after the last match is enough to move on, and it still finds a
    // second mention on the same line.
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        // Moves over the digits and stops at the first other character, so "Exhibit 10. Do you"
        // gives "Ex 10" without the full stop.
        std::size_t end = at + word.size();
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        // Without a digit after the space, end has not moved and the mention is skipped; "Exhibit
        // A" gives no name.
        if (end > at + word.size())
            names.push_back("Ex " + text.substr(at + word.size(), end - at - word.size()));
    }
    return names;
}

// Lines numbered from 1, without labels.
SLines NumberedLines(const std::vector<std::string>& texts) {
    SLines lines;
    int number = 1;
    for (const std::string& text : texts)
        lines.push_back(std::make_unique<CNumberedLine>(number++, text, std::nullopt));
    return lines;
}

// Works on its own copy, so the table's text keeps its mixed case. The cast to unsigned char is
// needed because std::toupper is undefined for negative values, which a plain char can hold.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Carries a page number like the other pages, but with the flag TXPAGE_NO_PAGE_NUMBER where they
// pass 0. The number is still used up, so the appearances page gets the next one.
std::unique_ptr<CTranscriptPage> TitlePage(const SDepositionText& d, std::uint32_t pageNumber) {
    // The std::string around some of the literals is required: two plain character pointers cannot
    // be added, so one side of the first plus must be a string.
    const std::vector<std::string> lines = {
        "IN THE DISTRICT COURT OF HARROWGATE COUNTY",
        "",
        "HARLAN VESEY,",
        "          Plaintiff,",
        "     v.                              Case No. CV-2023-0417",
        "COLDMERE FREIGHT LTD.,",
        "          Defendant.",
        "",
        "          DEPOSITION OF " + Upper(d.witness),
        "",
        std::string("          Taken on behalf of ") + d.takenOnBehalfOf,
        std::string("          ") + d.dateLine,
        std::string("          ") + d.place,
        "",
        std::string("Reported by: ") + d.reporter + ", " + d.reporterTitle,
        d.company,
    };
    return std::make_unique<CTranscriptPage>(pageNumber, TXPAGE_NO_PAGE_NUMBER, NumberedLines(lines));
}

// Counsel for both sides are the same in every deposition, as all belong to one case; the table
// supplies just the last line.
std::unique_ptr<CTranscriptPage> AppearancesPage(const SDepositionText& d, std::uint32_t pageNumber) {
    const std::vector<std::string> lines = {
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
        std::string("Also present: ") + d.alsoPresent,
    };
    return std::make_unique<CTranscriptPage>(pageNumber, 0, NumberedLines(lines));
}

// The reporter's name appears twice, in the oath and under the signature line, both from the same
// field, so they cannot differ.
std::unique_ptr<CTranscriptPage> CertificatePage(const SDepositionText& d, std::uint32_t pageNumber) {
    const std::vector<std::string> lines = {
        "REPORTER'S CERTIFICATE",
        "",
        std::string("I, ") + d.reporter + ", certify that the witness was duly sworn,",
        "that the foregoing pages are a true record of the testimony",
        "given, and that I am not related to any party or counsel.",
        "",
        std::string("Dated ") + d.certificateDate + ".",
        "",
        "          ______________________________",
        std::string("          ") + d.reporter,
    };
    return std::make_unique<CTranscriptPage>(pageNumber, 0, NumberedLines(lines));
}

// Calls `line(pageNumber, lineNumber, text)` for every examination line as it is laid out, and
// gives the number of examination pages.
template <typename Visit>
std::uint32_t LayOutExamination(const SDepositionText& d, std::uint32_t firstPage, Visit line) {
    const std::size_t count = d.examination.size();
    for (std::size_t i = 0; i < count; ++i)
        line(firstPage + static_cast<std::uint32_t>(i / kLinesPerPage),
             static_cast<int>(i % kLinesPerPage + 1), std::string(d.examination[i]));
    // Division rounded up, so a part-filled last page counts: 48 entries give 72 / 25 = 2 pages,
    // 50 give 74 / 25 = 2, and 51 give 75 / 25 = 3. No entries give 0.
    return static_cast<std::uint32_t>((count + kLinesPerPage - 1) / kLinesPerPage);
}

// The pages in order, numbered from kFirstPageNumber.
std::vector<std::unique_ptr<CTranscriptPage>> SamplePages(const SDepositionText& d) {
    // Goes up by one with each page made, so the calls below must stay in page order: title 1,
    // appearances 2, first examination page 3.
    std::uint32_t number = kFirstPageNumber;
    std::vector<std::unique_ptr<CTranscriptPage>> pages;
    pages.push_back(TitlePage(d, number++));
    pages.push_back(AppearancesPage(d, number++));
    // Lines are gathered per page first, because a page takes its complete set of lines when it is
    // constructed.
    std::vector<SLines> examination;
    // Lays out from page 0 here, so that the page handed to the callback is directly a subscript
    // of the examination list. DescribeDeposition starts from 2 instead, as it needs positions in
    // the whole transcript.
    const std::uint32_t examPages =
        LayOutExamination(d, 0, [&](std::uint32_t page, int line, std::string text) {
            // Lines arrive in order, so the list grows by one page at a time, when the first line
            // of a new page comes in.
            if (page >= examination.size()) examination.resize(page + 1);
            // A line's label holds its time stamp; the sample's depositions have none (a
            // colloquy line's speaker is read from its text).
            examination[page].push_back(std::make_unique<CNumberedLine>(line, std::move(text), std::nullopt));
        });
    // The page count equals the size of the examination list, since each counted page received at
    // least one line. Each set of lines is moved into its page and is not usable here afterwards.
    for (std::uint32_t i = 0; i < examPages; ++i)
        pages.push_back(std::make_unique<CTranscriptPage>(number++, 0, std::move(examination[i])));
    // Has to come last: the page count in DescribeDeposition allows for one page after the
    // examination.
    pages.push_back(CertificatePage(d, number++));
    return pages;
}

// Copies the deposition's own details and adds what all of them share: the parties, case number,
// case name, volume, splash text and cover. The header's password fields are left to
// WriteSampleTranscript, which knows the options.
void FillAuxData(const SDepositionText& d, CTXAuxData& aux) {
    // DescribeDeposition builds the same title for its callers; change both together, or the
    // described title no longer matches the one in the file.
    aux.m_strTxTitle = std::string("Deposition of ") + d.witness;
    aux.m_strVolume = "Volume I";
    aux.m_strWitness = d.witness;
    aux.m_strWitnessFirst = d.witnessFirst;
    aux.m_strWitnessLast = d.witnessLast;
    aux.m_strInterviewer = d.interviewer;
    aux.m_strReporter = d.reporter;
    aux.m_strCompany = d.company;
    aux.m_strCompanyEmail = d.companyEmail;
    aux.m_strCompanyPhone = d.companyPhone;
    aux.m_strPlaintiff = "Harlan Vesey";
    aux.m_strDefendant = "Coldmere Freight Ltd.";
    aux.m_strCaseNumber = "CV-2023-0417";
    aux.m_strCaseName = "Vesey v. Coldmere Freight Ltd.";
    aux.m_strJobNumber = d.jobNumber;
    aux.m_strDocLevelNote = d.note;
    // Year in the upper 16 bits, month in the next 8, day in the lowest 8. April 17, 2023 becomes
    // 0x07E70411: 0x07E7 is 2023, 0x04 the month and 0x11 the day.
    aux.m_dwTxDate = (d.year << 16) | (d.month << 8) | d.day;
    aux.m_dwStatus = d.status;
    aux.SetSplashText("Sample transcript: the names and the case are invented.");
    // The words in angle brackets are passed on as they stand; this function puts no values in
    // their place. The doubled backslashes are C++ escapes for the single ones RTF needs.
    aux.LoadRtf(EThemeRtf::CoverPage, "SampleCover.rtf",
                "{\\rtf1\\ansi {\\b <CASENAME>}\\par Deposition of <WITNESS>\\par <DATETEXT>\\par "
                "Reported by <REPORTER>, <COMPANY>\\par}");
    // A constant from the table and not a fresh value, so writing the same deposition again gives
    // a transcript with the same identity.
    aux.m_guidTx = d.guid;
}

// The time of a date line that ends in one, as "April 10, 2023, 1:30 p.m.": hour (0 to 23)
// and minute; 0:00 when the line gives none.
void TimeOfDateLine(const std::string& line, int& hour, int& minute) {
    // Set before anything is parsed, so the early return below leaves 0:00 and never a half-read
    // time.
    hour = minute = 0;
    // The last comma is the one before the time: in "April 10, 2023, 1:30 p.m." it leaves "1:30
    // p.m.". In a line ending with the date it leaves "2023", from which sscanf reads one number
    // instead of two, and the time stays 0:00.
    const std::size_t comma = line.rfind(", ");
    int h = 0, m = 0;
    // The test for a missing comma must stand first; it keeps the pointer sum after it from being
    // worked out with npos.
    if (comma == std::string::npos || std::sscanf(line.c_str() + comma + 2, "%d:%d", &h, &m) != 2 || h < 1 ||
        h > 12 || m < 0 || m > 59)
        return;
    // Anything without "p.m." after the last comma counts as morning, including a time with no
    // suffix.
    const bool afternoon = line.find("p.m.", comma) != std::string::npos;
    // The remainder turns 12 into 0 before the afternoon is added: 12:05 p.m. gives 0 + 12 = 12,
    // 12:05 a.m. gives 0, and 1:30 p.m. gives 1 + 12 = 13.
    hour = h % 12 + (afternoon ? 12 : 0);
    minute = m;
}

// Every public function here checks with this before it indexes the table, because the vector's
// operator[] does no check of its own.
bool InRange(int deposition) {
    return deposition >= 0 && deposition < kDepositionCount;
}

}  // namespace

// Works from the table alone, so it can be called before or without writing a transcript. An index
// out of range gives a default-constructed description and no error.
SampleDeposition DescribeDeposition(int index) {
    SampleDeposition out;
    if (!InRange(index)) return out;
    const SDepositionText& d = Depositions()[static_cast<std::size_t>(index)];
    out.fileStem = d.fileStem;
    out.title = std::string("Deposition of ") + d.witness;
    out.witness = d.witness;
    out.kind = d.kind;
    out.year = static_cast<int>(d.year);
    out.month = static_cast<int>(d.month);
    out.day = static_cast<int>(d.day);
    TimeOfDateLine(d.dateLine, out.hour, out.minute);
    // Title and appearances come first; the certificate follows the examination. A link names
    // its page by index (the page's position in the transcript), not by the printed number.
    const std::uint32_t firstExamPageIndex = 2;
    const std::uint32_t examPages =
        LayOutExamination(d, firstExamPageIndex, [&](std::uint32_t page, int line, const std::string& text) {
            for (const std::string& exhibit : ExhibitMentions(text))
                out.links.push_back(
                    {exhibit, page, static_cast<unsigned>(line), static_cast<unsigned>(line)});
        });
    // The three extra pages are title, appearances and certificate. The first deposition has 48
    // lines, so 2 examination pages and 5 in all, at indexes 0 to 4. A page added to SamplePages
    // must be counted here as well.
    out.pageCount = static_cast<int>(examPages) + 3;
    return out;
}

// Builds the whole description, links included, to read one number from it; a caller that needs
// more than the count does better to keep the description.
int SamplePageCount(int deposition) {
    return InRange(deposition) ? DescribeDeposition(deposition).pageCount : 0;
}

// Gives page index and line in the same terms as the links of DescribeDeposition, so a link can be
// matched to its text. The text is as in the table, with its "Q." and "A." marks, and an index out
// of range gives an empty list.
std::vector<SampleLine> ExaminationLines(int index) {
    std::vector<SampleLine> lines;
    if (!InRange(index)) return lines;
    // The examination follows the title and appearances pages.
    const std::uint32_t firstExamPageIndex = 2;
    LayOutExamination(Depositions()[static_cast<std::size_t>(index)], firstExamPageIndex,
                      [&](std::uint32_t page, int line, std::string text) {
                          lines.push_back({page, static_cast<unsigned>(line), std::move(text)});
                      });
    return lines;
}

// Returns false for an unknown deposition before any file is touched, and otherwise false as soon
// as one step has failed, with the later writing steps left out.
bool WriteSampleTranscript(const std::string& path, const SampleOptions& options, CThemeManager& themes) {
    if (!InRange(options.deposition)) return false;
    const SDepositionText& d = Depositions()[static_cast<std::size_t>(options.deposition)];
    // Lies beside the target and is deleted at the end, so a file that already has this name does
    // not survive the call.
    const std::string bodyPath = path + ".body";
    bool ok = true;
    {
        // The inner block ends the writer's life before the body file is read by
        // FinalizeTranscript and then deleted.
        CTXWriteFile writer;
        ok = writer.Create(bodyPath.c_str());
        for (const auto& page : SamplePages(d)) {
            // Covers a failed Create as well as a failed page: no further page is written after
            // the first failure.
            if (!ok) break;
            ok = writer.WriteLump(*page);
        }
        // Close stands on the left so that it runs even when ok is already false; the other way
        // round, the short circuit would skip it. A failing Close also makes the result false, and
        // an earlier failure is not overwritten.
        ok = writer.Close() && ok;
    }
    if (ok) {
        CTXAuxData aux;
        FillAuxData(d, aux);
        // Flag and password are set as a pair from the same option, so an empty password means a
        // transcript not marked as encrypted.
        aux.m_header.m_bEncrypted = options.password.empty() ? 0 : 1;
        aux.m_header.m_strPassword = options.password;
        CRawTXFile raw(themes);
        ok = raw.FinalizeTranscript(bodyPath.c_str(), path.c_str(), {}, aux);
    }
    // Reached after success and failure alike, and it does not affect the result. The target path
    // is not cleaned up here, so after a failure a caller should not rely on what is there.
    plat::fs::removeFile(bodyPath);
    return ok;
}

}  // namespace sample
