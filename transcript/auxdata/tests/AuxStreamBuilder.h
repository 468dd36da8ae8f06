#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CThemeVX;

namespace auxtest {

struct SignatureSpec {
    std::string signerId;  // empty: the record ends after the id
    std::string signedBy;
    double notarized = 0;
    std::uint16_t firstPage = 0;
    std::uint16_t lastPage = 0;
    std::uint16_t extra = 0;
};

struct ObjectSpec {
    std::uint32_t kind = 1;
    std::uint32_t index = 0;
    std::string data;
};

struct PictureSpec {
    std::string tiff;  // empty: an empty slot
    std::int32_t page = 0;
};

// The values of an aux-data stream as an older or the current program wrote them. Members that
// a version does not store are simply not written.
struct StreamSpec {
    std::array<std::string, 12> hdrFtr;  // left 0-3, center 0-3, right 0-3
    std::uint16_t mark = 1;
    int structureItems = 0;  // top items with one child each
    std::uint16_t flags = 0;
    std::string title = "Deposition";
    std::string splash;
    std::uint32_t date = 0;
    std::uint32_t bodyCrc = 0;
    std::string volume, note;
    std::uint32_t type = 1, status = 0;
    std::string witness, interviewer, deposer, reporter, company;
    std::uint16_t code = 0xFFFF;
    std::array<std::uint8_t, 16> guid{};
    std::vector<SignatureSpec> signatures;
    int signatureCountOverride = -1;  // a count that differs from the records written
    std::string plaintiff, defendant, caseNumber;
    std::string caseName, witnessFirst, witnessLast;
    std::string coverRtf, coverFile, errataRtf, errataFile;
    std::string companyEmail;
    std::string jobNumber;
    std::vector<ObjectSpec> objects;
    std::string auxText2;
    std::vector<PictureSpec> pictures;  // version 12 stores only the first
    int pictureCountOverride = -1;
    std::uint32_t pageCount = 0, firstPage = 0, lastPage = 0;  // stored by version 12 only
    std::string emailFile, themeName;
    std::array<std::uint8_t, 16> themeGuid{};
    // The theme whose print setups are stored; null stores none (the item then ends there).
    const CThemeVX* setups = nullptr;
    std::uint32_t auxValue = 0;
    std::uint32_t creationVersion = 0;
    std::uint32_t earlierBodyCrc = 0;
    std::string auxText3, auxText4;
    std::string witnessRtf, witnessFile;
};

// The bytes of the stream as version `version` lays it out.
std::vector<std::uint8_t> buildStream(const StreamSpec& spec, std::uint32_t version);

}  // namespace auxtest
