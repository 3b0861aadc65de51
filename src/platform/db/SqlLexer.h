#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace korva::db {

// What a token of Oracle SQL text is. Every character of the text belongs to exactly one
// token, so concatenating the tokens gives the text back unchanged.
enum class SqlTokenKind {
    Whitespace,       // blanks, tabs, line breaks
    LineComment,      // "-- ..." up to (not including) the line break
    BlockComment,     // "/* ... */"
    String,           // '...' with '' inside
    QuotedIdentifier, // "..." with "" inside
    Parameter,        // ":name" (letters, digits, _; also ":1")
    Number,           // 12, 1.5, .5, 1e-3
    Word,             // keyword or unquoted identifier
    Operator,         // punctuation and operators, including "?", "||", "<=", ":=", "::"
};

struct SqlToken {
    SqlTokenKind kind = SqlTokenKind::Whitespace;
    qsizetype begin = 0;
    qsizetype length = 0;
    // False for a comment, literal or quoted identifier that runs to the end of the text
    // without its closing mark.
    bool terminated = true;

    qsizetype end() const { return begin + length; }
    QStringView text(QStringView sql) const { return sql.mid(begin, length); }
    // Comments and whitespace: what separates the tokens that carry meaning.
    bool isTrivia() const
    {
        return kind == SqlTokenKind::Whitespace || kind == SqlTokenKind::LineComment ||
               kind == SqlTokenKind::BlockComment;
    }
    // The name of a Parameter token, without its colon.
    QStringView parameterName(QStringView sql) const { return sql.mid(begin + 1, length - 1); }
};

// Splits SQL text into tokens in one pass, without allocating per token. Never fails: an
// unterminated literal or comment takes the rest of the text, and a character that starts
// no other token is a one-character Operator.
class SqlLexer {
public:
    explicit SqlLexer(QStringView sql) : m_sql(sql) {}

    // The next token, or false at the end of the text.
    bool next(SqlToken &token);

    // All tokens of a text.
    static std::vector<SqlToken> tokenize(QStringView sql);

private:
    qsizetype scanQuoted(qsizetype from, QChar quote, bool &terminated) const;
    qsizetype scanNumber(qsizetype from) const;

    QStringView m_sql;
    qsizetype m_pos = 0;
};

} // namespace korva::db
