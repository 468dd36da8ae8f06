#pragma once
#include <cstdint>
#include <memory>

// The base of every event on the bus. Its key is category + code: categories are multiples
// of 100 and codes stay below 100, which keeps the keys of different events apart.
class CKvoEvent {
public:
    static constexpr int kTextSize = 260;

    CKvoEvent(int category = 0, int code = 0);
    CKvoEvent(const CKvoEvent& other);
    CKvoEvent& operator=(const CKvoEvent& other);
    virtual ~CKvoEvent();

    // A copy of the event; subclasses that carry a payload copy it too.
    virtual std::unique_ptr<CKvoEvent> Clone() const;

    int GetCategory() const { return m_nCategory; }
    int GetCode() const { return m_nCode; }
    int GetKey() const { return m_nCategory + m_nCode; }
    const char* GetText() const { return m_szText; }
    // Keeps at most kTextSize - 1 characters.
    void SetText(const char* text);

    std::int32_t m_nCategory;
    std::int32_t m_nCode;
    std::uint8_t m_bFlag = 1;  // not read by the dispatcher
    char m_szText[kTextSize] = {};
};
