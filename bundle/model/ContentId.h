#pragma once
#include <string>
#include <utility>

// Identifies one content item of a bundle: its kind and its id text (the record's GUID text).
// Pages, tree items, events and controllers pass it by reference.
class CContentId {
public:
    enum { kindNone = -1, kindTranscript = 0, kindDocument = 1 };

    CContentId() = default;
    CContentId(int kind, std::string id) : m_nKind(kind), m_strId(std::move(id)) {}

    int m_nKind = kindNone;
    std::string m_strId;

    bool operator==(const CContentId&) const = default;
};
