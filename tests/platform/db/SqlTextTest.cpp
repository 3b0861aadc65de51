/*
 * Pins down how SQL text is cut into tokens, how named parameters are found and replaced by
 * positional placeholders, and how values and names are quoted. The lexer tests compare whole
 * token streams, most of them rendered to one string by describe(), so a failure shows every token
 * at once. The parameter tests then check that colons and question marks count only outside
 * literals, quoted identifiers and comments. The last test feeds the output of the quoting
 * functions back to the lexer, tying the two halves together.
 */
#include "platform/db/SqlText.h"
#include "platform/core/Error.h"
#include "platform/db/SqlLexer.h"

#include <gtest/gtest.h>

using namespace korva::db;

namespace {

// Token stream rendered as "Kind:text" items, easy to read in a failure message.
std::string describe(const QString &sql)
{
    // Indexed by the numeric value of the token's kind, so the order must follow that enumeration;
    // a kind inserted in the middle would shift the labels after it.
    static const char *const names[] = {"ws", "line", "block", "str", "qid", "param", "num", "word", "op"};
    std::string out;
    for (const SqlToken &t : SqlLexer::tokenize(sql)) {
        // Items are parted by one blank, so a one-blank token shows as "ws:" followed by two: its
        // own text and the separator.
        if (!out.empty())
            out += ' ';
        out += names[static_cast<int>(t.kind)];
        out += ':';
        out += t.text(sql).toString().toStdString();
        // Only an unclosed token gets this suffix. A line comment that stops at the end of the
        // text counts as closed, so "x --" ends in a plain "line:--".
        if (!t.terminated)
            out += "(open)";
    }
    return out;
}

// Ignores the name, so the expected texts show a plain mark and the order of parameters is checked
// through the names list alone.
QString questionMarks(const QString &) { return QStringLiteral("?"); }

} // namespace

TEST(SqlLexer, SplitsEveryKindOfToken)
{
    struct Case {
        const char *sql;
        const char *tokens;
    };
    // The close calls are between tokens that begin alike. "::" is taken whole, otherwise "a::int"
    // would yield a parameter named int; ":=" is an operator even without blanks. An exponent
    // needs digits, so "3e" is the number 3 and the word e.
    const Case cases[] = {
        {"select a,b from t", "word:select ws:  word:a op:, word:b ws:  word:from ws:  word:t"},
        {"'it''s' x", "str:'it''s' ws:  word:x"},
        {"\"Có\"\"digo\"", "qid:\"Có\"\"digo\""},
        {"a -- c :x ?\nb", "word:a ws:  line:-- c :x ? ws:\n word:b"},
        {"a/* :x\n? */b", "word:a block:/* :x\n? */ word:b"},
        {":name :1 :Cod_2", "param::name ws:  param::1 ws:  param::Cod_2"},
        {"a::int", "word:a op::: word:int"},
        {"x := 1", "word:x ws:  op::= ws:  num:1"},
        {"x:=1", "word:x op::= num:1"},
        {": x", "op:: ws:  word:x"},
        {"12 1.5 .5 1e-3 2E+4 3e", "num:12 ws:  num:1.5 ws:  num:.5 ws:  num:1e-3 ws:  num:2E+4 ws:  num:3 word:e"},
        {"a.b(+)", "word:a op:. word:b op:( op:+ op:)"},
        {"a||b<=c<>d!=e>=f", "word:a op:|| word:b op:<= word:c op:<> word:d op:!= word:e op:>= word:f"},
        {"SYS$X#1 _y", "word:SYS$X#1 ws:  word:_y"},
        {"ação", "word:ação"},
        {"where x = ?", "word:where ws:  word:x ws:  op:= ws:  op:?"},
        {"a - -1", "word:a ws:  op:- ws:  op:- num:1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(describe(QString::fromUtf8(c.sql)), c.tokens) << c.sql;
}

TEST(SqlLexer, UnterminatedTokensRunToTheEnd)
{
    struct Case {
        const char *sql;
        const char *tokens;
    };
    const Case cases[] = {
        {"x 'abc", "word:x ws:  str:'abc(open)"},
        {"x 'ab''", "word:x ws:  str:'ab''(open)"},
        {"x \"abc", "word:x ws:  qid:\"abc(open)"},
        {"x /* abc *", "word:x ws:  block:/* abc *(open)"},
        {"x /*/", "word:x ws:  block:/*/(open)"},
        {"x --", "word:x ws:  line:--"},
        {"'", "str:'(open)"},
        {":", "op::"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(describe(QString::fromUtf8(c.sql)), c.tokens) << c.sql;
}

TEST(SqlLexer, TokensCoverTheTextExactly)
{
    // Mixes a CRLF, a character that takes two UTF-16 units in a QString, and an open literal at
    // the end, the places where offsets are easily miscounted.
    const QString sql =
        QString::fromUtf8("select 'a''b' \"c\"\"d\" /* e */ -- f\r\n :g, 1.5e3 || ? \xF0\x9F\x98\x80 'open");
    QString rebuilt;
    qsizetype expectedBegin = 0;
    for (const SqlToken &t : SqlLexer::tokenize(sql)) {
        // Each token must start where the one before ended, so a gap or an overlap fails at the
        // token that causes it, not just in the rebuilt text.
        EXPECT_EQ(t.begin, expectedBegin);
        EXPECT_GT(t.length, 0);
        rebuilt += t.text(sql);
        expectedBegin = t.end();
    }
    EXPECT_EQ(rebuilt, sql);
}

TEST(SqlText, ParameterNamesOutsideLiteralsAndComments)
{
    struct Case {
        const char *sql;
        QStringList names;
    };
    // A name is listed once, whatever its case, in the spelling met first: ":Familia", ":FAMILIA"
    // and ":familia" give "Familia". A line comment hides names only up to its newline, so ":y" on
    // the next line counts.
    const Case cases[] = {
        {"select * from t where a = :A and b = :b", {"A", "b"}},
        {"where a = :Familia or b = :FAMILIA or c = :familia", {"Familia"}},
        {"where a = ':x' and \":y\" = 1 and b = :z", {"z"}},
        {"where a = 1 -- :x\n and b = :y /* :w */", {"y"}},
        {"SELECT f FROM t WHERE k = :1", {"1"}},
        {"select a::int, b := 1 from t", {}},
        {"decode(:codigo_grupo, 0, codigo_grupo, :codigo_grupo) and :g2", {"codigo_grupo", "g2"}},
        {"select 'unterminated :x", {}},
        {"select /* unterminated :x", {}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parameterNames(QString::fromUtf8(c.sql)), c.names) << c.sql;
}

TEST(SqlText, ToPositionalDropsCommentsAndNumbersPlaceholders)
{
    struct Case {
        const char *sql;
        const char *text;
        QStringList names;
    };
    const Case cases[] = {
        {"select * from t where a = :a and b = :B and c = :A",
         "select * from t where a = ? and b = ? and c = ?",
         {"a", "B", "A"}},
        {"SELECT * FROM (\r\nselect 1 x\r\n)\r\n/* Clausula WHERE */\r\nWHERE Upper(\"Nome\") LIKE '%:x?%' \r\n"
         "/* Clausula ORDER BY */\r\n",
         "SELECT * FROM (\r\nselect 1 x\r\n)\r\n\r\nWHERE Upper(\"Nome\") LIKE '%:x?%' \r\n\r\n",
         {}},
        {"select a -- :no ?\r\nfrom t where \"?:\" = :yes", "select a \r\nfrom t where \"?:\" = ?", {"yes"}},
        {"select a/*x*/b from t", "select a b from t", {}},
        {"select a /*x*/b from t", "select a b from t", {}},
        {"select 1 from t/*x*//*y*/where 1=1", "select 1 from t where 1=1", {}},
        {"select 1 from t /* open :x", "select 1 from t ", {}},
        {"select a::int from t -- end", "select a::int from t ", {}},
        {"BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;",
         "BEGIN KORVA.PKG_KORVA.SET_EMPRESA(?); END;",
         {"empresa"}},
    };
    for (const Case &c : cases) {
        const PositionalText p = toPositional(QString::fromUtf8(c.sql), questionMarks);
        EXPECT_EQ(p.text.toStdString(), c.text) << c.sql;
        EXPECT_EQ(p.names, c.names) << c.sql;
    }
}

TEST(SqlText, ToPositionalUsesThePlaceholderOfEachName)
{
    // The callback receives the name without its colon, and a name used twice gets its placeholder
    // in both places.
    const PositionalText p = toPositional(QStringLiteral("select :a, :b, :a from t"),
                                          [](const QString &name) { return QStringLiteral("$") + name; });
    EXPECT_EQ(p.text, QStringLiteral("select $a, $b, $a from t"));
    EXPECT_EQ(p.names, (QStringList{"a", "b", "a"}));
}

TEST(SqlText, BareQuestionMarkIsRefused)
{
    // A mark already in the text would look like a generated placeholder but have no name in the
    // list, so it throws even when there are no named parameters.
    for (const char *sql : {"select * from t where a = ?", "select ? from t where b = :b", "?"})
        EXPECT_THROW(toPositional(QString::fromUtf8(sql), questionMarks), korva::DatabaseError) << sql;
}

TEST(SqlText, QuotingDoublesTheQuoteCharacter)
{
    // Only the function's own delimiter is doubled; the other kind of quote passes through
    // unchanged.
    EXPECT_EQ(quoteLiteral(QString::fromUtf8("D'ÁVILA")), QString::fromUtf8("'D''ÁVILA'"));
    // A null string becomes an empty literal, not the keyword NULL.
    EXPECT_EQ(quoteLiteral(QString()), QStringLiteral("''"));
    EXPECT_EQ(quoteLiteral(QStringLiteral("'; drop table t; --")), QStringLiteral("'''; drop table t; --'"));
    EXPECT_EQ(quoteLiteral(QStringLiteral("\"x\"")), QStringLiteral("'\"x\"'"));
    EXPECT_EQ(quoteIdentifier(QString::fromUtf8("Código")), QString::fromUtf8("\"Código\""));
    EXPECT_EQ(quoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(quoteIdentifier(QStringLiteral("it's")), QStringLiteral("\"it's\""));
}

TEST(SqlText, QuotedValuesLexAsOneToken)
{
    // Whatever a user types, the quoted form is one literal / one identifier.
    for (const char *value : {"a'b", "''", "'", "x' or '1'='1", "-- /* :p ?", "\"", ""}) {
        const QString v = QString::fromUtf8(value);
        for (const QString &quoted : {quoteLiteral(v), quoteIdentifier(v)}) {
            const std::vector<SqlToken> tokens = SqlLexer::tokenize(quoted);
            // Stops the test here on a wrong count, since the next line reads the first token. The
            // empty value passes too: its two delimiters alone form one token.
            ASSERT_EQ(tokens.size(), 1u) << quoted.toStdString();
            EXPECT_TRUE(tokens[0].terminated);
        }
    }
}
