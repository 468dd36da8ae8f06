/*
 * Reads the one accepted SELECT form in two passes: the text is cut into tokens, then a Parser
 * walks them from left to right with a single position. Its keyword, punct and name tests consume
 * a token only when it matches, so an optional part is tried and passed over when absent. There is
 * no going back: a mismatch in a required part ends the parse with false, and the caller's
 * statement is then left as it was.
 */
#include "platform/db/JetStatement.h"

#include "platform/text/CharClass.h"

namespace plat::db {
namespace {

struct Token {
    enum Kind { Name, Bracketed, Dot, Comma, Semicolon } kind;
    std::string text;
};

// Bytes from 0x80 up count as name characters, so accented names need no brackets, in a one-byte
// code page as well as in UTF-8.
bool isNameChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || plat::text::isAlphaNumeric(c) || c == '_' || c == '$' || c == '#' || c == '@';
}

bool tokenize(const std::string& sql, std::vector<Token>& tokens) {
    size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (c == '[') {
            // Brackets take everything up to the first closing one, spaces and dots included;
            // empty or unclosed brackets are refused.
            size_t end = sql.find(']', i + 1);
            if (end == std::string::npos || end == i + 1) return false;
            tokens.push_back({Token::Bracketed, sql.substr(i + 1, end - i - 1)});
            i = end + 1;
        } else if (c == '.') {
            tokens.push_back({Token::Dot, "."});
            ++i;
        } else if (c == ',') {
            tokens.push_back({Token::Comma, ","});
            ++i;
        } else if (c == ';') {
            tokens.push_back({Token::Semicolon, ";"});
            ++i;
        } else if (isNameChar(c)) {
            size_t start = i;
            while (i < sql.size() && isNameChar(sql[i])) ++i;
            tokens.push_back({Token::Name, sql.substr(start, i - start)});
        } else {
            return false;
        }
    }
    return true;
}

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    bool keyword(const char* word) {
        // Bracketed tokens are of another kind, so [FROM] is not taken for the keyword.
        if (m_pos < m_tokens.size() && m_tokens[m_pos].kind == Token::Name &&
            plat::text::equalNoCase(m_tokens[m_pos].text, word)) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool punct(Token::Kind kind) {
        if (m_pos < m_tokens.size() && m_tokens[m_pos].kind == kind) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool name(std::string& out) {
        if (m_pos >= m_tokens.size()) return false;
        const Token& t = m_tokens[m_pos];
        // A bracketed name is not held against the reserved words: [Order] passes as a name while
        // a bare Order is refused.
        if (t.kind == Token::Bracketed) {
            out = t.text;
        } else if (t.kind == Token::Name && !isReserved(t.text)) {
            out = t.text;
        } else {
            return false;
        }
        ++m_pos;
        return true;
    }
    bool column(JetColumnRef& ref) { return name(ref.alias) && punct(Token::Dot) && name(ref.column); }
    // One closing semicolon is allowed; anything behind it is an error.
    bool atEnd() {
        punct(Token::Semicolon);
        return m_pos == m_tokens.size();
    }

private:
    static bool isReserved(const std::string& word) {
        for (const char* reserved : {"SELECT", "FROM", "AS", "ORDER", "BY", "DESC", "ASC"})
            if (plat::text::equalNoCase(word, reserved)) return true;
        return false;
    }

    std::vector<Token> m_tokens;
    size_t m_pos = 0;
};

}  // namespace

bool parseJetStatement(const std::string& sql, JetStatement& statement) {
    std::vector<Token> tokens;
    if (!tokenize(sql, tokens)) return false;
    Parser p(std::move(tokens));
    JetStatement result;
    if (!p.keyword("SELECT")) return false;
    do {
        JetColumnRef ref;
        if (!p.column(ref)) return false;
        result.select.push_back(ref);
    } while (p.punct(Token::Kind::Comma));
    if (!p.keyword("FROM")) return false;
    do {
        JetTableRef ref;
        if (!p.name(ref.table) || !p.keyword("AS") || !p.name(ref.alias)) return false;
        result.from.push_back(ref);
    } while (p.punct(Token::Kind::Comma));
    if (p.keyword("ORDER")) {
        if (!p.keyword("BY")) return false;
        do {
            JetSortRef ref;
            if (!p.column(ref.column)) return false;
            // ASC is only stepped over, as ascending is the default; were it left in place,
            // atEnd() would fail on it.
            if (p.keyword("DESC"))
                ref.descending = true;
            else
                p.keyword("ASC");
            result.orderBy.push_back(ref);
        } while (p.punct(Token::Kind::Comma));
    }
    if (!p.atEnd()) return false;
    statement = std::move(result);
    return true;
}

}  // namespace plat::db
