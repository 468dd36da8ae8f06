/*
 * Keeps a transcript's aux data in memory: case and company texts, header and footer lines,
 * stationery, signature pictures and four RTF texts. An RTF text arrives from a file or from a
 * theme, has its object and picture groups moved into m_objects with a short tag left in their
 * place, and is then stored. Kind and index tie an object to its tag. RtfOf, RtfFileNameOf and
 * ObjectKindOf map a kind to its members, so that loading, reading and clearing work alike for the
 * four texts. Reset supplies the defaults for new and reused records.
 */
#include "transcript/auxdata/TXAuxData.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>

#include "foundation/files/XFile.h"
#include "foundation/imaging/TiffMemory.h"
#include "platform/fs/FileSystem.h"

namespace {

// The tag carries no number: the order of the tags in a text matches the indices 0, 1, 2 that
// ExtractObjects gives out.
constexpr const char* kObjectTag = "<OBJECT>";

// `at` may equal the length, but compare throws beyond it. ExtractObjects passes i + 1 with i
// below the length, which stays within that limit.
bool StartsWithAt(const std::string& text, std::size_t at, const char* word) {
    return text.compare(at, std::strlen(word), word) == 0;
}

// The position of the brace that closes the group opened at `open`, or npos. Escaped braces
// and backslashes inside the group do not count.
std::size_t MatchingBrace(const std::string& text, std::size_t open) {
    // `open` must be the position of a brace, which raises the depth to 1. In {a{b}\}c} the depth
    // goes to 2 at position 2 and back to 1 at 4, the escaped brace at 6 is skipped, and 8 is
    // returned.
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            // Skips the character after the backslash. For a control word that is just its first
            // letter, which cannot be a brace.
            ++i;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0) return i;
        }
    }
    return std::string::npos;
}

// The later separator of either kind counts, so C:\a/b.rtf gives b.rtf. Without a separator the
// whole path is the name. The path must not be null; ReadFileInto tests that first.
std::string FileNamePart(const char* path) {
    const char* slash = std::strrchr(path, '\\');
    const char* forward = std::strrchr(path, '/');
    if (forward && (!slash || forward > slash)) slash = forward;
    return slash ? slash + 1 : path;
}

}  // namespace

// `room` counts bytes without a terminating NUL: with room 4, "Title" becomes "Titl".
std::string CutText(const std::string& text, std::size_t room) {
    return text.size() <= room ? text : text.substr(0, room);
}

// --- SHdrFtr, SStructItems, STXObject ---

void SHdrFtr::AllocAll() {
    // Setting three empty texts clears whatever a line held before.
    for (int line = 0; line < 4; ++line) SetLine(line, {}, {}, {});
}

void SHdrFtr::SetLine(int line, const std::string& left, const std::string& center,
                      const std::string& right) {
    // There are four lines; any other number is ignored.
    if (line < 0 || line >= 4) return;
    m_strLeft[line] = CutText(left, kTextRoom);
    m_strCenter[line] = CutText(center, kTextRoom);
    m_strRight[line] = CutText(right, kTextRoom);
}

// Takes over the item. The result is 1 in all cases.
int SStructItems::Add(std::unique_ptr<SStructureItem> item) {
    m_ppItems.push_back(std::move(item));
    return 1;
}

int SStructItems::InsertAt(std::size_t index, std::unique_ptr<SStructureItem> item) {
    // An index past the end appends: with 3 items, index 9 becomes 3.
    index = std::min(index, m_ppItems.size());
    m_ppItems.insert(m_ppItems.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
    return 1;
}

void STXObject::SetFromGlobal(const std::uint8_t* dib, std::size_t size, int width, int height,
                              int position) {
    // Clearing first means that a null `dib` leaves an empty object. It also means that `dib` must
    // not point into this object's own data.
    Clear();
    if (!dib) return;
    m_nStorage = kGlobal;
    m_data.assign(dib, dib + size);
    m_nWidth = width;
    m_nHeight = height;
    m_nPosition = position;
}

// Takes no size in pixels; a caller that knows it sets width and height afterwards, as
// SetStationery does.
void STXObject::SetFromBuffer(const std::uint8_t* bytes, std::size_t size, int position) {
    Clear();
    if (!bytes) return;
    m_nStorage = kHeap;
    m_data.assign(bytes, bytes + size);
    m_nPosition = position;
}

// --- CTXAuxData ---

CTXAuxData::CTXAuxData() {
    Reset();
}

CTXAuxData::~CTXAuxData() = default;

// Serves a record already in use as well as a new one. A member added to the class needs its
// default here, or a reused record would carry over the old transcript's value.
void CTXAuxData::Reset() {
    m_strTxTitle = "Transcript";
    m_strVolume.clear();
    m_strDocLevelNote.clear();
    m_dwTxType = 1;
    m_dwStatus = 0;
    m_strWitness.clear();
    m_strInterviewer.clear();
    m_strDeposer.clear();
    m_structItems.Clear();
    m_hdrFtr.AllocAll();
    m_bWriterMark = true;
    m_wFlagWord = 0;
    m_strAuxText3.clear();
    m_strAuxText4.clear();
    m_strReporter.clear();
    m_strCompany.clear();
    m_bHasSplashText = false;
    m_strSplashText.clear();
    m_dwTxDate = 0;
    m_wTxCode = 0xFFFF;
    m_guidTx = GUID{};
    m_nSignatureCount = 0;
    // Only the first four records are reset; the count of 0 makes the others unused.
    for (int i = 0; i < 4; ++i) m_signatures[i].Reset();
    m_wAuxWord = 0xFFFF;
    m_numberedTexts.clear();
    m_opaqueBlock.clear();
    m_strPlaintiff.clear();
    m_strDefendant.clear();
    m_strCaseNumber.clear();
    m_strCaseName.clear();
    m_strWitnessFirst.clear();
    m_strWitnessLast.clear();
    m_strExpertType.clear();
    m_strExpertSubtype.clear();
    m_coverPageRTF.Clear();
    m_strCoverPageFile.clear();
    m_errataSheetRTF.Clear();
    m_strErrataSheetFile.clear();
    m_witnessCertificateRTF.Clear();
    m_strWitnessCertificateFile.clear();
    m_strAuxText1.clear();
    m_strCompanyEmail.clear();
    m_strCompanyFax.clear();
    m_strCompanyPhone.clear();
    m_strCompanyHomePage.clear();
    m_strCompanySchedulePage.clear();
    m_dataEntries.clear();
    m_strJobNumber.clear();
    m_objects.clear();
    m_stationery.Clear();
    m_strAuxText2.clear();
    m_nPictureCount = 0;
    // Drops the TIFF bytes and the decoded bitmap together, so pointers given out by
    // GetSignatureBitmap end here.
    for (SSigPicture& picture : m_pictures) picture = SSigPicture{};
    m_strThemeName.clear();
    m_strThemeGUID.clear();
    m_strThemeGUID2.clear();
    m_strStoredThemeName.clear();
    m_strStoredThemeGUID.clear();
    m_strStoredThemeGUID2.clear();
    m_pTheme = nullptr;
    m_emailTextRTF.Clear();
    m_strEmailTextFile.clear();
    m_nPageCount = 0;
    m_nFirstPage = 0;
    m_nLastPage = 0;
    m_dwBodyCrc = 0;
    m_dwAuxValue = 0;
    m_dwEarlierBodyCrc = 0;
    m_header = CTXHeader{};
    m_dwCreationVersion = kCurrentVersion;
    // A record marked as read in part is refused by RewriteAuxData; after a reset it counts as
    // whole again.
    m_bReadInPart = false;
}

// Null is refused and changes nothing. An empty string empties the text but leaves the flag as it
// was.
bool CTXAuxData::SetSplashText(const char* text) {
    if (!text) return false;
    m_strSplashText = CutText(text, kSplashRoom);
    if (!m_strSplashText.empty()) m_bHasSplashText = true;
    return true;
}

// A missing file keeps a text of that kind that is held as stored (not a copy prepared for
// field tags): the transcript's own sheet stays when the theme's file is gone.
bool CTXAuxData::LoadRtfKeeping(const char* path, EThemeRtf kind, bool needsBrace) {
    STXRtfText& rtf = RtfOf(kind);
    // Only a named file that does not exist is handled here. A null path goes on to ReadFileInto,
    // which clears the text and succeeds.
    if (path && *path && !plat::fs::exists(path)) {
        // A text held as stored has room for exactly its characters and the NUL: 100 characters go
        // with a capacity of 101.
        const bool asStored = rtf.IsPresent() && rtf.capacity == rtf.text.size() + 1;
        const bool looksRight = needsBrace ? StartsWithAt(rtf.text, 0, "{") : !rtf.text.empty();
        if (asStored && looksRight) return true;
    }
    // ReadFileInto clears the held text before it opens the file, so the decision to keep it has
    // to come first.
    return ReadFileInto(path, rtf, RtfFileNameOf(kind), ObjectKindOf(kind));
}

bool CTXAuxData::LoadCoverPageRTF(const char* path) {
    return LoadRtfKeeping(path, EThemeRtf::CoverPage, true);
}
bool CTXAuxData::LoadErrataSheetRTF(const char* path) {
    return LoadRtfKeeping(path, EThemeRtf::ErrataSheet, true);
}
bool CTXAuxData::LoadWitnessCertificateRTF(const char* path) {
    return LoadRtfKeeping(path, EThemeRtf::WitnessCertificate, true);
}
bool CTXAuxData::LoadEmailTextRTF(const char* path) {
    // The e-mail text need not begin with a brace to be kept; it only has to be non-empty.
    return LoadRtfKeeping(path, EThemeRtf::EmailText, false);
}

bool CTXAuxData::ReadFileInto(const char* path, STXRtfText& rtf, std::string& fileName, std::uint32_t kind) {
    // Cleared before anything can fail, so after a failure both the text and its file name are
    // empty.
    rtf.Clear();
    fileName.clear();
    if (!path) return true;
    XFile file;
    if (!file.Open(path, XFILE_SHARE_DENYWRITE)) return false;
    const long size = file.GetLength();
    if (size < 0) return false;
    std::string text(static_cast<std::size_t>(size), '\0');
    // An empty file is not read at all and gives an empty text with success.
    if (size > 0 && file.Read(text.data(), static_cast<int>(size)) != size) return false;
    // The buffer ends at the first NUL, as the text is used as a C string.
    text.resize(std::strlen(text.c_str()));
    // The name is set only once the content has been read, so it does not stand beside a text that
    // failed to load.
    fileName = CutText(FileNamePart(path), kLongRoom);
    // Must come before Set, so that the stored text holds the tags and m_objects the groups.
    ExtractObjects(text, kind);
    rtf.Set(std::move(text));
    return true;
}

// Kind and index together are the key: loading a text again replaces the data of an object already
// held instead of adding a second one.
void CTXAuxData::AddObject(std::vector<std::uint8_t> data, std::uint32_t kind, std::uint32_t index) {
    for (STXAuxObject& object : m_objects) {
        if (object.m_nKind == kind && object.m_nIndex == index) {
            object.m_data = std::move(data);
            // The size belonged to the data just replaced.
            object.m_nStoredSize = 0;
            return;
        }
    }
    STXAuxObject object;
    object.m_data = std::move(data);
    object.m_nKind = kind;
    object.m_nIndex = index;
    m_objects.push_back(std::move(object));
}

// Copies the text and puts the tag in place of each closed object or picture group. In {\rtf1
// {\picture X}{\object Y}} the data "\picture X" gets index 0 and "\object Y" index 1, and two
// tags in braces remain. The result is the new length plus 1 for the NUL.
std::size_t CTXAuxData::ExtractObjects(std::string& text, std::uint32_t kind) {
    std::string result;
    result.reserve(text.size());
    std::uint32_t index = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '{' &&
            (StartsWithAt(text, i + 1, "\\object") || StartsWithAt(text, i + 1, "\\picture"))) {
            // A group is taken whole, so a picture nested in an object goes with it and gets no
            // index of its own. Without a closing brace the group is copied as ordinary text.
            const std::size_t close = MatchingBrace(text, i);
            if (close != std::string::npos) {
                // The outer braces are not part of the data; they stay in the text around the tag.
                const std::string inside = text.substr(i + 1, close - i - 1);
                AddObject(std::vector<std::uint8_t>(inside.begin(), inside.end()), kind, index++);
                result += '{';
                result += kObjectTag;
                result += '}';
                i = close + 1;
                continue;
            }
        }
        result += text[i++];
    }
    text = std::move(result);
    return text.size() + 1;
}

// The pointer leads into m_objects, so a later AddObject or Reset may invalidate it.
const STXAuxObject* CTXAuxData::FindObject(std::uint32_t kind, std::uint32_t index) const {
    for (const STXAuxObject& object : m_objects)
        if (object.m_nKind == kind && object.m_nIndex == index) return &object;
    return nullptr;
}

// An object counts only while the text, stationery or picture it belongs to is held. Unknown kinds
// and positions past the end give false.
bool CTXAuxData::HasObjectSource(std::size_t i) const {
    if (i >= m_objects.size()) return false;
    switch (m_objects[i].m_nKind) {
        case TXOBJ_COVERPAGE:
            return m_coverPageRTF.IsPresent();
        case TXOBJ_ERRATASHEET:
            return m_errataSheetRTF.IsPresent();
        case TXOBJ_EMAILTEXT:
            return m_emailTextRTF.IsPresent();
        case TXOBJ_WITNESSCERT:
            return m_witnessCertificateRTF.IsPresent();
        case TXOBJ_STATIONERY:
            return m_stationery.m_nStorage != STXObject::kNone;
        case TXOBJ_SIGNATURE:
            // Signature objects depend on the first picture alone.
            return !m_pictures[0].m_tiff.empty();
        default:
            return false;
    }
}

// Uses HasObjectSource, so the count agrees with a loop that applies the same test to each object.
std::size_t CTXAuxData::CountWritableObjects() const {
    std::size_t count = 0;
    for (std::size_t i = 0; i < m_objects.size(); ++i)
        if (HasObjectSource(i)) ++count;
    return count;
}

// Decodes the TIFF on the first request and keeps the bitmap for later ones. The record owns the
// result; null means a bad index, no picture or a failed decoding.
const DibBlock* CTXAuxData::GetSignatureBitmap(int i) {
    // Tested against the count and the array size, so a count above kMaxPictures cannot lead past
    // the array.
    if (i < 0 || i >= m_nPictureCount || i >= kMaxPictures) return nullptr;
    SSigPicture& picture = m_pictures[i];
    if (picture.m_dib) return picture.m_dib.get();
    if (picture.m_tiff.empty()) return nullptr;
    TIFF* tiff = OpenTiffFromMemory(picture.m_tiff.data(), picture.m_tiff.size());
    if (!tiff) return nullptr;
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint32_t> raster;
    HDIB dib;
    // The raster has one 32-bit value per pixel, hence the factor 4: 100 by 50 pixels make 5000
    // values and 20000 bytes.
    if (ReadTiffRgba(tiff, kMaxSignaturePixels, width, height, raster))
        dib = CreateDIB(static_cast<int>(width), static_cast<int>(height),
                        reinterpret_cast<const std::uint8_t*>(raster.data()), raster.size() * 4);
    // Closed before the result is tested, so a failed decoding releases the TIFF too. Nothing is
    // cached then, and the next request tries again.
    TIFFClose(tiff);
    if (!dib) return nullptr;
    picture.m_dib = std::move(dib);
    picture.m_nWidth = static_cast<std::int32_t>(width);
    picture.m_nHeight = static_cast<std::int32_t>(height);
    return picture.m_dib.get();
}

// --- IThemeAuxData ---

void CTXAuxData::SetThemeIdentity(const std::string& name, const std::string& guid) {
    // Changes only the name and GUID. The theme pointer is set separately by SetTheme, so callers
    // that switch themes need both calls, as in FinalizeTranscript.
    m_strThemeName = name;
    m_strThemeGUID = guid;
}

SThemeCompanyTexts CTXAuxData::GetCompanyTexts() const {
    // Filled by position: the order must stay that of the fields in SThemeCompanyTexts, since
    // swapped strings would still compile.
    return {m_strCompany,      m_strCompanyEmail,    m_strCompanyFax,
            m_strCompanyPhone, m_strCompanyHomePage, m_strCompanySchedulePage};
}

void CTXAuxData::SetCompanyTexts(const SThemeCompanyTexts& texts) {
    m_strCompany = CutText(texts.name, kNameRoom);
    m_strCompanyEmail = CutText(texts.email, kEmailRoom);
    m_strCompanyFax = CutText(texts.fax, kPhoneRoom);
    m_strCompanyPhone = CutText(texts.phone, kPhoneRoom);
    m_strCompanyHomePage = CutText(texts.homePage, kLongRoom);
    m_strCompanySchedulePage = CutText(texts.schedulingPage, kLongRoom);
}

std::array<std::string, 12> CTXAuxData::GetHdrFtrTexts() const {
    std::array<std::string, 12> texts;
    for (int line = 0; line < 4; ++line) {
        texts[line] = m_hdrFtr.m_strLeft[line];
        texts[4 + line] = m_hdrFtr.m_strCenter[line];
        texts[8 + line] = m_hdrFtr.m_strRight[line];
    }
    return texts;
}

void CTXAuxData::SetHdrFtrLine(int line, const std::string& left, const std::string& center,
                               const std::string& right) {
    m_hdrFtr.SetLine(line, left, center, right);
}

STXRtfText& CTXAuxData::RtfOf(EThemeRtf kind) {
    // The lookup is written once, in the const form. Casting const away is valid because this
    // object is not const here.
    return const_cast<STXRtfText&>(static_cast<const CTXAuxData*>(this)->RtfOf(kind));
}

const STXRtfText& CTXAuxData::RtfOf(EThemeRtf kind) const {
    switch (kind) {
        case EThemeRtf::CoverPage:
            return m_coverPageRTF;
        case EThemeRtf::EmailText:
            return m_emailTextRTF;
        case EThemeRtf::ErrataSheet:
            return m_errataSheetRTF;
        case EThemeRtf::WitnessCertificate:
            break;
    }
    // Reached for the witness certificate and for a value outside the enumeration, so a reference
    // is returned in every case.
    return m_witnessCertificateRTF;
}

std::string& CTXAuxData::RtfFileNameOf(EThemeRtf kind) {
    switch (kind) {
        case EThemeRtf::CoverPage:
            return m_strCoverPageFile;
        case EThemeRtf::EmailText:
            return m_strEmailTextFile;
        case EThemeRtf::ErrataSheet:
            return m_strErrataSheetFile;
        case EThemeRtf::WitnessCertificate:
            break;
    }
    return m_strWitnessCertificateFile;
}

// Has to stay in step with RtfOf and RtfFileNameOf: a new kind without its own case in all three
// would be treated as the witness certificate.
std::uint32_t CTXAuxData::ObjectKindOf(EThemeRtf kind) {
    switch (kind) {
        case EThemeRtf::CoverPage:
            return TXOBJ_COVERPAGE;
        case EThemeRtf::EmailText:
            return TXOBJ_EMAILTEXT;
        case EThemeRtf::ErrataSheet:
            return TXOBJ_ERRATASHEET;
        case EThemeRtf::WitnessCertificate:
            break;
    }
    return TXOBJ_WITNESSCERT;
}

// No value means that no text is held, which differs from an empty one. The text comes with tags
// where its objects were; FindObject gives their data.
std::optional<std::string> CTXAuxData::GetRtf(EThemeRtf kind) const {
    const STXRtfText& rtf = RtfOf(kind);
    if (!rtf.IsPresent()) return std::nullopt;
    return rtf.text;
}

std::optional<std::string> CTXAuxData::GetRtfFileName(EThemeRtf kind) const {
    if (!RtfOf(kind).IsPresent()) return std::nullopt;
    // RtfFileNameOf exists only in a non-const form; the name is merely copied out.
    return const_cast<CTXAuxData*>(this)->RtfFileNameOf(kind);
}

void CTXAuxData::LoadRtf(EThemeRtf kind, const std::string& fileName, const std::string& rtf) {
    // A copy, because ExtractObjects rewrites the text it is given.
    std::string text = rtf;
    ExtractObjects(text, ObjectKindOf(kind));
    RtfOf(kind).Set(std::move(text));
    RtfFileNameOf(kind) = CutText(fileName, kLongRoom);
}

// The objects taken from the text stay in m_objects, but HasObjectSource gives false for them from
// now on.
void CTXAuxData::ClearRtf(EThemeRtf kind) {
    RtfOf(kind).Clear();
    RtfFileNameOf(kind).clear();
}

SStationeryRecord CTXAuxData::GetStationery() const {
    SStationeryRecord record;
    record.type = m_stationery.m_nStorage;
    // Without stationery the other fields keep the defaults of a new record.
    if (record.type != STXObject::kNone) {
        record.data = m_stationery.m_data;
        record.width = m_stationery.m_nWidth;
        record.height = m_stationery.m_nHeight;
        record.position = m_stationery.m_nPosition;
    }
    return record;
}

void CTXAuxData::SetStationery(const SStationeryRecord& stationery) {
    if (stationery.type == STXObject::kGlobal) {
        m_stationery.SetFromGlobal(stationery.data.data(), stationery.data.size(), stationery.width,
                                   stationery.height, stationery.position);
    } else if (stationery.type == STXObject::kHeap) {
        m_stationery.SetFromBuffer(stationery.data.data(), stationery.data.size(), stationery.position);
        // Set after SetFromBuffer, which clears the object and takes no size.
        m_stationery.m_nWidth = stationery.width;
        m_stationery.m_nHeight = stationery.height;
    } else {
        // Any type other than the two storage kinds removes the stationery.
        m_stationery.Clear();
    }
}

void CTXAuxData::SetCustomWatermark(const std::string& text, const std::string& pages) {
    m_strAuxText3 = CutText(text, kShortRoom);
    m_strAuxText4 = CutText(pages, kShortRoom);
    // The flag is set even when both texts are empty.
    SetFlagBit(kFlagCustomWatermark, true);
}
