#pragma once
#include <memory>
#include <string>

#include "ocr/OCRData.h"
#include "ocr/RangeContainer.h"

// One word or punctuation mark of a line, ranged by its left and right edges.
class COCRObjectWithXRange : public IRange<int>, public SOCRObject {
public:
    explicit COCRObjectWithXRange(const SOCRObject& element) : SOCRObject(element) {}
    int GetLow() const override { return box.left; }
    int GetHigh() const override { return box.right; }
    // Appends this element to a text: a word after a space (none into an empty text),
    // punctuation directly, a line break as CR LF.
    void AppendText(std::string& text) const { AppendOcrElementText(type, this->text, text); }
};
using COCRElement = COCRObjectWithXRange;

// One text line, ranged by its top and bottom; its elements in left-to-right order.
class COCRLine : public IRange<int> {
public:
    int GetLow() const override { return m_box.top; }
    int GetHigh() const override { return m_box.bottom; }

    void AddElement(const SOCRObject& element);
    const OcrRect& GetBox() const { return m_box; }
    // Empty until the first element is added.
    std::shared_ptr<CRangeContainer<COCRObjectWithXRange>> GetElements() const { return m_pElements; }
    bool HasElements() const { return m_pElements && m_pElements->Count() > 0; }

private:
    OcrRect m_box;
    std::shared_ptr<CRangeContainer<COCRObjectWithXRange>> m_pElements;
};

// A block of vertically neighbouring lines, in top-to-bottom order.
class COCRLineRegion {
public:
    void AddLine(const std::shared_ptr<COCRLine>& line);
    // The line with the greatest top (of equal tops, the one added last); empty without lines.
    std::shared_ptr<COCRLine> GetLastLine() const;
    // The lines that a selection spans from its top to its bottom; empty when none.
    std::shared_ptr<CRangeContainer<COCRLine>> GetLinesInSelection(const OcrRect& selection) const;

    const OcrRect& GetBox() const { return m_box; }
    std::shared_ptr<CRangeContainer<COCRLine>> GetLines() const { return m_pLines; }

private:
    OcrRect m_box;
    std::shared_ptr<CRangeContainer<COCRLine>> m_pLines;
};
