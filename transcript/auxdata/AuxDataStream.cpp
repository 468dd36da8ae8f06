/*
 * Reads and writes the aux data of a transcript, a versioned binary stream whose groups follow one
 * another in fixed order. For reading, the item is loaded whole and a parser moves one bounded
 * cursor through it, filling a CTXAuxData and taking later groups only when the version number is
 * high enough. The theme group also picks the theme that receives the print setups of this and
 * later groups. Writing uses the current layout only, so its field order must stay in step with
 * the parser's. The public read calls turn standard exceptions into their failure value.
 */
#include "transcript/auxdata/AuxDataStream.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "devkit/VXLogger.h"
#include "foundation/files/XFile.h"
#include "foundation/text/GuidText.h"
#include "foundation/text/LogLocation.h"
#include "printstyles/ThemeManager.h"
#include "transcript/auxdata/AuxStreamIO.h"
#include "transcript/auxdata/PrintSetupBlocks.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"

namespace {

// Print types of the setups stored in the theme group, in stream order.
constexpr int kThemeGroupTypes[] = {1, 2, 3, 5, 7, 6};
// Rest names the same two types when it reads these blocks, so both places must change together.
constexpr int kSecondBlockTypes[] = {1, 2};
constexpr int kWitnessCertificateType = 25;
// Room of the stored theme name as the reader keeps it, and the cap the writer applies.
constexpr std::size_t kThemeNameKept = 128;
// One byte below what the reader keeps, so a name written here is never cut on reading and the
// cursor lands exactly on the field behind it.
constexpr std::size_t kThemeNameCap = 127;
// The print-setup groups are read only when more than this lies between them and the end.
constexpr std::size_t kSetupGroupSlack = 12;
constexpr std::uint32_t kFlagBitsSinceV5 = 0x10 | 0x100;

// Gate for the object table: ObjectGroup stops at the first kind not listed here. A new kind must
// be added, or streams holding it are read only in part.
bool ValidObjectKind(std::uint32_t kind) {
    return kind == TXOBJ_COVERPAGE || kind == TXOBJ_ERRATASHEET || kind == TXOBJ_STATIONERY ||
           kind == TXOBJ_SIGNATURE || kind == TXOBJ_EMAILTEXT || kind == TXOBJ_WITNESSCERT;
}

// The buffer holds the 36 characters of a GUID in dashed form without braces, plus the terminating
// zero.
std::string GuidText(const GUID& id) {
    char text[37];
    GuidToString(id, text);
    return text;
}

// Takes 4 + 2 + 2 + 8 = 16 bytes field by field, so the layout of the struct in memory plays no
// part. After a short read the first fields may already have been changed.
bool ReadGuid(CAuxReadCursor& in, GUID& id) {
    std::vector<std::uint8_t> tail;
    if (!in.U32(id.data1) || !in.U16(id.data2) || !in.U16(id.data3) || !in.Bytes(8, tail)) return false;
    std::copy(tail.begin(), tail.end(), id.data4.begin());
    return true;
}

void WriteGuid(CAuxWriteBuffer& out, const GUID& id) {
    out.U32(id.data1);
    out.U16(id.data2);
    out.U16(id.data3);
    out.Bytes(id.data4.data(), id.data4.size());
}

// A text of which at most `room` bytes are kept and the position moves on by the bytes kept,
// as the theme name and the second carried text have always been read.
bool ReadTextAdvancingKept(CAuxReadCursor& in, std::string& out, std::size_t room) {
    // With a room of 128 and a stored length of 300, 128 bytes are read and the next field is
    // taken from the byte right behind them. This is why the writer must cap such texts itself.
    std::uint16_t length = 0;
    if (!in.U16(length)) return false;
    std::vector<std::uint8_t> bytes;
    if (!in.Bytes(std::min<std::size_t>(length, room), bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    // Cuts the text at its first zero byte, while the cursor has already passed all the bytes that
    // were read.
    out.resize(std::strlen(out.c_str()));
    return true;
}

// An empty block leaves the text cleared, that is absent. WriteRtfBlock stores an absent text as
// length zero, so the two states agree after a round trip.
bool ReadRtfBlock(CAuxReadCursor& in, STXRtfText& rtf) {
    std::vector<std::uint8_t> bytes;
    if (!in.Block(bytes)) return false;
    rtf.Clear();
    if (!bytes.empty()) rtf.Set(std::string(bytes.begin(), bytes.end()));
    return true;
}

void WriteRtfBlock(CAuxWriteBuffer& out, const STXRtfText& rtf) {
    out.U32(static_cast<std::uint32_t>(rtf.IsPresent() ? rtf.text.size() : 0));
    if (rtf.IsPresent()) out.Bytes(rtf.text.data(), rtf.text.size());
}

// Parses one stream into a record. Each group reads through the bounded cursor, so any short
// read fails the cursor and with it the whole stream.
class CAuxStreamParser {
public:
    // The bytes after the item matter only to RoomForSetups. ReadWhole passes the size of the
    // file's trailer; the shorter readings never reach a print setup and pass 0.
    CAuxStreamParser(CAuxReadCursor& in, CTXAuxData& aux, std::uint64_t bytesAfterItem)
        : m_in(in), m_aux(aux), m_bytesAfterItem(bytesAfterItem) {}

    bool Version(std::uint32_t& version);
    bool ThroughVersion11(std::uint16_t& mark);
    bool ThroughGuid(std::uint16_t& mark);
    bool Rest(CThemeManager& themes, const SAuxReadOptions& options);
    // ReadWhole calls this on success, on failure and on an exception. The pointer is null when
    // the setups went straight into the theme.
    void ReleaseThemeCopy(CThemeManager& themes) { themes.DeleteCopy(m_themeCopy); }

private:
    bool EarlyGroups(std::uint16_t& mark);
    bool HdrFtrAndMark(std::uint16_t& mark);
    bool StructureItems();
    bool StructureItem(int level);
    bool TitleGroup();
    bool PeopleGroup();
    bool SignatureGroup();
    bool Signature(SScxSignature& signature);
    bool CaseGroup();
    bool ObjectGroup();
    bool StationeryGroup();
    bool Picture(SSigPicture& picture);
    bool PictureGroups();
    bool ThemeGroup(CThemeManager& themes, const SAuxReadOptions& options);
    // Reads the blocks of these types into the target theme; a block that cannot be read ends
    // the print-setup reading and consumes the rest of the item.
    void SetupBlocks(std::initializer_list<int> types, bool second);
    // Measures to the end of the file, not of the item. With a trailer of 12 bytes, an item read
    // to its end gives 0 + 12, which is not more than 12, so no setups are read; one byte left
    // gives 13 and they are.
    bool RoomForSetups() const { return m_in.Remaining() + m_bytesAfterItem > kSetupGroupSlack; }

    CAuxReadCursor& m_in;
    CTXAuxData& m_aux;
    std::uint64_t m_bytesAfterItem;
    std::uint32_t m_version = 0;
    // Kept from the signature group, because the extra word of each signature comes much later in
    // the stream and has no count of its own.
    std::uint16_t m_signatureCount = 0;
    // Receives the print setups. It stays null until ThemeGroup has chosen a theme or a copy, and
    // Rest tests it before reading further blocks.
    CThemeVX* m_target = nullptr;
    CThemeVX* m_themeCopy = nullptr;
};

bool CAuxStreamParser::Version(std::uint32_t& version) {
    // Cleared first, because ThroughVersion11 and Rest both stop early when it is set.
    m_aux.m_bReadInPart = false;
    if (!m_in.U32(m_version) || m_version == 0) return false;
    version = m_version;
    // A first value for the creation version; streams from version 19 on carry their own, which
    // replaces it in Rest.
    m_aux.m_dwCreationVersion = m_version;
    return true;
}

bool CAuxStreamParser::HdrFtrAndMark(std::uint16_t& mark) {
    for (int line = 0; line < 4; ++line) {
        std::string left, center, right;
        if (!m_in.Text(left, SHdrFtr::kTextRoom) || !m_in.Text(center, SHdrFtr::kTextRoom) ||
            !m_in.Text(right, SHdrFtr::kTextRoom))
            return false;
        m_aux.m_hdrFtr.SetLine(line, left, center, right);
    }
    if (!m_in.U16(mark)) return false;
    // The caller gets the raw number, while the record keeps only whether it was nonzero.
    m_aux.m_bWriterMark = mark != 0;
    return true;
}

// The name is followed by one byte that its length does not count: a length of 5 consumes 6 bytes.
// At most 254 bytes are kept, but the cursor passes the whole name, so the third word is still
// found in its place.
bool CAuxStreamParser::StructureItem(int level) {
    auto item = std::make_unique<SStructureItem>();
    std::uint32_t first = 0;
    std::uint16_t nameLength = 0;
    std::vector<std::uint8_t> name;
    if (!m_in.U32(first) || !m_in.U16(item->m_wSecond) || !m_in.U16(nameLength) ||
        !m_in.Bytes(std::size_t{nameLength} + 1, name) || !m_in.U16(item->m_wThird))
        return false;
    // The stream holds 32 bits here and the record keeps the low 16: 0x00010005 becomes 5.
    item->m_wFirst = static_cast<std::uint16_t>(first);
    item->m_strItemName.assign(name.begin(), name.begin() + std::min<std::size_t>(nameLength, 254));
    item->m_strItemName.resize(std::strlen(item->m_strItemName.c_str()));
    item->m_nLevel = level;
    m_aux.m_structItems.Add(std::move(item));
    return true;
}

// Two levels are stored flat, each parent directly followed by its children. Two parents with one
// and no children give items of level 0, 1, 0. The number of children stands before the parent, so
// it has to be read first.
bool CAuxStreamParser::StructureItems() {
    m_aux.m_structItems.Clear();
    std::uint16_t count = 0;
    if (!m_in.U16(count)) return false;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint16_t children = 0;
        if (!m_in.U16(children) || !StructureItem(0)) return false;
        for (std::uint16_t k = 0; k < children; ++k)
            if (!StructureItem(1)) return false;
    }
    return true;
}

// The splash text is stored whether or not its flag is set; the flag alone decides if it counts as
// present. In a version 4 stream the flags 0x0113 are kept as 0x0003, because 0x10 and 0x100 are
// masked out.
bool CAuxStreamParser::TitleGroup() {
    std::uint16_t flags = 0;
    if (!m_in.U16(flags) || !m_in.Text(m_aux.m_strTxTitle, CTXAuxData::kTitleRoom)) return false;
    std::string splash;
    if (!m_in.Text(splash, CTXAuxData::kSplashRoom) || !m_in.U32(m_aux.m_dwTxDate)) return false;
    m_aux.m_strSplashText = splash;
    m_aux.m_bHasSplashText = (flags & CTXAuxData::kFlagSplashText) != 0;
    // Older streams had other meanings for two bits; they are taken only from version 5 on.
    m_aux.m_wFlagWord = m_version > 4 ? flags : static_cast<std::uint16_t>(flags & ~kFlagBitsSinceV5);
    return true;
}

bool CAuxStreamParser::PeopleGroup() {
    CTXAuxData& a = m_aux;
    return m_in.Text(a.m_strVolume, CTXAuxData::kNameRoom) &&
           m_in.Text(a.m_strDocLevelNote, CTXAuxData::kNoteRoom) && m_in.U32(a.m_dwTxType) &&
           m_in.U32(a.m_dwStatus) && m_in.Text(a.m_strWitness, CTXAuxData::kNameRoom) &&
           m_in.Text(a.m_strInterviewer, CTXAuxData::kNameRoom) &&
           m_in.Text(a.m_strDeposer, CTXAuxData::kNameRoom) &&
           m_in.Text(a.m_strReporter, CTXAuxData::kNameRoom) &&
           m_in.Text(a.m_strCompany, CTXAuxData::kNameRoom) && m_in.U16(a.m_wTxCode);
}

bool CAuxStreamParser::Signature(SScxSignature& s) {
    s.Reset();
    if (!m_in.Text(s.m_strSignerID, CTXAuxData::kCaseNumberRoom)) return false;
    // An unused signature consists of its empty signer ID alone. WriteSignature stops at the same
    // point, and both must keep doing so or the following fields shift.
    if (s.m_strSignerID.empty()) return true;
    return m_in.Text(s.m_strSignerNum, 32) && m_in.Text(s.m_strSignedBy, 127) &&
           m_in.Text(s.m_strNotaryLoc, 64) && m_in.Text(s.m_strSignedFor, 127) &&
           m_in.Block(s.m_signedRecord) && m_in.Double(s.m_dtNotarized) && m_in.U16(s.m_wFirstPage) &&
           m_in.U16(s.m_wLastPage);
}

bool CAuxStreamParser::SignatureGroup() {
    if (!ReadGuid(m_in, m_aux.m_guidTx) || !m_in.U16(m_signatureCount)) return false;
    // The signatures go into a table of fixed size. A larger count is taken as damage and fails
    // the cursor before anything is stored.
    if (m_signatureCount > CTXAuxData::kMaxSignatures) {
        m_in.Fail();
        return false;
    }
    m_aux.m_nSignatureCount = m_signatureCount;
    for (std::uint16_t i = 0; i < m_signatureCount; ++i)
        if (!Signature(m_aux.m_signatures[i])) return false;
    std::uint16_t entries = 0;
    if (!m_in.U16(m_aux.m_wAuxWord) || !m_in.U16(entries)) return false;
    // Cleared so that reading into a used record replaces the old entries instead of adding to
    // them.
    m_aux.m_numberedTexts.clear();
    for (std::uint16_t i = 0; i < entries; ++i) {
        SAuxNumberedText entry;
        if (!m_in.U32(entry.m_nFirst) || !m_in.U32(entry.m_nSecond) || !m_in.WholeText(entry.m_strText))
            return false;
        m_aux.m_numberedTexts.push_back(std::move(entry));
    }
    return m_in.Block(m_aux.m_opaqueBlock) && m_in.Text(m_aux.m_strPlaintiff, CTXAuxData::kNameRoom) &&
           m_in.Text(m_aux.m_strDefendant, CTXAuxData::kNameRoom) &&
           m_in.Text(m_aux.m_strCaseNumber, CTXAuxData::kCaseNumberRoom);
}

bool CAuxStreamParser::CaseGroup() {
    CTXAuxData& a = m_aux;
    // The order of the operands is the order of the stream, and the first failed read stops the
    // chain. Moving an operand changes the format that is read.
    const bool ok =
        m_in.Text(a.m_strCaseName, CTXAuxData::kLongRoom) &&
        m_in.Text(a.m_strWitnessFirst, CTXAuxData::kNameRoom) &&
        m_in.Text(a.m_strWitnessLast, CTXAuxData::kNameRoom) &&
        m_in.Text(a.m_strExpertType, CTXAuxData::kExpertRoom) &&
        m_in.Text(a.m_strExpertSubtype, CTXAuxData::kExpertRoom) && ReadRtfBlock(m_in, a.m_coverPageRTF) &&
        m_in.Text(a.m_strCoverPageFile, CTXAuxData::kLongRoom) && ReadRtfBlock(m_in, a.m_errataSheetRTF) &&
        m_in.Text(a.m_strErrataSheetFile, CTXAuxData::kLongRoom) &&
        m_in.Text(a.m_strAuxText1, CTXAuxData::kNameRoom) &&
        m_in.Text(a.m_strCompanyEmail, CTXAuxData::kEmailRoom) &&
        m_in.Text(a.m_strCompanyFax, CTXAuxData::kPhoneRoom) &&
        m_in.Text(a.m_strCompanyPhone, CTXAuxData::kPhoneRoom) &&
        m_in.Text(a.m_strCompanyHomePage, CTXAuxData::kLongRoom) &&
        m_in.Text(a.m_strCompanySchedulePage, CTXAuxData::kLongRoom);
    std::uint32_t count = 0;
    if (!ok || !m_in.U32(count)) return false;
    // The message does not end the reading: the entries are parsed below and written back by
    // BuildAuxDataStream.
    if (count > 0) VXLogPPErrorF("UNIMPLEMENTED CODE section.\nFile: %s\nLine: %d\n", "txaux", 1489);
    a.m_dataEntries.clear();
    // Entries are added one at a time and nothing is reserved from the count, so a damaged count
    // ends at the first short read.
    for (std::uint32_t i = 0; i < count; ++i) {
        SAuxDataEntry entry;
        std::uint32_t length = 0;
        std::vector<std::uint8_t> text;
        if (!m_in.Block(entry.m_data) || !m_in.U32(entry.m_nNumber) || !m_in.U32(length) ||
            !m_in.Bytes(length, text))
            return false;
        entry.m_strText.assign(text.begin(), text.end());
        a.m_dataEntries.push_back(std::move(entry));
    }
    return true;
}

// An entry of a kind this reader does not know (a newer kind or damage), or with an index
// outside the table, ends the table and the whole reading: what came before it is kept, the
// later groups keep their defaults, and the record is marked as read in part.
bool CAuxStreamParser::ObjectGroup() {
    std::uint32_t count = 0;
    if (!m_in.Text(m_aux.m_strJobNumber, CTXAuxData::kNameRoom) || !m_in.U32(count)) return false;
    m_aux.m_objects.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        STXAuxObject object;
        std::uint32_t size = 0;
        if (!m_in.U32(size) || !m_in.U32(object.m_nStoredSize) || !m_in.U32(object.m_nKind) ||
            !m_in.U32(object.m_nIndex))
            return false;
        // With a count of 3 the indexes 0 to 2 are accepted. The test comes before Unpack, so the
        // data of a refused entry is never expanded.
        if (!ValidObjectKind(object.m_nKind) || object.m_nIndex >= count) {
            VXLogPPWarnF("Aux data object %u has kind %u and index %u; the aux data is read up to it", i,
                         object.m_nKind, object.m_nIndex);
            m_aux.m_bReadInPart = true;
            // Reports success although the table is incomplete. The cursor now stands between the
            // header and the data of the refused entry, so no later group may be read from here;
            // the mark set above sees to that.
            return true;
        }
        if (!m_in.Unpack(size, object.m_nStoredSize, object.m_data)) return false;
        m_aux.m_objects.push_back(std::move(object));
    }
    return true;
}

bool CAuxStreamParser::StationeryGroup() {
    STXObject& s = m_aux.m_stationery;
    s.Clear();
    std::int32_t storage = 0;
    if (!m_in.I32(storage)) return false;
    // Without stationery the group is just this number. WriteStationery keeps the same rule.
    if (storage == STXObject::kNone) return true;
    // Read only to step over it; the data itself is taken by PackedBlob.
    std::uint32_t size = 0;
    if (!m_in.I32(s.m_nHeight) || !m_in.I32(s.m_nWidth) || !m_in.I32(s.m_nPosition) || !m_in.U32(size) ||
        !m_in.PackedBlob(s.m_data))
        return false;
    // Set last, so that after a short read the record does not announce stationery whose data
    // never arrived.
    s.m_nStorage = storage;
    return true;
}

bool CAuxStreamParser::Picture(SSigPicture& picture) {
    picture = SSigPicture{};
    if (!m_in.I32(picture.m_nState)) return false;
    // An empty slot is stored as its state alone, with no sizes, position or bitmap behind it.
    if (picture.m_nState == -1) return true;
    std::uint32_t bitmapSize = 0;
    std::uint16_t line = 0, column = 0;
    std::vector<std::uint8_t> bitmap;  // rebuilt from the TIFF on demand
    if (!m_in.I32(picture.m_nHeight) || !m_in.I32(picture.m_nWidth) || !m_in.U32(bitmapSize) ||
        !m_in.I32(picture.m_nPage) || !m_in.U16(line) || !m_in.U16(column) || !m_in.PackedBlob(bitmap))
        return false;
    // Line and column are signed in the record but read as unsigned words, so 0xFFFF becomes -1.
    picture.m_nLine = static_cast<std::int16_t>(line);
    picture.m_nColumn = static_cast<std::int16_t>(column);
    return true;
}

// The layout depends on the version. Below 12 there are no pictures, 12 holds exactly one together
// with the page range, 13 holds a counted table, and from 14 on a second run with one TIFF for
// each slot follows the table.
bool CAuxStreamParser::PictureGroups() {
    if (m_version == 12) {
        std::uint32_t pageCount = 0;
        if (!Picture(m_aux.m_pictures[0]) || !m_in.U32(pageCount) || !m_in.U32(m_aux.m_nFirstPage) ||
            !m_in.U32(m_aux.m_nLastPage))
            return false;
        m_aux.m_nPageCount = static_cast<int>(pageCount);
        m_aux.m_nPictureCount = m_aux.m_pictures[0].IsEmpty() ? 0 : 1;
        return true;
    }
    if (m_version <= 12) return true;
    std::uint16_t count = 0;
    if (!m_in.U16(count)) return false;
    // As with the signatures, a count beyond the fixed table is treated as damage, before any slot
    // is filled.
    if (count > CTXAuxData::kMaxPictures) {
        m_in.Fail();
        return false;
    }
    for (std::uint16_t i = 0; i < count; ++i)
        if (!Picture(m_aux.m_pictures[i])) return false;
    m_aux.m_nPictureCount = count;
    if (m_version <= 13) return true;
    int empty = 0;
    // The TIFFs match the pictures by slot number alone, so the slots may be reordered only after
    // this loop.
    for (std::uint16_t i = 0; i < count; ++i) {
        SSigPicture& picture = m_aux.m_pictures[i];
        std::uint32_t size = 0, stored = 0;
        if (!m_in.U32(size) || !m_in.U32(stored)) return false;
        // A picture without a TIFF is given up even if the table had described it: its state
        // becomes -1, which marks it as empty.
        if (stored == 0) {
            picture.m_tiff.clear();
            picture.m_nState = -1;
            ++empty;
        } else if (!m_in.Unpack(size, stored, picture.m_tiff)) {
            return false;
        }
    }
    // The used pictures are the first ones: empty slots move behind them so that none is lost.
    std::stable_partition(m_aux.m_pictures.begin(), m_aux.m_pictures.begin() + count,
                          [](const SSigPicture& picture) { return !picture.IsEmpty(); });
    // With slots 0 and 2 used and slot 1 empty, the order becomes 0, 2, 1 and the count 3 - 1 = 2,
    // so a loop up to the count meets just the used pictures in their old order.
    m_aux.m_nPictureCount = std::max(0, count - empty);
    return true;
}

// The target must not be null; the callers test it. The types have to be given in the order of the
// stream, since a block is read by the rules of the type expected at that place.
void CAuxStreamParser::SetupBlocks(std::initializer_list<int> types, bool second) {
    for (int type : types) {
        CBasePS* ps = m_target->GetPS(type);
        // The second form casts to CTxPS, so it may be asked for only with types whose setup is of
        // that class; Rest uses it for 1 and 2.
        const bool ok = second ? printblock::ReadSecond(m_in, static_cast<CTxPS&>(*ps))
                               : printblock::ReadForType(m_in, *ps, type);
        if (!ok) {
            // A cut-off block ends the print setups; what followed it is not there.
            m_in.SkipToEnd();
            return;
        }
    }
}

// Reads the stored identity of the theme, lets the theme manager assign a theme to the record, and
// then decides where the print setups of the stream go: into that theme or into a temporary copy.
bool CAuxStreamParser::ThemeGroup(CThemeManager& themes, const SAuxReadOptions& options) {
    GUID first{}, second{};
    if (!m_in.Text(m_aux.m_strEmailTextFile, CTXAuxData::kLongRoom) || !ReadGuid(m_in, first) ||
        !ReadGuid(m_in, second) || !ReadTextAdvancingKept(m_in, m_aux.m_strStoredThemeName, kThemeNameKept))
        return false;
    m_aux.m_strStoredThemeGUID = GuidText(first);
    m_aux.m_strStoredThemeGUID2 = GuidText(second);
    m_aux.m_strThemeGUID2 = m_aux.m_strStoredThemeGUID2;

    // Working copies, so that AssignTheme is not handed the record's own stored name and
    // identifier, which are to stay as they were read.
    std::string name = m_aux.m_strStoredThemeName;
    std::string guid = m_aux.m_strStoredThemeGUID;
    bool changed = false;
    const bool answer = themes.AssignTheme(m_aux, name, guid, &changed, options.withHdrFtr);
    themes.SetCurrentTheme(m_aux.GetTheme());
    CThemeVX* theme = m_aux.GetTheme();
    // Having no theme is not a read failure. The target stays null, and Rest then skips the setup
    // blocks it would otherwise read.
    if (!theme) return true;

    const bool ownTheme = !changed && name != CThemeManager::kNoThemeName && name != "Default";
    // The live theme is updated only if the assignment succeeded or the options ask for it. With a
    // theme tree it must also be unchanged and have a name of its own: "Default" leads to a copy
    // even when the assignment succeeded. Without a tree the name does not matter.
    const bool intoTheme = (answer || options.storedSetupsUpdateTheme) && (!themes.m_bThemeTree || ownTheme);
    if (intoTheme) {
        m_target = theme;
    } else {
        // The blocks still have to be parsed for the cursor to reach the fields behind them. The
        // copy takes the values, so the real theme keeps its own.
        m_themeCopy = themes.MakeCopy(theme);
        m_target = m_themeCopy;
    }
    if (m_target && RoomForSetups()) SetupBlocks({1, 2, 3, 5, 7, 6}, false);
    return true;
}

// Holds what the full and the short reading share. Each test names the last version without the
// group: a version 3 stream has header lines, mark, structure items and title group, and the
// fields of later groups are left untouched.
bool CAuxStreamParser::EarlyGroups(std::uint16_t& mark) {
    if (!HdrFtrAndMark(mark)) return false;
    if (m_version > 1 && !StructureItems()) return false;
    if (m_version > 2 && !TitleGroup()) return false;
    if (m_version > 3 && !m_in.U32(m_aux.m_dwBodyCrc)) return false;
    if (m_version > 4 && !PeopleGroup()) return false;
    if (m_version > 5) {
        // These three texts and the block are read only to move past them; their content is
        // dropped.
        std::string skipped;
        std::vector<std::uint8_t> block;
        if (!m_in.WholeText(skipped) || !m_in.WholeText(skipped) || !m_in.WholeText(skipped) ||
            !m_in.Block(block))
            return false;
    }
    return true;
}

// The GUID opens the signature group of version 7, so the short reading can stop right behind it.
// Up to version 6 the call succeeds without setting it.
bool CAuxStreamParser::ThroughGuid(std::uint16_t& mark) {
    return EarlyGroups(mark) && (m_version <= 6 || ReadGuid(m_in, m_aux.m_guidTx));
}

// Runs the groups up to version 11 in stream order. The caller must have called Version first,
// since all the tests depend on the number it stored.
bool CAuxStreamParser::ThroughVersion11(std::uint16_t& mark) {
    if (!EarlyGroups(mark)) return false;
    if (m_version > 6 && !SignatureGroup()) return false;
    if (m_version > 7 && !CaseGroup()) return false;
    if (m_version > 8 && !ObjectGroup()) return false;
    // The rest of the stream cannot be located after a refused object, yet everything read so far
    // is kept, hence success.
    if (m_aux.m_bReadInPart) return true;
    if (m_version > 9 && !StationeryGroup()) return false;
    if (m_version > 10 && !ReadTextAdvancingKept(m_in, m_aux.m_strAuxText2, CTXAuxData::kLongRoom))
        return false;
    return true;
}

// Continues at the point where ThroughVersion11 left the cursor, so it works only after that call
// on the same parser.
bool CAuxStreamParser::Rest(CThemeManager& themes, const SAuxReadOptions& options) {
    if (m_aux.m_bReadInPart) return !m_in.Failed();
    if (!PictureGroups()) return false;
    if (m_version > 14 && !ThemeGroup(themes, options)) return false;
    if (m_version > 15 && !m_in.U32(m_aux.m_dwAuxValue)) return false;
    // One word for each signature, in the order of the signature group. They stand here because
    // later versions add their fields at the end instead of changing earlier groups.
    if (m_version > 16)
        for (std::uint16_t i = 0; i < m_signatureCount; ++i)
            if (!m_in.U16(m_aux.m_signatures[i].m_wExtra)) return false;
    // The second blocks go into the same target as the first ones, be it the theme or the copy.
    if (m_version > 17 && m_target && RoomForSetups()) SetupBlocks({1, 2}, true);
    // Replaces the value that Version had taken from the start of the stream.
    if (m_version > 18 && !m_in.U32(m_aux.m_dwCreationVersion)) return false;
    if (m_version > 19 && !m_in.U32(m_aux.m_dwEarlierBodyCrc)) return false;
    if (m_version > 20 && (!m_in.Text(m_aux.m_strAuxText3, CTXAuxData::kShortRoom) ||
                           !m_in.Text(m_aux.m_strAuxText4, CTXAuxData::kShortRoom)))
        return false;
    if (m_version > 21) {
        if (!ReadRtfBlock(m_in, m_aux.m_witnessCertificateRTF) ||
            !m_in.Text(m_aux.m_strWitnessCertificateFile, CTXAuxData::kLongRoom))
            return false;
        if (m_target) SetupBlocks({kWitnessCertificateType}, false);
    }
    // A last look at the cursor, so that a failure not reported by a step above still fails the
    // reading.
    return !m_in.Failed();
}

}  // namespace

// --- reader ---

CAuxDataReader::CAuxDataReader(CTXFile& file, CThemeManager& themes) : m_file(file), m_themes(themes) {}

// The item runs from its offset to the trailer; it is read whole, deciphered when needed.
bool CAuxDataReader::LoadItem(std::vector<std::uint8_t>& item) {
    if (!m_file.EnsureOpen()) {
        VXLogPPError(KVO_LOG_LOCATION("Failed to open transcript in ReadAuxData()").c_str());
        return false;
    }
    // The length Open found: the directory and the aux offset were checked against it.
    m_fileLength = m_file.GetFileLength();
    // The trailer is longer in an enciphered file, and its bytes are not part of the item.
    const std::uint64_t trailer = m_file.IsEnciphered() ? 28 : 12;
    const std::uint64_t start = m_file.GetAuxOffset();
    // The length is compared with the trailer before the subtraction, because these numbers are
    // unsigned and the difference would otherwise wrap to a huge value.
    if (!m_file.IsAuxItemInBody() || m_fileLength < trailer || start > m_fileLength - trailer) {
        VXLogPPErrorF("Transcript File (%s): the auxdata offset lies outside the body.",
                      m_file.GetFileName().c_str());
        return false;
    }
    // A file of 1000 bytes with the item at 700 and a trailer of 12 gives 1000 - 12 - 700 = 288
    // bytes.
    item.resize(static_cast<std::size_t>(m_fileLength - trailer - start));
    // An empty item counts as loaded; the parser then refuses it because it finds no version
    // number.
    return item.empty() ||
           m_file.ReadAt(start, item.data(), static_cast<std::uint32_t>(item.size())) == item.size();
}

// A damaged item can declare sizes, or hold coded blobs, that expand past the memory there
// is: the reading then fails like any other malformed item instead of throwing to the caller.
long CAuxDataReader::ReadAuxDataThroughPtxVersion11(CTXAuxData& aux, std::uint16_t& mark,
                                                    std::uint32_t& version) {
    try {
        return ReadThroughVersion11(aux, mark, version);
    } catch (const std::exception& e) {
        VXLogPPErrorF("Error reading auxdata: %s", e.what());
        return -1;
    }
}

// Returns 1 on success and 0 on failure. After a failure the record may hold the groups that were
// read before it, so a caller should not take it as unchanged.
int CAuxDataReader::ReadAuxData(CTXAuxData& aux, std::uint16_t& mark, const SAuxReadOptions& options,
                                std::uint32_t* version) {
    try {
        return ReadWhole(aux, mark, options, version);
    } catch (const std::exception& e) {
        VXLogPPErrorF("Error reading auxdata: %s", e.what());
        return 0;
    }
}

// The short reading: it ends at the transcript's GUID and involves no theme, so the theme
// manager's current theme stays as it is.
int CAuxDataReader::ReadHeader(CTXAuxData& aux) {
    try {
        return ReadUpToGuid(aux);
    } catch (const std::exception& e) {
        VXLogPPErrorF("Error reading auxdata: %s", e.what());
        return 0;
    }
}

long CAuxDataReader::ReadThroughVersion11(CTXAuxData& aux, std::uint16_t& mark, std::uint32_t& version) {
    std::vector<std::uint8_t> item;
    if (m_file.GetAuxOffset() == 0 || !LoadItem(item)) return -1;
    CAuxReadCursor in(item.data(), item.size());
    CAuxStreamParser parser(in, aux, 0);
    if (!parser.Version(version)) {
        VXLogPPErrorF("Transcript File (%s) is malformed and contains no AuxData.",
                      m_file.GetFileName().c_str());
        return -1;
    }
    if (!parser.ThroughVersion11(mark)) return -1;
    // Counted from the start of the item, not of the file. After a table that was read in part it
    // points into the refused entry.
    return static_cast<long>(in.Position());
}

int CAuxDataReader::ReadWhole(CTXAuxData& aux, std::uint16_t& mark, const SAuxReadOptions& options,
                              std::uint32_t* version) {
    if (m_file.GetAuxOffset() == 0) {
        VXLogPPDebugF(
            "Transcript File (%s): auxdata offset = 0. Not an error condition when importing ASCII "
            "transcripts.",
            m_file.GetFileName().c_str());
        return 0;
    }
    std::vector<std::uint8_t> item;
    if (!LoadItem(item)) return 0;
    CAuxReadCursor in(item.data(), item.size());
    // What remains of the file behind the item: in a file of 1000 bytes, 1000 - 700 - 288 = 12.
    const std::uint64_t trailer = m_fileLength - m_file.GetAuxOffset() - item.size();
    CAuxStreamParser parser(in, aux, trailer);
    std::uint32_t streamVersion = 0;
    if (!parser.Version(streamVersion)) {
        VXLogPPErrorF("Transcript File (%s) is malformed and contains no AuxData.",
                      m_file.GetFileName().c_str());
        return 0;
    }
    // Handed out before the groups are parsed, so the caller learns the version even if the
    // reading fails later.
    if (version) *version = streamVersion;
    bool ok = false;
    try {
        ok = parser.ThroughVersion11(mark) && parser.Rest(m_themes, options);
    } catch (...) {
        parser.ReleaseThemeCopy(m_themes);  // the temporary theme copy never outlives the reading
        throw;
    }
    // Comes before the result is looked at, so a failed reading gives up the copy as well.
    parser.ReleaseThemeCopy(m_themes);
    if (!ok) {
        VXLogPPError(KVO_LOG_LOCATION("Error reading auxdata").c_str());
        return 0;
    }
    // The page range is taken from the transcript file itself and replaces the one a version 12
    // stream carries. A file without pages gets zeros, and the test also keeps pages - 1 from
    // being formed for an empty file.
    const std::uint16_t pages = m_file.GetPageCount();
    aux.m_nPageCount = pages;
    aux.m_nFirstPage = pages ? m_file.GetPageNumber(0) : 0;
    aux.m_nLastPage = pages ? m_file.GetPageNumber(pages - 1u) : 0;
    return 1;
}

int CAuxDataReader::ReadUpToGuid(CTXAuxData& aux) {
    std::vector<std::uint8_t> item;
    if (m_file.GetAuxOffset() == 0 || !LoadItem(item)) return 0;
    CAuxReadCursor in(item.data(), item.size());
    CAuxStreamParser parser(in, aux, 0);
    std::uint32_t version = 0;
    std::uint16_t mark = 0;
    return parser.Version(version) && parser.ThroughGuid(mark) ? 1 : 0;
}

// --- writer ---

namespace {

// Counterpart of Signature for everything but the extra word, which BuildAuxDataStream writes
// later for all signatures together.
void WriteSignature(CAuxWriteBuffer& out, const SScxSignature& s) {
    out.Text(s.m_strSignerID, 32);
    if (s.m_strSignerID.empty()) return;
    out.Text(s.m_strSignerNum, 32);
    out.Text(s.m_strSignedBy, 127);
    out.Text(s.m_strNotaryLoc, 64);
    out.Text(s.m_strSignedFor, 127);
    out.Block(s.m_signedRecord);
    out.Double(s.m_dtNotarized);
    out.U16(s.m_wFirstPage);
    out.U16(s.m_wLastPage);
}

bool WriteObjects(CAuxWriteBuffer& out, CTXAuxData& aux) {
    // The count precedes the entries, so it must equal the number of objects that pass
    // HasObjectSource in the loop. If the two rules differed, the reader would take the wrong
    // number of entries.
    out.U32(static_cast<std::uint32_t>(aux.CountWritableObjects()));
    for (std::size_t i = 0; i < aux.m_objects.size(); ++i) {
        if (!aux.HasObjectSource(i)) continue;
        STXAuxObject& object = aux.m_objects[i];
        std::vector<std::uint8_t> coded;
        // Packed before the header is written, because the header holds the packed size. That size
        // is also stored in the object, which is why the record is not const here.
        if (!PackBytes(object.m_data, coded)) return false;
        object.m_nStoredSize = static_cast<std::uint32_t>(coded.size());
        out.U32(static_cast<std::uint32_t>(object.m_data.size()));
        out.U32(object.m_nStoredSize);
        out.U32(object.m_nKind);
        out.U32(object.m_nIndex);
        out.Bytes(coded.data(), coded.size());
    }
    return true;
}

bool WriteStationery(CAuxWriteBuffer& out, const STXObject& s) {
    out.I32(s.m_nStorage);
    if (s.m_nStorage == STXObject::kNone) return true;
    out.I32(s.m_nHeight);
    out.I32(s.m_nWidth);
    out.I32(s.m_nPosition);
    out.U32(static_cast<std::uint32_t>(s.m_data.size()));
    return out.PackedBlob(s.m_data);
}

bool WritePictures(CAuxWriteBuffer& out, CTXAuxData& aux) {
    // Limits the count to the size of the table. The same count governs both loops, as the reader
    // expects one TIFF entry for each slot.
    const int count = std::clamp(aux.m_nPictureCount, 0, CTXAuxData::kMaxPictures);
    out.U16(static_cast<std::uint16_t>(count));
    for (int i = 0; i < count; ++i) {
        const SSigPicture& picture = aux.m_pictures[i];
        out.I32(picture.m_nState);
        if (picture.IsEmpty()) continue;
        const DibBlock* bitmap = aux.GetSignatureBitmap(i);
        // A picture whose bitmap cannot be had is still written, with a size of zero and an empty
        // blob, so the slot keeps its position and its place in the table.
        const std::vector<std::uint8_t> bytes = bitmap ? *bitmap : std::vector<std::uint8_t>{};
        out.I32(picture.m_nHeight);
        out.I32(picture.m_nWidth);
        out.U32(static_cast<std::uint32_t>(bytes.size()));
        out.I32(picture.m_nPage);
        out.U16(static_cast<std::uint16_t>(picture.m_nLine));
        out.U16(static_cast<std::uint16_t>(picture.m_nColumn));
        if (!out.PackedBlob(bytes)) return false;
    }
    // Empty slots take part in this run too, unlike in the first one where only their state is
    // written.
    for (int i = 0; i < count; ++i)
        if (!out.PackedBlob(aux.m_pictures[i].m_tiff)) return false;
    return true;
}

GUID ParseGuid(const std::string& text) {
    GUID id{};
    // Text that is not a GUID is written as all zeros; the reset drops whatever the failed attempt
    // left in the value.
    if (!GuidFromString(text.c_str(), id)) id = GUID{};
    return id;
}

}  // namespace

// Builds the whole stream in memory and hands it over only on success, so after a failure the
// caller's vector is as it was. The record itself can change: the theme may be applied to it, and
// the packed sizes of its objects are updated.
bool BuildAuxDataStream(CTXAuxData& aux, CThemeManager& themes, const SAuxWriteOptions& options,
                        std::vector<std::uint8_t>& stream) {
    CThemeVX* theme = aux.GetTheme();
    // Needed throughout, because the header lines and the print setups are written from the theme
    // and not from the record.
    if (!theme) {
        VXLogPPError(KVO_LOG_LOCATION("The aux data has no theme to write").c_str());
        return false;
    }
    // Must come before the first field is written, so that what the theme puts into the record
    // gets into the stream.
    if (themes.m_bThemeTree && options.applyTheme) theme->ApplyTo(aux, false);

    CAuxWriteBuffer out;
    // The same record seen as const, not a copy, so changes made through aux remain visible here.
    const CTXAuxData& a = aux;
    // Every group below is written without a version test. A new field therefore needs a higher
    // number here and a matching test in the parser, or older streams are read wrongly.
    out.U32(CTXAuxData::kCurrentVersion);
    const CHdrFtr& hdrFtr = theme->GetHdrFtr();
    for (int line = 0; line < 4; ++line) {
        out.Text(hdrFtr.GetLeft(line), SHdrFtr::kTextRoom);
        out.Text(hdrFtr.GetCenter(line), SHdrFtr::kTextRoom);
        out.Text(hdrFtr.GetRight(line), SHdrFtr::kTextRoom);
    }
    out.U16(options.writerMark ? 1 : 0);
    // A count of zero makes StructureItems read none; items held by the record are not carried
    // into the new stream.
    out.U16(0);  // structure items
    // The splash bit is taken from m_bHasSplashText and not from the old flag word, so the two
    // cannot disagree in the stream. The other bits pass through unchanged.
    const std::uint16_t flags =
        static_cast<std::uint16_t>((a.m_wFlagWord & ~CTXAuxData::kFlagSplashText) |
                                   (a.m_bHasSplashText ? CTXAuxData::kFlagSplashText : 0));
    out.U16(flags);
    out.Text(a.m_strTxTitle, CTXAuxData::kTitleRoom);
    out.Text(a.m_strSplashText, CTXAuxData::kSplashRoom);
    out.U32(a.m_dwTxDate);
    out.U32(a.m_dwBodyCrc);
    out.Text(a.m_strVolume, CTXAuxData::kNameRoom);
    out.Text(a.m_strDocLevelNote, CTXAuxData::kNoteRoom);
    out.U32(a.m_dwTxType);
    out.U32(a.m_dwStatus);
    for (const std::string* text :
         {&a.m_strWitness, &a.m_strInterviewer, &a.m_strDeposer, &a.m_strReporter, &a.m_strCompany})
        out.Text(*text, CTXAuxData::kNameRoom);
    out.U16(a.m_wTxCode);
    // Three 16-bit lengths and one 32-bit length, all zero, make 3 * 2 + 4 = 10 bytes, just what
    // EarlyGroups steps over.
    out.Bytes("\0\0\0\0\0\0\0\0\0\0", 10);  // three empty texts and an empty block, no longer used

    WriteGuid(out, a.m_guidTx);
    // Used again for the extra words further down. Both places need this same limited number,
    // because the reader has only one count for them.
    const int signatures = std::clamp(a.m_nSignatureCount, 0, CTXAuxData::kMaxSignatures);
    out.U16(static_cast<std::uint16_t>(signatures));
    for (int i = 0; i < signatures; ++i) WriteSignature(out, a.m_signatures[i]);
    out.U16(a.m_wAuxWord);
    // The count has 16 bits, and the loop has the same limit: of 70000 texts, 65535 are counted
    // and 65535 written.
    out.U16(static_cast<std::uint16_t>(std::min<std::size_t>(a.m_numberedTexts.size(), 0xFFFF)));
    for (std::size_t i = 0; i < std::min<std::size_t>(a.m_numberedTexts.size(), 0xFFFF); ++i) {
        out.U32(a.m_numberedTexts[i].m_nFirst);
        out.U32(a.m_numberedTexts[i].m_nSecond);
        out.Text(a.m_numberedTexts[i].m_strText, 0xFFFF);
    }
    out.Block(a.m_opaqueBlock);
    out.Text(a.m_strPlaintiff, CTXAuxData::kNameRoom);
    out.Text(a.m_strDefendant, CTXAuxData::kNameRoom);
    out.Text(a.m_strCaseNumber, CTXAuxData::kCaseNumberRoom);

    out.Text(a.m_strCaseName, CTXAuxData::kLongRoom);
    out.Text(a.m_strWitnessFirst, CTXAuxData::kNameRoom);
    out.Text(a.m_strWitnessLast, CTXAuxData::kNameRoom);
    out.Text(a.m_strExpertType, CTXAuxData::kExpertRoom);
    out.Text(a.m_strExpertSubtype, CTXAuxData::kExpertRoom);
    WriteRtfBlock(out, a.m_coverPageRTF);
    out.Text(a.m_strCoverPageFile, CTXAuxData::kLongRoom);
    WriteRtfBlock(out, a.m_errataSheetRTF);
    out.Text(a.m_strErrataSheetFile, CTXAuxData::kLongRoom);
    out.Text(a.m_strAuxText1, CTXAuxData::kNameRoom);
    out.Text(a.m_strCompanyEmail, CTXAuxData::kEmailRoom);
    out.Text(a.m_strCompanyFax, CTXAuxData::kPhoneRoom);
    out.Text(a.m_strCompanyPhone, CTXAuxData::kPhoneRoom);
    out.Text(a.m_strCompanyHomePage, CTXAuxData::kLongRoom);
    out.Text(a.m_strCompanySchedulePage, CTXAuxData::kLongRoom);
    out.U32(static_cast<std::uint32_t>(a.m_dataEntries.size()));
    for (const SAuxDataEntry& entry : a.m_dataEntries) {
        out.Block(entry.m_data);
        out.U32(entry.m_nNumber);
        out.U32(static_cast<std::uint32_t>(entry.m_strText.size()));
        out.Bytes(entry.m_strText.data(), entry.m_strText.size());
    }

    out.Text(a.m_strJobNumber, CTXAuxData::kNameRoom);
    // Packing can fail; the function then returns before the caller's vector is touched.
    if (!WriteObjects(out, aux) || !WriteStationery(out, a.m_stationery)) return false;
    out.Text(a.m_strAuxText2, CTXAuxData::kLongRoom);
    if (!WritePictures(out, aux)) return false;

    out.Text(a.m_strEmailTextFile, CTXAuxData::kLongRoom);
    // The record's present theme identifiers and name are written, not the stored ones that
    // ThemeGroup keeps from the last reading.
    WriteGuid(out, ParseGuid(a.m_strThemeGUID));
    WriteGuid(out, ParseGuid(a.m_strThemeGUID2));
    out.Text(a.m_strThemeName, kThemeNameCap);
    // ThemeGroup reads these six blocks in the same order, and a block carries no type of its own
    // that is checked there, so the order is part of the format.
    for (int type : kThemeGroupTypes) printblock::WriteForType(out, *theme->GetPS(type), type);
    out.U32(a.m_dwAuxValue);
    for (int i = 0; i < signatures; ++i) out.U16(a.m_signatures[i].m_wExtra);
    for (int type : kSecondBlockTypes)
        printblock::WriteSecond(out, static_cast<const CTxPS&>(*theme->GetPS(type)));
    // Keeps the origin of the data: a version 12 stream that is read and written again starts with
    // the current version, while this field still says 12.
    out.U32(a.m_dwCreationVersion);
    out.U32(a.m_dwEarlierBodyCrc);
    out.Text(a.m_strAuxText3, CTXAuxData::kShortRoom);
    out.Text(a.m_strAuxText4, CTXAuxData::kShortRoom);
    WriteRtfBlock(out, a.m_witnessCertificateRTF);
    out.Text(a.m_strWitnessCertificateFile, CTXAuxData::kLongRoom);
    // Has to stay the last block, as the reader takes it directly after the certificate's text and
    // file name.
    printblock::WriteForType(out, *theme->GetPS(kWitnessCertificateType), kWitnessCertificateType);

    stream = out.Data();
    return true;
}

// Nothing reaches the file unless the whole stream could be built, so a packing failure leaves no
// half-written item behind.
bool WriteAuxDataStream(XFile& out, CTXAuxData& aux, CThemeManager& themes, const SAuxWriteOptions& options) {
    std::vector<std::uint8_t> stream;
    if (!BuildAuxDataStream(aux, themes, options, stream)) return false;
    return out.Write(stream.data(), static_cast<int>(stream.size()));
}

namespace {
// One setting for the whole process, off at the start. The reading and writing above do not
// consult it.
bool g_bUseReporterSettings = false;
}  // namespace

void SetUseReporterSettings(bool use) {
    g_bUseReporterSettings = use;
}

bool GetUseReporterSettings() {
    return g_bUseReporterSettings;
}
