/*
 * Rebuilds paragraphs and their document positions from a stream of XML events. The parser keeps a
 * stack of records, each with a kind, a start position and the text gathered so far, and the kind
 * on top decides what the next event means. Starting elements push records, character data lands
 * in the top one or moves its position, and ending elements take records out, folding their text
 * into the record below or emitting it to the caller's list. The public callbacks wrap these steps
 * and turn a recorded refusal or a failed allocation into the code that ends the parse.
 */
#include "docview/content/VTWordInfoSAXParser.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

#include "devkit/VXLogger.h"
#include "platform/text/Cp1252.h"

std::string narrowPerUnit(const std::u16string& units) {
    // The Windows-1252 byte of every UTF-16 unit that has one, 0 for the others (byte 0 maps to 0).
    static const std::array<unsigned char, 65536> table = [] {
        // Built once, on the first call. Byte 0 is left out of the loop because 0 in the table
        // means that the unit has no byte.
        std::array<unsigned char, 65536> t{};
        for (int b = 1; b < 256; ++b)
            t[plat::text::utf16Unit(static_cast<unsigned char>(b))] = static_cast<unsigned char>(b);
        return t;
    }();
    std::string out(units.size(), '?');
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u == 0)
            out[i] = '\0';
        else if (table[u])
            out[i] = static_cast<char>(table[u]);
    }
    return out;
}

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    // compare cuts the range to the text's length, so a text shorter than the prefix simply does
    // not match.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The C library's integer reading: leading blanks, a sign, digits; 0 when there are none.
std::uint32_t number(const std::string& text) {
    return static_cast<std::uint32_t>(std::atoi(text.c_str()));
}

}  // namespace

// m_fillLimit is computed from m_limit, which relies on the class declaring m_limit first. The
// ignored names and tag types are matched as prefixes, so a longer name that begins with one of
// them matches too.
CVTWordInfoSAXParser::CVTWordInfoSAXParser(ParagraphList& paragraphs, std::uint32_t positionLimit,
                                           std::uint64_t fileBytes)
    : m_ignoredNames{"searchml", "document",          "doc_content",    "doc_properties",
                     "record",   "tree_node_locator", "cross_reference"},
      m_tagTypes{"MAIL_TO",         "MAIL_FROM",        "MAIL_CLIENT_SUBMIT_TIME",
                 "MAIL_IMPORTANCE", "MAIL_SENSITIVITY", "MAIL_SUBJECT",
                 "MAIL_CC",         "hyperlink"},
      m_paragraphs(paragraphs),
      m_limit(std::min(positionLimit, kPositionCeiling)),
      m_fillLimit(std::min<std::uint64_t>(m_limit, fillForFile(fileBytes))) {
    m_paragraphs.clear();
    // The root record keeps the stack from ever being empty, which top() depends on.
    m_stack.push_back({Root, 0, {}});
}

std::uint64_t CVTWordInfoSAXParser::fillForFile(std::uint64_t fileBytes) {
    // Tested by division so that the product below cannot overflow; an unknown size takes this way
    // out too. A file of 100 bytes may add 100 * 16 + 65536 = 67136 fill characters.
    if (fileBytes > (kUnknownFileSize - kFillAllowance) / kFillPerFileByte) return kUnknownFileSize;
    return fileBytes * kFillPerFileByte + kFillAllowance;
}

bool CVTWordInfoSAXParser::ignored(const std::string& name) const {
    for (const auto& word : m_ignoredNames)
        if (startsWith(name, word)) return true;
    return false;
}

bool CVTWordInfoSAXParser::tagType(const std::string& type) const {
    for (const auto& word : m_tagTypes)
        if (startsWith(type, word)) return true;
    return false;
}

void CVTWordInfoSAXParser::push(Kind kind, std::uint32_t position, std::u16string text) {
    m_stack.push_back({kind, position, std::move(text)});
}

void CVTWordInfoSAXParser::removeTop() {
    if (m_stack.size() > 1) m_stack.pop_back();
}

std::u16string CVTWordInfoSAXParser::takeTop() {
    std::u16string text = std::move(top().text);
    // The root stays in place after removeTop, so its text is emptied here rather than left in a
    // moved-from state.
    top().text.clear();
    removeTop();
    return text;
}

bool CVTWordInfoSAXParser::PopRecord(Kind kind, std::uint32_t& position, std::u16string& text) {
    for (std::size_t i = m_stack.size(); i-- > 0;) {
        if (m_stack[i].kind != kind) continue;
        // The root at the bottom is never taken out.
        if (i == 0) return false;
        // Noted before the erase, which changes the stack's size.
        const bool lifted = i + 1 != m_stack.size();
        position = m_stack[i].position;
        text = std::move(m_stack[i].text);
        m_stack.erase(m_stack.begin() + static_cast<std::ptrdiff_t>(i));
        return lifted;
    }
    return false;
}

void CVTWordInfoSAXParser::emit(std::uint32_t position, const std::u16string& text) {
    // Nested paragraphs hand their text on to the paragraph around them, so the text emitted may
    // exceed the document a few times over, not more.
    m_emitted += text.size();
    // m_fillLimit is at most 2^26, so the product cannot overflow. With a fill limit of 67136 the
    // bound is 4 * 67136 + 1048576 = 1317120 characters.
    if (m_emitted > kEmittedPerPosition * m_fillLimit + kEmittedAllowance) {
        // There is no code to return from here; the callback that led here sees m_refused and ends
        // the parse. The first refusal is the one kept.
        if (!m_refused) m_refused = static_cast<std::int64_t>(m_emitted);
        return;
    }
    m_paragraphs.emplace_back(position, narrowPerUnit(text));
}

void CVTWordInfoSAXParser::fillTop() {
    // The length stays the same, so text added later still stands at its right position.
    top().text.assign(top().text.size(), u'\x06');
}

long CVTWordInfoSAXParser::startElement(const std::string& name, const plat::xml::SaxAttributes& a) {
    try {
        const long code = onStart(name, a);
        // A refusal outranks the step's own code. Zero can mean "none", because a refused value
        // lies above an unsigned limit and so is greater than 0.
        return m_refused ? kOutOfBounds : code;
    } catch (const std::bad_alloc&) {
        return kFail;
    }
}

long CVTWordInfoSAXParser::endElement(const std::string& name) {
    try {
        const long code = onEnd(name);
        return m_refused ? kOutOfBounds : code;
    } catch (const std::bad_alloc&) {
        return kFail;
    }
}

long CVTWordInfoSAXParser::characters(const char16_t* units, std::size_t length) {
    try {
        const long code = onText(units, length);
        return m_refused ? kOutOfBounds : code;
    } catch (const std::bad_alloc&) {
        return kFail;
    }
}

long CVTWordInfoSAXParser::refuse(std::int64_t position) {
    m_refused = position;
    return kOutOfBounds;
}

// Chooses by the record on top, not by the element's real parent. Each begin_tag branch must leave
// the records that the matching end_tag in onEnd expects to take out.
long CVTWordInfoSAXParser::onStart(const std::string& name, const plat::xml::SaxAttributes& a) {
    if (ignored(name)) return 0;
    const bool hasAttributes = a.count() > 0;
    // The value of a named attribute; a missing one ends the parse.
    std::string value;
    const auto read = [&](const char* attribute) { return a.find(attribute, value); };
    const auto pushParagraph = [&](Kind kind) -> long {
        if (!hasAttributes) {
            // Without attributes the paragraph starts at the position of the record around it.
            pushAtTop(kind);
            return 0;
        }
        if (!read("offset")) return kMissingAttribute;
        // A negative offset reads as a position far beyond any document.
        const std::uint32_t position = number(value);
        if (position > m_limit) return refuse(position);
        push(kind, position);
        return 0;
    };
    switch (top().kind) {
        case Root:
            if (name == "p") return pushParagraph(Text);
            return 0;
        case Text:
        case Tagged:
            if (name == "r") {
                if (!hasAttributes) return 0;
                // Only the value of the first attribute is looked at, whatever its name is.
                if (a.value(0) != "on") {
                    pushAtTop(Text);
                } else if (!top().text.empty()) {
                    // The text gathered so far in this record becomes fill characters, and the
                    // Hidden record then swallows the run's own text.
                    fillTop();
                    pushAtTop(Hidden);
                }
            } else if (name == "begin_tag") {
                if (!hasAttributes) {
                    // Two records for one tag: Skip covers the inside of begin_tag and goes at its
                    // end, which uncovers Tagged to gather the text up to end_tag. For "abc"
                    // between the two, Tagged holds "abc" until end_tag adds it to the paragraph.
                    pushAtTop(Tagged);
                    pushAtTop(Skip);
                    return 0;
                }
                if (!read("type")) return kMissingAttribute;
                if (value == "linked_object") {
                    // ObjectHead outlives the end of begin_tag and takes the first text after it;
                    // Object beneath it then only counts positions.
                    pushAtTop(Object);
                    pushAtTop(ObjectHead);
                } else if (value == "bookmark" || tagType(value)) {
                    pushAtTop(Tagged);
                    pushAtTop(Skip);
                } else if (value == "mailtype_email") {
                    // Mail text is gathered apart from the paragraph and emitted as a paragraph of
                    // its own at end_tag.
                    pushAtTop(Mail);
                } else {
                    // The text of other tag types is gathered only for its length, which moves the
                    // position on at end_tag.
                    pushAtTop(Detached);
                }
            } else if (name == "p") {
                return pushParagraph(Text);
            } else if (name == "offset") {
                if (!hasAttributes) return 0;
                if (!read("value")) return kMissingAttribute;
                const std::int64_t target = std::atoi(value.c_str());
                if (target > static_cast<std::int64_t>(m_limit)) return refuse(target);
                // The gap between the next free position and the target, in 64 bits so that it can
                // go negative. A paragraph at 100 holding 5 characters with target 110 gets 5 fill
                // characters, and its next character stands at 110.
                const std::int64_t pad = target - (static_cast<std::int64_t>(top().position) +
                                                   static_cast<std::int64_t>(top().text.size()));
                if (pad <= 0) {
                    VXLogPPF(3,
                             "CVTWordInfoSAXParser::raw_startElement: Padding length (%lld) is less than "
                             "pVal(%lld) - "
                             "offset (%u) + text length: %zu",
                             static_cast<long long>(pad), static_cast<long long>(target), top().position,
                             top().text.size());
                    return kFail;
                }
                // Paddings fill gaps inside paragraphs, which cannot together exceed the document,
                // nor what a file of this size may stand for.
                m_padded += static_cast<std::uint64_t>(pad);
                if (m_padded > m_fillLimit) {
                    // True when the file's size, not the document's limit, set the tighter bound.
                    m_refusedForFileSize = m_fillLimit < m_limit;
                    return refuse(static_cast<std::int64_t>(m_padded));
                }
                top().text.append(static_cast<std::size_t>(pad), u'\x06');
            } else if (name == "target") {
                pushAtTop(Detached);
            } else {
                // An end_tag comes here too. Its Skip record is what leads its end to the Skip
                // branch of onEnd, where the tag's own record is closed.
                pushAtTop(Skip);
            }
            return 0;
        case Hidden:
            if (name == "begin_tag") {
                std::uint32_t p = 0;
                std::u16string t;
                // The Hidden record is swapped for a Detached one with the same position and text,
                // so the tag's text counts towards the position.
                PopRecord(Hidden, p, t);
                push(Detached, p, std::move(t));
            }
            return 0;
        case Skip:
            if (name == "r") {
                if (!hasAttributes) return 0;
                if (a.value(0) == "on") {
                    fillTop();
                    pushAtTop(Hidden);
                } else {
                    pushAtTop(Skip);
                }
            } else if (name == "p") {
                return pushParagraph(Skip);
            } else if (name == "begin_tag") {
                if (!hasAttributes) {
                    // Inside skipped content a tag usually gets Object instead of Tagged, so its
                    // text moves the position and is not kept.
                    pushAtTop(Object);
                    pushAtTop(Skip);
                    return 0;
                }
                if (!read("type")) return kMissingAttribute;
                if (value == "linked_object") {
                    pushAtTop(Object);
                    pushAtTop(ObjectHead);
                } else if (value == "bookmark") {
                    pushAtTop(Tagged);
                    pushAtTop(Skip);
                } else if (tagType(value)) {
                    pushAtTop(Object);
                    pushAtTop(Skip);
                } else {
                    pushAtTop(Detached);  // "mailtype_email" and every other type
                }
            } else if (name != "end_tag") {
                // An end_tag adds no record here, since its end takes out the Skip record already
                // on the stack.
                pushAtTop(Skip);
            }
            return 0;
        case Object:
            if (name == "begin_tag") {
                pushAtTop(Object);
                pushAtTop(Skip);
            } else {
                pushAtTop(Skip);
            }
            return 0;
        case Mail:
            if (name == "begin_tag") {
                if (!hasAttributes || !startsWith(a.name(0), "type")) {
                    pushAtTop(Mail);
                    return 0;
                }
                if (!read("type")) return kMissingAttribute;
                // Listed types stay Mail and keep their text; other types are only counted. Either
                // way one record is pushed, to be taken out by one end_tag.
                pushAtTop(tagType(value) ? Mail : Detached);
            }
            return 0;
        case Detached:
            // The paragraph is skipped but read for its offset, so the position reached at its end
            // can be handed down.
            if (name == "p") return pushParagraph(Skip);
            if (name == "begin_tag") {
                if (!hasAttributes) {
                    pushAtTop(Detached);
                    return 0;
                }
                if (!read("type")) return kMissingAttribute;
                if (value == "linked_object") {
                    pushAtTop(Object);
                    pushAtTop(ObjectHead);
                } else if (value == "bookmark") {
                    pushAtTop(Object);
                    pushAtTop(Skip);
                } else {
                    pushAtTop(Detached);
                }
            }
            return 0;
        case ObjectHead:
            // The object had no head text before this element, so the head record goes without
            // emitting anything.
            removeTop();
            return 0;
    }
    return 0;
}

long CVTWordInfoSAXParser::onEnd(const std::string& name) {
    if (ignored(name)) return 0;
    std::uint32_t p = 0;
    std::u16string t;
    switch (top().kind) {
        case Root:
            return 0;
        case Text:
        case Hidden:
        case Tagged:
            if (name == "p") {
                // The paragraph's record may lie below a tag that is still open. With "ab" in Text
                // and "cd" in a Tagged record above it, "abcd" is emitted at the paragraph's
                // position.
                PopRecord(Text, p, t);
                if (top().kind == Tagged || top().kind == Mail) {
                    t += top().text;
                    // Emptied so that the same text is not handed on again when the tag itself
                    // closes.
                    top().text.clear();
                }
                emit(p, t);
                // A paragraph nested in another also becomes part of the outer text, so its
                // characters are emitted more than once; emit's bound allows for that.
                if (top().kind == Text) top().text += t;
            } else if (name == "r") {
                if (top().kind == Hidden) {
                    std::u16string text = takeTop();
                    top().text += text;
                }
            } else if (name == "offset") {
            } else if (name == "end_tag" && top().kind == Text) {
                std::u16string text = takeTop();
                top().text += text;
                if (top().kind == Mail) {
                    // The Mail record below ends with this tag; its text goes out separately
                    // unless it is empty.
                    PopRecord(Mail, p, t);
                    if (!t.empty()) emit(p, t);
                } else {
                    removeTop();
                }
            } else {
                VXLogPPF(3, "CVTWordInfoSAXParser::raw_endElement: Unexpected XML %s Read State: %d",
                         name.c_str(), static_cast<int>(top().kind));
                VXLogPPF(0, "CVTWordInfoSAXParser::raw_endElement: %s", narrowPerUnit(top().text).c_str());
                // After an unexpected end the text moves down to the record below instead of being
                // lost.
                std::u16string text = takeTop();
                top().text += text;
            }
            return 0;
        case Skip:
            if (name == "p") {
                PopRecord(Skip, p, t);
                // The record below continues where the skipped paragraph ended, with the
                // paragraph's offset and the length of its text both counted.
                top().position = p + static_cast<std::uint32_t>(t.size());
            } else if (name == "end_tag") {
                PopRecord(Skip, p, t);
                if (top().kind == Hidden) {
                    removeTop();
                } else if (top().kind == Detached) {
                    // The position passes down two levels: from the skipped part to the Detached
                    // record, then from there to the record around the tag.
                    top().position = p + static_cast<std::uint32_t>(t.size());
                    PopRecord(Detached, p, t);
                    top().position = p + static_cast<std::uint32_t>(t.size());
                } else {
                    PopRecord(Tagged, p, t);
                    // When no Object is on the stack this call leaves p and t alone, so the text
                    // taken from Tagged is what gets added below.
                    PopRecord(Object, p, t);
                    top().text += t;
                }
            } else {
                removeTop();
            }
            return 0;
        case Object:
            if (name != "p" && name != "r" && name != "target") removeTop();
            return 0;
        case Mail:
        case Detached:
            if (name == "begin_tag" || name == "p" || name == "r") return 0;
            if (name == "end_tag") {
                if (top().kind == Detached) {
                    PopRecord(Detached, p, t);
                } else {
                    PopRecord(Mail, p, t);
                    if (!t.empty()) emit(p, t);
                }
                // With an empty paragraph at 100 and "abcd" in the tag, the paragraph's position
                // becomes 104, where the text after the tag belongs.
                top().position = p + static_cast<std::uint32_t>(t.size());
            } else {
                removeTop();
            }
            return 0;
        case ObjectHead:
            // The end of begin_tag itself keeps the head waiting, because the head text follows
            // it.
            if (name != "begin_tag") removeTop();
            return 0;
    }
    return 0;
}

long CVTWordInfoSAXParser::onText(const char16_t* text, std::size_t length) {
    Record& record = top();
    switch (record.kind) {
        case Text:
        case Tagged:
        case Mail:
        case Detached:
            record.text.append(text, length);
            break;
        case ObjectHead: {
            record.text.append(text, length);
            std::uint32_t p = 0;
            std::u16string t;
            // This erases the element that `record` refers to, so the code below must go through
            // top() instead.
            PopRecord(ObjectHead, p, t);
            if (!t.empty()) {
                emit(p, t);
                // The Object below starts counting after the head text.
                top().position = p + static_cast<std::uint32_t>(t.size());
            }
            break;
        }
        // Hidden text is dropped without moving the position.
        case Hidden:
            break;
        case Root:
        case Skip:
        case Object:
            // The text is not kept, but its length in UTF-16 units is counted, so a paragraph
            // without an offset that opens here starts after it.
            record.position += static_cast<std::uint32_t>(length);
            break;
    }
    return 0;
}
