/*
 * Fills and reads the boxes of the setup pages and converts margin and size texts to numbers and
 * back. Attach ties a wrapper to its control, then FillAndSelect loads the list, selects an entry
 * and sets m_bFilled. A special combo still unfilled at its first paint is filled then, with entry
 * 0 selected.
 */
#include "printstyles/ui/SetupControls.h"

#include <cstdio>

#include "pdf/FontFaces.h"

namespace ui = plat::ui;

const std::vector<std::string>& PageSizesWithAuto() {
    static const std::vector<std::string> items{"Auto", "10", "11", "12", "13", "14", "15", "16"};
    return items;
}

const std::vector<std::string>& PageSizesOnly() {
    static const std::vector<std::string> items{"10", "11", "12", "13", "14", "15", "16"};
    return items;
}

const std::vector<std::string>& WordIndexSizes() {
    static const std::vector<std::string> items{"6", "7", "8", "9", "10", "11", "12"};
    return items;
}

const std::vector<std::string>& PagePositions() {
    static const std::vector<std::string> items{"<None>",      "Top Left",      "Top Center",  "Top Right",
                                                "Bottom Left", "Bottom Center", "Bottom Right"};
    return items;
}

// Trailing zeros go first, then a bare point: 1250 gives "1.250" and "1.25", 1000 gives "1.000",
// "1." and "1". The point stops the stripping, so 0 still gives "0".
std::string FormatMargin(int thousandths) {
    if (thousandths < 0) thousandths = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%d.%03d", thousandths / 1000, thousandths % 1000);
    std::string shown(text);
    while (shown.back() == '0') shown.pop_back();
    if (shown.back() == '.') shown.pop_back();
    return shown;
}

// Returns thousandths from 0 to 3000. "1.25" adds up as 1000, 1200, 1250; "12" reaches 12000 and
// ends as 3000. Other characters, a second point and decimals after the third are skipped.
int ParseMargin(const std::string& text) {
    int value = 0;
    int decimals = -1;  // -1 before the first point
    static constexpr int kWeights[] = {100, 10, 1};
    const std::size_t length = text.size() < 18 ? text.size() : 18;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '.' && decimals < 0) {
            decimals = 0;
        } else if (c >= '0' && c <= '9') {
            if (decimals < 0) {
                value = value * 10 + (c - '0') * 1000;
                if (value > 3000) value = 3001;  // keeps long numbers from overflowing
            } else if (decimals < 3) {
                value += (c - '0') * kWeights[decimals++];
            }
        }
    }
    return value > 3000 ? 3000 : value;
}

// Returns 0 for text that is not a plain number, such as "Auto" or "12 "; only leading spaces are
// allowed.
int ReadSizeText(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size()) return 0;
    unsigned value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        if (value > 100000) return 0;
    }
    return static_cast<int>(value);
}

// A null name leaves nothing selected.
bool CFontCombo::SelectFont(const char* name) {
    m_box.resetContent();
    for (const std::string& face : GetPrinterFontNames()) m_box.addString(face);
    m_box.setCurSel(name != nullptr ? m_box.findStringExact(name) : -1);
    return true;
}

// Reads the box's text, not its selected entry, so a typed name counts too.
std::string CFontCombo::GetFont() const {
    std::string text = m_box.text();
    if (text.size() > 32) text.resize(32);
    return text;
}

void CSpecialCombo::Attach(const ui::Control& box) {
    m_box = box;
    // The callback keeps this, so the wrapper must stay in place while the box can still paint.
    m_box.onFirstPaint([this] {
        if (!m_bFilled) FillAndSelect(0, false);
    });
}

void CSpecialCombo::Fill(const std::vector<std::string>& items) {
    m_box.resetContent();
    for (const std::string& item : items) m_box.addString(item);
}

std::vector<std::string> CPitchCombo::GetItems(bool sizesOnly) const {
    return sizesOnly ? PageSizesOnly() : PageSizesWithAuto();
}

// Pitch 12 selects index 3 in the list with "Auto" and index 2 without it. A pitch not in the list
// keeps the earlier m_nSelected.
void CPitchCombo::FillAndSelect(int pitch, bool sizesOnly) {
    const std::vector<std::string> items = GetItems(sizesOnly);
    Fill(items);
    if (pitch == 0) {
        m_nSelected = 0;
    } else {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (ReadSizeText(items[i]) == pitch) {
                m_nSelected = static_cast<int>(i);
                break;
            }
        }
    }
    m_box.setCurSel(m_nSelected);
    m_bFilled = true;
}

void CWiPitchCombo::FillAndSelect(int pitch, bool) {
    const std::vector<std::string>& items = WordIndexSizes();
    Fill(items);
    if (pitch == 0) {
        m_nSelected = 0;
    } else {
        for (std::size_t i = 1; i < items.size(); ++i) {  // "6" is not compared
            if (ReadSizeText(items[i]) == pitch) {
                m_nSelected = static_cast<int>(i);
                break;
            }
        }
    }
    m_box.setCurSel(m_nSelected);
    m_bFilled = true;
}

std::vector<std::string> CStdAlignCombo::GetItems(bool) const {
    return PagePositions();
}

// The index is a place in PagePositions, so 0 means "<None>".
void CStdAlignCombo::FillAndSelect(int index, bool flag) {
    Fill(GetItems(flag));
    m_nSelected = index;
    m_box.setCurSel(index);
    m_bFilled = true;
}

void CFloatEdit::Attach(const ui::Control& edit) {
    m_edit = edit;
    // Backspace arrives as a character and must pass the filter.
    m_edit.setCharFilter([](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '\b'; });
}

void SetDigitsOnly(ui::Edit edit) {
    edit.setCharFilter([](char c) { return (c >= '0' && c <= '9') || c == '\b'; });
}
