#pragma once
#include <string>
#include <string_view>

// The font a piece of text is measured in.
struct SRtfFontSpec {
    std::string face;
    int points = 12;
    int weight = 400;
    bool italic = false;
};

// Measures text for the fixed-width layout: widths only move tab positions, so any consistent
// measure serves.
class IRtfTextMetrics {
public:
    virtual ~IRtfTextMetrics() = default;
    virtual int TextWidthPixels(const SRtfFontSpec& font, std::string_view text) const = 0;
    virtual int TwipsPerPixel() const = 0;  // 1440 / the device's pixels per inch
};

// Every character the same advance: the measure of tests and of the fuzz target.
class CFixedAdvanceMetrics : public IRtfTextMetrics {
public:
    explicit CFixedAdvanceMetrics(int pixelsPerChar = 8, int twipsPerPixel = 15)
        : m_pixelsPerChar(pixelsPerChar), m_twipsPerPixel(twipsPerPixel) {}
    int TextWidthPixels(const SRtfFontSpec&, std::string_view text) const override {
        return static_cast<int>(text.size()) * m_pixelsPerChar;
    }
    int TwipsPerPixel() const override { return m_twipsPerPixel; }

private:
    int m_pixelsPerChar;
    int m_twipsPerPixel;
};
