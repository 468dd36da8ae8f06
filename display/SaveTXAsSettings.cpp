/*
 * Holds the process-wide plain-text layout record and style position, the table of fixed styles,
 * and the settings class that moves the record to and from storage. CSaveTXAsSettings keeps no
 * copy of its own: its constructor, Load and Save all work on the objects that SaveTXAsRecord and
 * SaveTXAsPreset return. Construct it first and then call Load, because construction puts the
 * shared values back to their defaults.
 */
#include "display/SaveTXAsSettings.h"

#include <cstdint>

namespace {

// The numbers are matched by position alone, so two swapped arguments still compile. The path
// fields are not set here and keep the record's defaults.
SSaveTXAsRecord style(const char* name, int zeroPad, int digits, int placement, int doubleSpace,
                      int pageBreak, int timestamps, int onLeft, int margin, int leader, int hdrFtr,
                      int force) {
    SSaveTXAsRecord r;
    r.m_strName = name;
    r.m_nZeroPad = zeroPad;
    r.m_nZeroPadSize = digits;
    r.m_nPageLocation = placement;
    r.m_nDoubleSpace = doubleSpace;
    r.m_nPageBreak = pageBreak;
    r.m_nTimestamps = timestamps;
    r.m_nTimestampLeft = onLeft;
    r.m_nLeftMargin = margin;
    r.m_nTextLeader = leader;
    r.m_nHdrFtr = hdrFtr;
    r.m_nForceNums = force;
    return r;
}

// The value passed in doubles as the default, so a missing entry leaves it as it was. The casts
// carry a negative number through the unsigned type and back: -1 goes in as 4294967295 and returns
// as -1.
void readNumber(CKvoSettings& settings, const char* name, int& value) {
    std::uint32_t out = 0;
    settings.ReadDWord(name, out, static_cast<std::uint32_t>(value));
    value = static_cast<int>(out);
}

}  // namespace

// Compares the eleven layout fields and leaves out the name and the path settings, so a record
// without a name can match a named style. "Page Image" and its no-timestamps variant differ in
// m_nTimestamps alone; a new layout field must be added here or such styles would compare equal.
bool SSaveTXAsRecord::SameLayout(const SSaveTXAsRecord& o) const {
    return m_nZeroPad == o.m_nZeroPad && m_nZeroPadSize == o.m_nZeroPadSize &&
           m_nPageLocation == o.m_nPageLocation && m_nDoubleSpace == o.m_nDoubleSpace &&
           m_nPageBreak == o.m_nPageBreak && m_nTimestamps == o.m_nTimestamps &&
           m_nTimestampLeft == o.m_nTimestampLeft && m_nLeftMargin == o.m_nLeftMargin &&
           m_nTextLeader == o.m_nTextLeader && m_nHdrFtr == o.m_nHdrFtr && m_nForceNums == o.m_nForceNums;
}

SSaveTXAsRecord& SaveTXAsRecord() {
    static SSaveTXAsRecord record;
    return record;
}

int& SaveTXAsPreset() {
    static int preset = 0;
    return preset;
}

const std::array<SSaveTXAsRecord, 6>& SaveTXAsStyles() {
    // The order matters because the style position is stored as a number. Positions 0 to 5 index
    // this array; 6 is the custom entry and has no element here.
    static const std::array<SSaveTXAsRecord, 6> styles = {
        style("Amicus", 1, 4, 0, 0, 0, 0, 1, 0, 3, 0, 1),
        style("Page Image", 0, 4, 1, 1, 1, 1, 1, 9, 3, 1, 0),
        style("Page Image - no timestamps", 0, 4, 1, 1, 1, 0, 1, 9, 3, 1, 0),
        style("Page Image - wide", 0, 4, 1, 1, 1, 1, 1, 12, 4, 1, 0),
        style("Summation", 1, 5, 0, 0, 0, 0, 1, 1, 3, 0, 1),
        style("Summation - with page breaks", 1, 5, 0, 0, 1, 0, 1, 1, 3, 0, 1),
    };
    return styles;
}

// Creating a second object also discards whatever the shared record held, including edits not yet
// saved.
CSaveTXAsSettings::CSaveTXAsSettings() {
    SaveTXAsRecord() = SSaveTXAsRecord{};
    SaveTXAsPreset() = 0;
}

bool CSaveTXAsSettings::Load(const char*) {
    CKvoSettings::Load(nullptr);
    SSaveTXAsRecord& r = SaveTXAsRecord();
    readNumber(*this, "ZeroPad", r.m_nZeroPad);
    readNumber(*this, "ZeroPadSize", r.m_nZeroPadSize);
    readNumber(*this, "PageLocation", r.m_nPageLocation);
    readNumber(*this, "DoubleSpace", r.m_nDoubleSpace);
    readNumber(*this, "PageBreak", r.m_nPageBreak);
    readNumber(*this, "Timestamps", r.m_nTimestamps);
    readNumber(*this, "TimestampLeft", r.m_nTimestampLeft);
    readNumber(*this, "LeftMargin", r.m_nLeftMargin);
    readNumber(*this, "TextLeader", r.m_nTextLeader);
    readNumber(*this, "HdrFtr", r.m_nHdrFtr);
    readNumber(*this, "ForceNums", r.m_nForceNums);
    readNumber(*this, "SecurePathSelected", r.m_nSecurePathSelected);
    readNumber(*this, "NonSecurePathSelected", r.m_nNonSecurePathSelected);
    // The default is a separate copy because ReadString writes into the same string that supplies
    // it.
    const std::string path = r.m_strDefaultPath;
    ReadString("DefaultPath", r.m_strDefaultPath, path.c_str(), 256);
    readNumber(*this, "Preset", SaveTXAsPreset());
    return true;
}

bool CSaveTXAsSettings::Save(const char*) {
    CKvoSettings::Save(nullptr);
    const SSaveTXAsRecord& r = SaveTXAsRecord();
    bool ok = WriteInt("ZeroPad", r.m_nZeroPad);
    // The write stands before "&& ok" so that it still runs after an earlier one has failed; the
    // result is true only if each write succeeded.
    ok = WriteInt("ZeroPadSize", r.m_nZeroPadSize) && ok;
    ok = WriteInt("PageLocation", r.m_nPageLocation) && ok;
    ok = WriteInt("DoubleSpace", r.m_nDoubleSpace) && ok;
    ok = WriteInt("PageBreak", r.m_nPageBreak) && ok;
    ok = WriteInt("Timestamps", r.m_nTimestamps) && ok;
    ok = WriteInt("TimestampLeft", r.m_nTimestampLeft) && ok;
    ok = WriteInt("LeftMargin", r.m_nLeftMargin) && ok;
    ok = WriteInt("TextLeader", r.m_nTextLeader) && ok;
    ok = WriteInt("HdrFtr", r.m_nHdrFtr) && ok;
    ok = WriteInt("ForceNums", r.m_nForceNums) && ok;
    ok = WriteInt("SecurePathSelected", r.m_nSecurePathSelected) && ok;
    ok = WriteInt("NonSecurePathSelected", r.m_nNonSecurePathSelected) && ok;
    ok = WriteString("DefaultPath", r.m_strDefaultPath.c_str()) && ok;
    ok = WriteInt("Preset", SaveTXAsPreset()) && ok;
    return ok;
}
