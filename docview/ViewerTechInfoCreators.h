#pragma once
#include <cstdint>
#include <string>

#include "docview/ViewerTechInfoCreator.h"

// The page-information side file of a document (export 1183); sets no export option.
class CViewerTechPageInfoCreator : public CViewerTechInfoCreator {
public:
    using CViewerTechInfoCreator::CViewerTechInfoCreator;
    virtual void CreatePageInfo(const std::string& input, const std::string& output);
    // A new temporary "~EV....xml" path (not existing) holding the file; the caller deletes it.
    std::string CreateTmpPageInfo(const std::string& input);
};

// The word-offset side file of a document (export 1305). A file whose text came out as nothing
// but asterisks is made again with other input character sets.
class CViewerTechWordInfoCreator : public CViewerTechInfoCreator {
public:
    using CViewerTechInfoCreator::CViewerTechInfoCreator;
    void SetOptions() override;
    void _CreateWordOffsetXml(const std::string& input, const std::string& output,
                              std::uint32_t inputCharSet);
    void CreateWordOffsetXml(const std::string& input, const std::string& output);
    // A new temporary "~EO....xml" path holding the file; the caller deletes it.
    std::string CreateTmpWordOffsetXml(const std::string& input);
    static std::uint32_t GetTimeZoneFromReg();
    static void SaveTimeZonetoReg();

protected:
    std::uint32_t m_dwInputCharSet = 0;
    bool m_bIsTextFile = false;
};

// True when the first ten texts of the file's "p" elements hold nothing but asterisks and
// blanks (or there are no "p" elements); false when the file does not load.
bool _IsOffsetXmlAllAsterisks(const std::string& path);
