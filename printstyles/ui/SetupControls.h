#pragma once
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/controls/ComboBox.h"

// The small controls of the page-setup pages. Each wraps a control of a page's template; the
// page attaches it when its window exists.

// Margins in thousandths of an inch as the margin fields show them: at least four digits, a
// point before the last three, trailing zeros and a bare point removed (1250 -> "1.25").
std::string FormatMargin(int thousandths);
// A margin field's text: at most 18 characters; whole inches before the first point, the first
// three decimals after it; anything else skipped; at most 3000; empty gives 0.
int ParseMargin(const std::string& text);
// A size as the pages read it back: the text as an unsigned decimal number, 0 when it is not
// one ("Auto" gives 0).
int ReadSizeText(const std::string& text);

// A list of the printer's font faces.
class CFontCombo {
public:
    void Attach(const plat::ui::Control& box) { m_box = box; }
    // Fills the list with the printer's faces and selects `name` (letter case ignored); none
    // is selected for a face the list lacks.
    bool SelectFont(const char* name);
    // The chosen face as the control shows it, at most 32 characters.
    std::string GetFont() const;
    plat::ui::ComboBox& Box() { return m_box; }

private:
    plat::ui::ComboBox m_box;
};

// A list filled from a value: either by the page or, if the page never fills it, with value 0
// the first time the list paints.
class CSpecialCombo {
public:
    virtual ~CSpecialCombo() = default;
    void Attach(const plat::ui::Control& box);
    virtual void FillAndSelect(int value, bool flag) = 0;
    plat::ui::ComboBox& Box() { return m_box; }

    bool m_bFilled = false;
    int m_nSelected = 0;

protected:
    void Fill(const std::vector<std::string>& items);
    plat::ui::ComboBox m_box;
};

// Font sizes 10-16, with "Auto" (0) first unless the flag asks for sizes only.
class CPitchCombo : public CSpecialCombo {
public:
    virtual std::vector<std::string> GetItems(bool sizesOnly) const;
    // A size the list lacks keeps the earlier selection; 0 selects the first entry.
    void FillAndSelect(int pitch, bool sizesOnly) override;
};

// Word-index font sizes 6-12.
class CWiPitchCombo : public CSpecialCombo {
public:
    // 0 selects the first entry; 7-12 select theirs; 6 or a size the list lacks keeps the
    // earlier selection.
    void FillAndSelect(int pitch, bool flag) override;
};

class CAlignCombo : public CSpecialCombo {
public:
    virtual std::vector<std::string> GetItems(bool flag) const = 0;
};

// The seven page positions, "<None>" first: pages pass a position + 1.
class CStdAlignCombo : public CAlignCombo {
public:
    std::vector<std::string> GetItems(bool flag) const override;
    void FillAndSelect(int index, bool flag) override;
};

// An edit that takes only digits, '.' and backspace from the keyboard.
class CFloatEdit {
public:
    void Attach(const plat::ui::Control& edit);
    plat::ui::Edit& EditControl() { return m_edit; }

private:
    plat::ui::Edit m_edit;
};

// A stored flag as a check box's state (any non-zero value is checked).
inline int CheckState(int value) {
    return value ? 1 : 0;
}
// The digits-only style of a number field: other typed characters are dropped.
void SetDigitsOnly(plat::ui::Edit edit);

// The fixed lists.
const std::vector<std::string>& PageSizesWithAuto();
const std::vector<std::string>& PageSizesOnly();
const std::vector<std::string>& WordIndexSizes();
const std::vector<std::string>& PagePositions();
