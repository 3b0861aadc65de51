/*
 * Cuts SQL text into tokens in a single forward pass. next() picks the kind from the character at
 * the current position and the one after it, finds the token's end, and moves the position there,
 * so the tokens cover the whole text without gaps, whitespace and comments included. Malformed
 * text is not rejected: an unclosed quote or block comment runs to the end of the text and is
 * marked as not terminated.
 */
#include "platform/db/SqlLexer.h"

namespace korva::db {
namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }

// Oracle allows $ and # inside unquoted names.
bool isWordPart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

bool isParameterPart(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

bool isTwoCharOperator(QChar a, QChar b)
{
    switch (a.unicode()) {
    case u'|':
        return b == u'|';
    case u'<':
        return b == u'=' || b == u'>';
    case u'>':
        return b == u'=';
    case u'!':
    case u'^':
    case u'~':
        return b == u'=';
    case u'=':
        return b == u'>';
    case u'*':
        return b == u'*';
    case u':':
        return b == u'=' || b == u':';
    default:
        return false;
    }
}

} // namespace

qsizetype SqlLexer::scanQuoted(qsizetype from, QChar quote, bool &terminated) const
{
    const qsizetype size = m_sql.size();
    qsizetype i = from + 1;
    while (i < size) {
        if (m_sql[i] == quote) {
            // For 'it''s' the quote at index 3 is followed by another, so the scan resumes at 5
            // and returns 7, just past the closing quote.
            if (i + 1 < size && m_sql[i + 1] == quote) {
                i += 2; // doubled quote stands for itself
                continue;
            }
            terminated = true;
            return i + 1;
        }
        ++i;
    }
    terminated = false;
    return size;
}

qsizetype SqlLexer::scanNumber(qsizetype from) const
{
    const qsizetype size = m_sql.size();
    qsizetype i = from;
    while (i < size && isDigit(m_sql[i]))
        ++i;
    if (i < size && m_sql[i] == u'.') {
        ++i;
        while (i < size && isDigit(m_sql[i]))
            ++i;
    }
    // The exponent counts only when a digit follows: 12.5e-3 is one number, while 2em gives the
    // number 2 and leaves em to be read as a word.
    if (i < size && (m_sql[i] == u'e' || m_sql[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < size && (m_sql[j] == u'+' || m_sql[j] == u'-'))
            ++j;
        if (j < size && isDigit(m_sql[j])) {
            while (j < size && isDigit(m_sql[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

bool SqlLexer::next(SqlToken &token)
{
    const qsizetype size = m_sql.size();
    if (m_pos >= size)
        return false;
    const qsizetype start = m_pos;
    const QChar c = m_sql[start];
    const QChar n = start + 1 < size ? m_sql[start + 1] : QChar();
    // A character that no branch below claims stays a one-character operator, so each call
    // advances.
    qsizetype end = start + 1;
    bool terminated = true;
    SqlTokenKind kind = SqlTokenKind::Operator;

    if (c.isSpace()) {
        kind = SqlTokenKind::Whitespace;
        while (end < size && m_sql[end].isSpace())
            ++end;
    } else if (c == u'-' && n == u'-') {
        kind = SqlTokenKind::LineComment;
        while (end < size && m_sql[end] != u'\n' && m_sql[end] != u'\r')
            ++end;
    } else if (c == u'/' && n == u'*') {
        kind = SqlTokenKind::BlockComment;
        const qsizetype close = m_sql.indexOf(u"*/", start + 2);
        terminated = close >= 0;
        end = terminated ? close + 2 : size;
    } else if (c == u'\'') {
        kind = SqlTokenKind::String;
        end = scanQuoted(start, c, terminated);
    } else if (c == u'"') {
        kind = SqlTokenKind::QuotedIdentifier;
        end = scanQuoted(start, c, terminated);
    } else if (c == u':' && isParameterPart(n)) {
        // In a::int the second colon is no parameter character, so :: is taken whole as an
        // operator below and :int is not mistaken for a parameter.
        kind = SqlTokenKind::Parameter;
        end = start + 2;
        while (end < size && isParameterPart(m_sql[end]))
            ++end;
    } else if (isDigit(c) || (c == u'.' && isDigit(n))) {
        kind = SqlTokenKind::Number;
        end = scanNumber(start);
    } else if (isWordStart(c)) {
        kind = SqlTokenKind::Word;
        while (end < size && isWordPart(m_sql[end]))
            ++end;
    } else if (isTwoCharOperator(c, n)) {
        end = start + 2;
    }

    token = SqlToken{kind, start, end - start, terminated};
    m_pos = end;
    return true;
}

std::vector<SqlToken> SqlLexer::tokenize(QStringView sql)
{
    std::vector<SqlToken> tokens;
    // A guess of one token per three characters; denser text only makes the vector grow.
    tokens.reserve(static_cast<std::size_t>(sql.size() / 3 + 1));
    SqlLexer lexer(sql);
    SqlToken token;
    while (lexer.next(token))
        tokens.push_back(token);
    return tokens;
}

} // namespace korva::db
