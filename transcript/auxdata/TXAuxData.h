#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/imaging/DibApi.h"
#include "foundation/text/GuidText.h"
#include "printstyles/ThemeAuxData.h"

class CHdrFtr;
class CThemeVX;

// The four lines of header and footer a transcript carries: lines 0 and 1 the header, 2 and 3
// the footer, each a left, center and right text of at most 127 characters.
struct SHdrFtr {
    static constexpr std::size_t kTextRoom = 127;

    std::array<std::string, 4> m_strLeft;
    std::array<std::string, 4> m_strCenter;
    std::array<std::string, 4> m_strRight;

    // Empties all twelve texts.
    void AllocAll();
    // Sets the three texts of one line, each cut to 127 characters; lines outside 0-3 are ignored.
    void SetLine(int line, const std::string& left, const std::string& center, const std::string& right);
};

// One entry of a transcript's outline.
struct SStructureItem {
    std::string m_strItemName;  // at most 254 characters
    std::string m_strItemText;  // never stored
    std::uint16_t m_wFirst = 0;
    std::uint16_t m_wSecond = 0;
    std::uint16_t m_wThird = 0;
    int m_nLevel = 0;  // 0 a top item, 1 an item under it
    // Kept in memory only, for the import wizard's structure page and section dialog:
    int m_nDocument = 0;         // the exhibit's document
    std::int16_t m_nAction = 0;  // exhibit action 1-6; 0 when not an exhibit
    int m_bDeleted = 0;          // the user removed the entry
    int m_bDeletedAsRead = 0;    // the removed flag as the entry was read
};

// One exhibit named in a transcript: its title and its place.
struct SPubExhibItem {
    std::string m_strName;
    std::uint16_t m_wPage = 0;
    std::uint16_t m_wLine = 0;
};

// The exhibits a transcript names; the section dialog offers the exhibit kind only when there
// are some.
struct SPubExhibItems {
    std::vector<SPubExhibItem> m_items;

    std::size_t GetCount() const { return m_items.size(); }
};

// The outline of a transcript.
struct SStructItems {
    std::vector<std::unique_ptr<SStructureItem>> m_ppItems;

    // Appends the item (the list owns it); returns 1.
    int Add(std::unique_ptr<SStructureItem> item);
    // Puts the item at `index` (clamped to the end), moving the later ones up; returns 1.
    int InsertAt(std::size_t index, std::unique_ptr<SStructureItem> item);
    std::size_t GetCount() const { return m_ppItems.size(); }
    void Clear() { m_ppItems.clear(); }
};

// A notarised signature over a page range of the transcript.
struct SScxSignature {
    std::uint16_t m_wFirstPage = 0xFFFF;  // page indexes; 0xFFFF means "changed document"
    std::uint16_t m_wLastPage = 0xFFFF;
    std::string m_strSignerID;   // 32
    std::string m_strSignerNum;  // 32
    std::string m_strSignedBy;   // 127
    std::string m_strNotaryLoc;  // 64
    std::string m_strSignedFor;  // 127
    // The signed record the notary service issued; sent back when the signature is validated.
    std::vector<std::uint8_t> m_signedRecord;
    double m_dtNotarized = 0.0;  // automation date
    int m_bFlag = 1;
    std::uint16_t m_wExtra = 0;

    void Reset() { *this = SScxSignature{}; }
    void Copy(const SScxSignature& source) { *this = source; }
};

// A signature picture: the TIFF the transcript stores and the bitmap decoded from it on demand.
struct SSigPicture {
    std::vector<std::uint8_t> m_tiff;
    HDIB m_dib;  // decoded from m_tiff on first use
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::int32_t m_nPage = -1;  // negative: not placed
    std::int16_t m_nLine = 0;
    std::int16_t m_nColumn = 0;
    std::int32_t m_nState = -1;  // -1: empty slot

    bool IsEmpty() const { return m_nState == -1; }
};

// Object kinds: which RTF text a picture or object cut out of an RTF text belongs to.
enum : std::uint32_t {
    TXOBJ_COVERPAGE = 1,
    TXOBJ_ERRATASHEET = 2,
    TXOBJ_STATIONERY = 3,
    TXOBJ_SIGNATURE = 4,
    TXOBJ_EMAILTEXT = 5,
    TXOBJ_WITNESSCERT = 7,
};

// A picture or object cut out of an RTF text: object `index` of `kind`, counted in text order.
struct STXAuxObject {
    std::vector<std::uint8_t> m_data;
    std::uint32_t m_nStoredSize = 0;
    std::uint32_t m_nKind = 0;
    std::uint32_t m_nIndex = 0;
};

// The theme's stationery as the transcript carries it.
struct STXObject {
    static constexpr int kNone = -1;
    static constexpr int kGlobal = 0;  // a device-independent bitmap
    static constexpr int kHeap = 1;    // the bytes of a stationery file

    int m_nStorage = kNone;
    std::vector<std::uint8_t> m_data;
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::int32_t m_nPosition = 0;

    void SetFromGlobal(const std::uint8_t* dib, std::size_t size, int width, int height, int position);
    void SetFromBuffer(const std::uint8_t* bytes, std::size_t size, int position);
    void Clear() { *this = STXObject{}; }
    // The data of that storage kind, else null.
    const std::vector<std::uint8_t>* GetGlobalData() const {
        return m_nStorage == kGlobal ? &m_data : nullptr;
    }
    const std::vector<std::uint8_t>* GetHeapData() const { return m_nStorage == kHeap ? &m_data : nullptr; }
};

// The container's cipher settings. The password is a secret: it is never logged.
struct CTXHeader {
    static constexpr std::size_t kPasswordRoom = 16;
    int m_bEncrypted = 0;
    std::string m_strPassword;
};

// An RTF text of the aux data. `capacity` is the room of its buffer: the text's length plus
// one for a text as stored, more for a copy prepared for field tags. Capacity 0: no text.
struct STXRtfText {
    std::string text;
    std::size_t capacity = 0;

    bool IsPresent() const { return capacity != 0; }
    void Clear() { *this = STXRtfText{}; }
    void Set(std::string value) {
        text = std::move(value);
        capacity = text.size() + 1;
    }
};

// Carried values whose meaning the system does not use: read, kept and written back.
struct SAuxNumberedText {
    std::uint32_t m_nFirst = 0;
    std::uint32_t m_nSecond = 0;
    std::string m_strText;
};
struct SAuxDataEntry {
    std::vector<std::uint8_t> m_data;
    std::uint32_t m_nNumber = 0;
    std::string m_strText;
};

// The auxiliary data of a transcript: title, case and parties, witness, reporter and company,
// dates and status, header and footer lines, GUID and body CRC, signatures and their pictures,
// the RTF texts with their pictures cut out, the theme's stationery and the identity of the
// print theme. Every text member is kept within the room the stored form gives it.
class CTXAuxData : public IThemeAuxData {
public:
    static constexpr std::uint32_t kCurrentVersion = 22;
    static constexpr int kMaxSignatures = 8;
    static constexpr int kMaxPictures = 8;
    // The most pixels a signature picture may have. Its pixels print as hundredths of an inch, so
    // 2,048 x 2,048 of them are twenty inches square, more than a page; decoding one takes at most
    // 48 MB (the raster and a strip, see ReadTiffRgba).
    static constexpr std::uint64_t kMaxSignaturePixels = std::uint64_t{1} << 22;

    // Rooms of the texts in characters (the stored buffers hold one more byte).
    static constexpr std::size_t kTitleRoom = 255;
    static constexpr std::size_t kNameRoom = 127;
    static constexpr std::size_t kNoteRoom = 4000;
    static constexpr std::size_t kSplashRoom = 511;
    static constexpr std::size_t kCaseNumberRoom = 32;
    static constexpr std::size_t kLongRoom = 255;
    static constexpr std::size_t kExpertRoom = 64;
    static constexpr std::size_t kShortRoom = 63;
    static constexpr std::size_t kEmailRoom = 64;
    static constexpr std::size_t kPhoneRoom = 32;

    // Status bits.
    static constexpr std::uint32_t kStatusDraft = 0x1;
    static constexpr std::uint32_t kStatusSealed = 0x4;
    static constexpr std::uint32_t kStatusSigned = 0x10;

    // Bit of the flag word that mirrors m_bHasSplashText.
    static constexpr std::uint16_t kFlagSplashText = 0x2;

    CTXAuxData();
    ~CTXAuxData() override;
    CTXAuxData(const CTXAuxData&) = delete;
    CTXAuxData& operator=(const CTXAuxData&) = delete;

    // Restores every default; the theme pointer is cleared without deleting the theme.
    void Reset();

    // Keeps at most 511 characters; false for null.
    bool SetSplashText(const char* text);

    // Each loads an RTF file and cuts its pictures and objects out. A missing file keeps the
    // text of that kind already held as stored (see the .cpp).
    bool LoadCoverPageRTF(const char* path);
    bool LoadErrataSheetRTF(const char* path);
    bool LoadWitnessCertificateRTF(const char* path);
    bool LoadEmailTextRTF(const char* path);
    // Loads the file into `rtf` (null path: just empties it) and cuts out the objects of `kind`.
    bool ReadFileInto(const char* path, STXRtfText& rtf, std::string& fileName, std::uint32_t kind);

    // Takes ownership of the data; an entry of the same kind and index is replaced.
    void AddObject(std::vector<std::uint8_t> data, std::uint32_t kind, std::uint32_t index);
    // Replaces the inside of every "{\object" or "{\picture" group by "<OBJECT>" and keeps each
    // inside as object 0, 1, ... of `kind`. Returns the new length counting the closing NUL.
    std::size_t ExtractObjects(std::string& text, std::uint32_t kind);
    const STXAuxObject* FindObject(std::uint32_t kind, std::uint32_t index) const;
    // Whether object entry i has its source in the record and is therefore written.
    bool HasObjectSource(std::size_t i) const;
    std::size_t CountWritableObjects() const;

    // The decoded bitmap of signature picture i (decoded from its TIFF on first use), or null; null
    // too for a picture of more than kMaxSignaturePixels pixels.
    const DibBlock* GetSignatureBitmap(int i);

    // What the page painter and printing read. Draft: a status bit. Electronic signatures and
    // the custom watermark: bits 0x10 and 0x100 of the flag word. The watermark's text and the
    // page list it shows on (empty: every page): the third and fourth short texts (63
    // characters each). The default signature page: the word stored after the signatures
    // (page index, -1 for none).
    static constexpr std::uint16_t kFlagElectronicSignatures = 0x10;
    static constexpr std::uint16_t kFlagCustomWatermark = 0x100;
    bool IsDraft() const { return (m_dwStatus & kStatusDraft) != 0; }
    void SetDraft(bool draft) {
        m_dwStatus = draft ? (m_dwStatus | kStatusDraft) : (m_dwStatus & ~kStatusDraft);
    }
    bool HasElectronicSignatures() const { return (m_wFlagWord & kFlagElectronicSignatures) != 0; }
    void SetElectronicSignatures(bool on) { SetFlagBit(kFlagElectronicSignatures, on); }
    bool HasCustomWatermark() const { return (m_wFlagWord & kFlagCustomWatermark) != 0; }
    const std::string& GetWatermarkText() const { return m_strAuxText3; }
    const std::string& GetWatermarkPageText() const { return m_strAuxText4; }
    // Turns the custom watermark on with its text and page list (each cut to 63 characters).
    void SetCustomWatermark(const std::string& text, const std::string& pages);
    void ClearCustomWatermark() { SetFlagBit(kFlagCustomWatermark, false); }
    int GetDefaultSignaturePage() const { return m_wAuxWord == 0xFFFF ? -1 : m_wAuxWord; }
    void SetDefaultSignaturePage(int page) {
        m_wAuxWord = page < 0 || page >= 0xFFFF ? 0xFFFF : static_cast<std::uint16_t>(page);
    }
    int GetSignatureCount() const { return m_nSignatureCount; }
    int GetPictureCount() const { return m_nPictureCount; }
    // The placement of picture i when it is placed (i below the picture count and a page
    // index of 0 or more), else null.
    const SSigPicture* GetPlacedPicture(int i) const {
        if (i < 0 || i >= m_nPictureCount || i >= kMaxPictures || m_pictures[i].m_nPage < 0) return nullptr;
        return &m_pictures[i];
    }

    // Field tags (<WITNESS>, <DATE>, <OBJECT> ...) replaced in place; at most `capacity`
    // characters. An inserted object grows the capacity by its length plus one. Returns the
    // resulting length.
    std::size_t InstantiateFields(std::string& text, std::size_t& capacity, std::uint32_t kind) const;
    // Fills `target` (which may be this record) with the texts of this record with their field
    // tags replaced; with a profile, its header and footer lines take the place of the record's.
    bool InstantiateFieldsInto(CTXAuxData& target, const CHdrFtr* profile) const;

    // The theme this transcript prints with (not owned).
    CThemeVX* GetTheme() const { return m_pTheme; }

    // IThemeAuxData
    void SetTheme(CThemeVX* theme) override { m_pTheme = theme; }
    void SetThemeIdentity(const std::string& name, const std::string& guid) override;
    SThemeCompanyTexts GetCompanyTexts() const override;
    void SetCompanyTexts(const SThemeCompanyTexts& texts) override;
    std::array<std::string, 12> GetHdrFtrTexts() const override;
    void SetHdrFtrLine(int line, const std::string& left, const std::string& center,
                       const std::string& right) override;
    std::optional<std::string> GetRtf(EThemeRtf kind) const override;
    std::optional<std::string> GetRtfFileName(EThemeRtf kind) const override;
    void LoadRtf(EThemeRtf kind, const std::string& fileName, const std::string& rtf) override;
    void ClearRtf(EThemeRtf kind) override;
    bool HasSplashText() const override { return m_bHasSplashText; }
    std::string GetSplashText() const override { return m_strSplashText; }
    void SetSplashText(const std::string& text) override { SetSplashText(text.c_str()); }
    SStationeryRecord GetStationery() const override;
    void SetStationery(const SStationeryRecord& stationery) override;

    STXRtfText& RtfOf(EThemeRtf kind);
    const STXRtfText& RtfOf(EThemeRtf kind) const;
    std::string& RtfFileNameOf(EThemeRtf kind);
    static std::uint32_t ObjectKindOf(EThemeRtf kind);

    // Members, in the order of the stored form where it has one.
    std::string m_strTxTitle;
    std::string m_strVolume;
    std::string m_strDocLevelNote;
    std::uint32_t m_dwTxType;
    std::uint32_t m_dwStatus;
    std::string m_strWitness;
    std::string m_strInterviewer;
    std::string m_strDeposer;
    SStructItems m_structItems;
    SHdrFtr m_hdrFtr;
    bool m_bWriterMark;
    // The whole flag word as read; bit 1 follows m_bHasSplashText when written.
    std::uint16_t m_wFlagWord;
    std::string m_strAuxText3;
    std::string m_strAuxText4;
    std::string m_strReporter;
    std::string m_strCompany;
    bool m_bHasSplashText;
    std::string m_strSplashText;
    // Day in the low byte, month in the next, year in the high 16 bits; 0 = no date.
    std::uint32_t m_dwTxDate;
    std::uint16_t m_wTxCode;
    GUID m_guidTx;
    int m_nSignatureCount;
    std::array<SScxSignature, kMaxSignatures> m_signatures;
    std::uint16_t m_wAuxWord;
    std::vector<SAuxNumberedText> m_numberedTexts;
    std::vector<std::uint8_t> m_opaqueBlock;
    std::string m_strPlaintiff;
    std::string m_strDefendant;
    std::string m_strCaseNumber;
    std::string m_strCaseName;
    std::string m_strWitnessFirst;
    std::string m_strWitnessLast;
    std::string m_strExpertType;
    std::string m_strExpertSubtype;
    STXRtfText m_coverPageRTF;
    std::string m_strCoverPageFile;
    STXRtfText m_errataSheetRTF;
    std::string m_strErrataSheetFile;
    STXRtfText m_witnessCertificateRTF;
    std::string m_strWitnessCertificateFile;
    std::string m_strAuxText1;
    std::string m_strCompanyEmail;
    std::string m_strCompanyFax;
    std::string m_strCompanyPhone;
    std::string m_strCompanyHomePage;
    std::string m_strCompanySchedulePage;
    std::vector<SAuxDataEntry> m_dataEntries;
    std::string m_strJobNumber;
    std::vector<STXAuxObject> m_objects;
    STXObject m_stationery;
    std::string m_strAuxText2;
    int m_nPictureCount;
    std::array<SSigPicture, kMaxPictures> m_pictures;
    // The theme to store with the transcript.
    std::string m_strThemeName;
    std::string m_strThemeGUID;
    std::string m_strThemeGUID2;
    // The theme identity read from the file.
    std::string m_strStoredThemeName;
    std::string m_strStoredThemeGUID;
    std::string m_strStoredThemeGUID2;
    STXRtfText m_emailTextRTF;
    std::string m_strEmailTextFile;
    int m_nPageCount;
    std::uint32_t m_nFirstPage;
    std::uint32_t m_nLastPage;
    std::uint32_t m_dwBodyCrc;
    std::uint32_t m_dwAuxValue;
    std::uint32_t m_dwEarlierBodyCrc;
    CTXHeader m_header;
    std::uint32_t m_dwCreationVersion;
    // Not stored: set by a read that ended early at an object entry it does not know, whose
    // later groups were therefore not read. Such a record is never written back in their place.
    bool m_bReadInPart;

private:
    void SetFlagBit(std::uint16_t bit, bool on) {
        m_wFlagWord = static_cast<std::uint16_t>(on ? (m_wFlagWord | bit) : (m_wFlagWord & ~bit));
    }
    bool LoadRtfKeeping(const char* path, EThemeRtf kind, bool needsBrace);

    CThemeVX* m_pTheme;
};

// `text` cut to `room` characters.
std::string CutText(const std::string& text, std::size_t room);
