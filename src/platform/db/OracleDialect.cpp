/*
 * Translates Oracle SQL into statements for SQLite or PostgreSQL, with values to bind where a text
 * must not carry them. adaptToDialect() builds an OracleDialect, which cuts the text into tokens
 * and pairs the parentheses; adapt() then chooses between a PL/SQL block, SET ROLE and a single
 * statement. emitLevel(), emitPlain() and emitWord() call each other down the parentheses and
 * append to one output string, while emitSelect() studies its clauses before it writes them.
 * Constructs known to have no faithful translation throw UnsupportedSqlError. The methods pass
 * token indexes around, and a Range excludes its end.
 */
#include "platform/db/OracleDialect.h"

#include "platform/core/Error.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/SqlText.h"

#include <algorithm>
#include <vector>

namespace korva::db {
namespace {

// Deeper nesting is no statement of the module; the limit keeps the recursion bounded.
constexpr int kMaxNesting = 128;

// A run of tokens [begin, end) at one parenthesis level.
struct Range {
    int begin = 0;
    int end = 0;
};

// A condition of a WHERE clause (split at its top-level ANDs).
struct Condition {
    Range range;
    QString markAlias; // the table the (+) marks of the condition belong to
    bool hasMark = false;
    // True only for a condition that is exactly ROWNUM = 1, which emitSelect() turns into LIMIT 1.
    bool isRownum = false;
};

// A source of a comma-joined FROM list.
struct FromItem {
    Range range;
    int comma = -1;              // the comma before it (none for the first)
    QString alias;               // alias or table name, folded like Oracle compares it
    bool isJoin = false;         // already written with JOIN
    bool isOuter = false;        // carries (+) marks
    std::vector<int> conditions; // its (+) conditions, indexes into the WHERE conditions
};

// Rewrites one Oracle statement for SQLite or PostgreSQL. Works on the token list: every
// construct is recognised by its tokens, so literals, quoted identifiers and comments are
// copied untouched, and text that no rule changes keeps its blanks and line breaks.
class OracleDialect {
public:
    OracleDialect(const QString &sql, Dialect dialect);
    QStringList adapt();
    const QList<QPair<QString, QString>> &values() const { return m_values; }

private:
    [[noreturn]] void unsupported(const QString &construct) const;

    // Tokens.
    SqlTokenKind kind(int i) const { return m_tokens[std::size_t(i)].kind; }
    QStringView text(int i) const { return m_tokens[std::size_t(i)].text(m_sql); }
    bool isWord(int i, QLatin1StringView word) const;
    bool isOp(int i, char16_t c) const;
    bool isOpen(int i) const { return isOp(i, u'('); }
    bool isName(int i) const;
    // Valid only for the index of a "("; for other tokens the stored match is -1.
    int closeOf(int open) const { return m_match[std::size_t(open)]; }
    // Steps over a whole parenthesis group. Loops that advance with it see the tokens of their own
    // level only, so a comma, AND or FROM inside parentheses does not count for the level outside.
    int after(int i) const { return isOpen(i) ? closeOf(i) + 1 : i + 1; }
    int nextSig(int i, int end) const;
    int lastSig(int begin, int end) const;
    int prevSig(int i) const;
    Range trimmed(Range r) const;
    bool isMark(int open) const;
    QString nameKey(int i) const;
    int dropBlankBefore(int i, int lowest) const;
    void matchParentheses();

    // Statements.
    QStringList adaptBlock(int begin);
    QString adaptSetRole(int set);
    QString adaptStatement(Range r);
    QString adaptCall(Range r, int parts);

    // Emission.
    void emitLevel(Range r, QString &out);
    void emitPlain(Range r, QString &out, bool allowMarks = false);
    int emitWord(int i, int end, QString &out);
    void emitRoutineName(int first, int parts, QString &out) const;
    void emitArguments(int open, QString &out);
    void emitDecode(int open, QString &out);
    void emitToChar(int open, QString &out);
    void emitSelect(Range r, bool compound, QString &out);
    void emitFromList(Range r, const std::vector<FromItem> &items, const std::vector<Condition> &conditions,
                      QString &out);
    void emitFromItem(const FromItem &item, QString &out);
    void appendWord(int i, QString &out) const;
    void separateFrom(int next, QString &out) const;
    void checkSize(const QString &out) const;

    // Analysis.
    std::vector<Range> splitAtCommas(Range r) const;
    std::vector<Condition> splitConditions(Range r, bool &hasTopLevelOr) const;
    std::vector<FromItem> fromItems(Range r) const;
    bool hasAggregate(Range r) const;

    // A reference: the caller's string must outlive this object, because the tokens hold positions
    // in it and not text of their own.
    const QString &m_sql;
    const Dialect m_dialect;
    std::vector<SqlToken> m_tokens;
    std::vector<int> m_match;
    // Upper bound for the rewritten text, checked by checkSize(). A statement of 1000 characters
    // may grow to 1000 * 32 + 65536 = 97536.
    qsizetype m_sizeLimit;
    // Numbers the made-up aliases through the whole text, so that nested sub-selects get different
    // ones.
    int m_subqueryAliases = 0;
    // Filled by adaptSetRole() only; empty for other statements.
    QList<QPair<QString, QString>> m_values;
};

// The parentheses are paired here, before other methods run, since closeOf(), after() and isMark()
// read m_match. Text with unbalanced parentheses therefore throws from the constructor.
OracleDialect::OracleDialect(const QString &sql, Dialect dialect)
    : m_sql(sql), m_dialect(dialect), m_tokens(SqlLexer::tokenize(sql)), m_sizeLimit(sql.size() * 32 + 65536)
{
    matchParentheses();
}

void OracleDialect::unsupported(const QString &construct) const
{
    const QString engine = m_dialect == Dialect::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
    throw UnsupportedSqlError(QStringLiteral("Oracle SQL that cannot be translated for %1: %2").arg(engine, construct));
}

bool OracleDialect::isWord(int i, QLatin1StringView word) const
{
    return kind(i) == SqlTokenKind::Word && text(i).compare(word, Qt::CaseInsensitive) == 0;
}

// Matches a token of exactly one character, so an operator of two characters is not mistaken for
// its first one.
bool OracleDialect::isOp(int i, char16_t c) const
{
    const SqlToken &t = m_tokens[std::size_t(i)];
    return t.kind == SqlTokenKind::Operator && t.length == 1 && m_sql[t.begin] == c;
}

bool OracleDialect::isName(int i) const
{
    return kind(i) == SqlTokenKind::Word || kind(i) == SqlTokenKind::QuotedIdentifier;
}

// Returns end when nothing but trivia is left; callers must compare with end before they look at
// the token.
int OracleDialect::nextSig(int i, int end) const
{
    while (i < end && m_tokens[std::size_t(i)].isTrivia())
        ++i;
    return i;
}

// Returns begin - 1 when the range holds only trivia, which makes prevSig() return -1 at the start
// of the text.
int OracleDialect::lastSig(int begin, int end) const
{
    int i = end - 1;
    while (i >= begin && m_tokens[std::size_t(i)].isTrivia())
        --i;
    return i;
}

int OracleDialect::prevSig(int i) const { return lastSig(0, i); }

Range OracleDialect::trimmed(Range r) const
{
    // A range without significant tokens comes back as {r.end, r.end}, so callers test begin ==
    // end for "empty".
    const int first = nextSig(r.begin, r.end);
    if (first >= r.end)
        return {r.end, r.end};
    return {first, lastSig(first, r.end) + 1};
}

// "(+)", the outer-join mark.
bool OracleDialect::isMark(int open) const
{
    if (!isOpen(open))
        return false;
    const int close = closeOf(open);
    // Trivia inside the parentheses is allowed: "( + )" is a mark as well, "(+ 1)" is not.
    const int plus = nextSig(open + 1, close);
    return plus < close && isOp(plus, u'+') && nextSig(plus + 1, close) == close;
}

// A table name or alias as Oracle compares it: unquoted names without regard to case.
QString OracleDialect::nameKey(int i) const
{
    const QStringView t = text(i);
    if (kind(i) == SqlTokenKind::QuotedIdentifier) {
        // An unterminated identifier has only its opening quote to strip. The name "a""b" in
        // quotes gives a"b with its case kept, while a bare ab gives AB.
        QString inner = t.mid(1, m_tokens[std::size_t(i)].terminated ? t.size() - 2 : t.size() - 1).toString();
        return inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
    return t.toString().toUpper();
}

// Index i, or i - 1 when the token before i is a blank that can go (not one that ends a
// "--" comment).
int OracleDialect::dropBlankBefore(int i, int lowest) const
{
    if (i - 1 < lowest || kind(i - 1) != SqlTokenKind::Whitespace)
        return i;
    // The blank holds the line break that ends the comment; without it, the text emitted next
    // would become part of the comment.
    if (i - 2 >= 0 && kind(i - 2) == SqlTokenKind::LineComment)
        return i;
    return i - 1;
}

// Pairs each "(" with its ")" by a stack of open indexes. The emitting methods recurse once or
// more per level, so the depth limit here is what bounds them.
void OracleDialect::matchParentheses()
{
    m_match.assign(m_tokens.size(), -1);
    std::vector<int> open;
    for (int i = 0; i < int(m_tokens.size()); ++i) {
        if (isOp(i, u'(')) {
            // Tested before the push: 128 open parentheses are accepted, the 129th is refused.
            if (open.size() >= std::size_t(kMaxNesting))
                unsupported(QStringLiteral("parentheses nested too deeply"));
            open.push_back(i);
        } else if (isOp(i, u')')) {
            if (open.empty())
                unsupported(QStringLiteral("unbalanced parentheses"));
            m_match[std::size_t(open.back())] = i;
            open.pop_back();
        }
    }
    if (!open.empty())
        unsupported(QStringLiteral("unbalanced parentheses"));
}

QStringList OracleDialect::adapt()
{
    const int n = int(m_tokens.size());
    const int first = nextSig(0, n);
    // Text of blanks or comments only goes back unchanged.
    if (first >= n)
        return {m_sql};
    if (isWord(first, QLatin1StringView("BEGIN")))
        return adaptBlock(first);
    if (isWord(first, QLatin1StringView("DECLARE")))
        unsupported(QStringLiteral("a PL/SQL block with DECLARE"));
    // The other SET statements are refused inside adaptSetRole().
    if (isWord(first, QLatin1StringView("SET")))
        return {adaptSetRole(first)};
    return {adaptStatement({0, n})};
}

// BEGIN step; step; END;  ->  one statement per step.
QStringList OracleDialect::adaptBlock(int begin)
{
    const int n = int(m_tokens.size());
    int end = lastSig(0, n);
    // The semicolon after END may be left out. "BEGIN" alone, or "BEGIN;", leaves end at begin and
    // is refused next.
    if (isOp(end, u';'))
        end = prevSig(end);
    if (end <= begin || !isWord(end, QLatin1StringView("END")))
        unsupported(QStringLiteral("a PL/SQL block that does not end with END;"));

    QStringList statements;
    int stepBegin = begin + 1;
    for (int i = begin + 1; i < end; i = after(i)) {
        if (!isOp(i, u';'))
            continue;
        const Range step = trimmed({stepBegin, i});
        stepBegin = i + 1;
        // A stray semicolon, or one after nothing but comments, makes no statement.
        if (step.begin == step.end)
            continue;
        const int head = step.begin;
        if (isWord(head, QLatin1StringView("DELETE")) || isWord(head, QLatin1StringView("INSERT")) ||
            isWord(head, QLatin1StringView("UPDATE"))) {
            statements.append(adaptStatement(step));
            continue;
        }
        // A procedure call: NAME.NAME[.NAME] [(arguments)]
        int parts = 1;
        // Walks the dotted name: for S.P.M, j moves from S to P to M and parts ends at 3. Blanks
        // around the dots stop the walk, and the step then fails the shape test.
        int j = head;
        while (kind(j) == SqlTokenKind::Word && j + 2 < step.end && isOp(j + 1, u'.') &&
               kind(j + 2) == SqlTokenKind::Word) {
            j += 2;
            ++parts;
        }
        const int rest = nextSig(j + 1, step.end);
        // After the name there may be nothing, or one argument list that closes at the very end of
        // the step. This is what refuses an assignment or an IF: neither has a dotted name
        // followed by a list alone.
        const bool callShape = kind(head) == SqlTokenKind::Word && kind(j) == SqlTokenKind::Word &&
                               (rest == step.end || (isOpen(rest) && closeOf(rest) + 1 == step.end));
        if (parts < 2 || parts > 3 || !callShape)
            unsupported(QStringLiteral("a PL/SQL block step other than a procedure call or DML "
                                       "(IF, LOOP, assignments and nested blocks are not translated)"));
        statements.append(adaptCall(step, parts));
    }
    // Tokens between the last semicolon and END belong to no step; dropping them silently would
    // lose work.
    if (nextSig(stepBegin, end) != end)
        unsupported(QStringLiteral("a PL/SQL block step without its closing semicolon"));
    if (statements.isEmpty())
        unsupported(QStringLiteral("an empty PL/SQL block"));
    return statements;
}

// Turns the call into a SELECT of a function. "S.P.M" without arguments becomes "SELECT S__P__M()"
// for SQLite and "SELECT s.p__m()" for PostgreSQL. Needs a range that adaptBlock() has trimmed and
// checked, so that r.begin is the first part of the name.
QString OracleDialect::adaptCall(Range r, int parts)
{
    QString out = QStringLiteral("SELECT ");
    emitRoutineName(r.begin, parts, out);
    // A name of n parts takes 2n - 1 tokens, words and dots together: the search starts 3 tokens
    // on for two parts and 5 for three.
    const int open = nextSig(r.begin + 2 * parts - 1, r.end);
    if (open < r.end)
        emitArguments(open, out);
    else
        out += QStringLiteral("()");
    return out;
}

// SET ROLE role IDENTIFIED BY password  ->  SELECT ora_set_role(:role, :password), the two
// values bound: a statement's text can reach a server log, its bound values do not. The
// statement takes nothing else, so the names meet no parameter of its own. Nothing of the
// statement goes into an error text: it holds a password.
QString OracleDialect::adaptSetRole(int set)
{
    const int n = int(m_tokens.size());
    const QString refused = QStringLiteral("SET statement other than SET ROLE role IDENTIFIED BY password");
    int i = nextSig(set + 1, n);
    if (i >= n || !isWord(i, QLatin1StringView("ROLE")))
        unsupported(refused);
    const int role = nextSig(i + 1, n);
    if (role >= n || !isName(role))
        unsupported(refused);
    i = nextSig(role + 1, n);
    if (i >= n || !isWord(i, QLatin1StringView("IDENTIFIED")))
        unsupported(refused);
    i = nextSig(i + 1, n);
    if (i >= n || !isWord(i, QLatin1StringView("BY")))
        unsupported(refused);
    const int pw = nextSig(i + 1, n);
    if (pw >= n)
        unsupported(refused);
    QString password;
    int pwEnd = pw + 1;
    if (kind(pw) == SqlTokenKind::QuotedIdentifier) {
        // Without its closing quote the end of the password is unknown, so it is refused.
        if (!m_tokens[std::size_t(pw)].terminated)
            unsupported(refused);
        password = nameKey(pw);
    } else {
        // Unquoted: letters and digits, which the lexer may cut into numbers and words.
        while (pwEnd < n && (kind(pwEnd) == SqlTokenKind::Word || kind(pwEnd) == SqlTokenKind::Number))
            ++pwEnd;
        // When pw is neither a word nor a number the loop has not moved, and the statement is
        // refused here.
        if (kind(pw) != SqlTokenKind::Word && kind(pw) != SqlTokenKind::Number)
            unsupported(refused);
        // Cut from the source as one piece, so a password such as 12abc keeps its spelling even if
        // it came as two tokens.
        password = m_sql.mid(m_tokens[std::size_t(pw)].begin,
                             m_tokens[std::size_t(pwEnd - 1)].end() - m_tokens[std::size_t(pw)].begin);
    }
    i = nextSig(pwEnd, n);
    // One closing semicolon is accepted; any significant token after it refuses the statement.
    if (i < n && isOp(i, u';'))
        i = nextSig(i + 1, n);
    if (i < n || (kind(role) == SqlTokenKind::QuotedIdentifier && !m_tokens[std::size_t(role)].terminated))
        unsupported(refused);
    const QString function =
        m_dialect == Dialect::SQLite ? QStringLiteral("ORA_SET_ROLE") : QStringLiteral("public.ora_set_role");
    // nameKey() folds an unquoted role to upper case, as Oracle does with names. The password is
    // not folded.
    m_values = {{QStringLiteral("role"), nameKey(role)}, {QStringLiteral("password"), password}};
    return QStringLiteral("SELECT ") + function + QStringLiteral("(:role, :password)");
}

// Oracle lets DELETE go without FROM, the other two engines do not, so the word is put in.
// Everything else goes to emitLevel() as it stands.
QString OracleDialect::adaptStatement(Range r)
{
    QString out;
    out.reserve(m_sql.size() + 64);
    const int head = nextSig(r.begin, r.end);
    if (head < r.end && isWord(head, QLatin1StringView("DELETE"))) {
        const int target = nextSig(head + 1, r.end);
        if (target < r.end && !isWord(target, QLatin1StringView("FROM"))) {
            emitPlain({r.begin, head + 1}, out);
            out += QStringLiteral(" FROM");
            // "DELETE T" already has its blank after the keyword. A quoted name may follow
            // directly, and then FROM needs one.
            if (head + 1 < r.end && kind(head + 1) != SqlTokenKind::Whitespace)
                out += u' ';
            emitLevel({head + 1, r.end}, out);
            return out;
        }
    }
    emitLevel(r, out);
    return out;
}

// A run of tokens at one level: its SELECTs get the clause-level rewrites, the rest the
// token-level ones.
void OracleDialect::emitLevel(Range r, QString &out)
{
    bool hasSelect = false;
    std::vector<int> setOperators;
    for (int i = r.begin; i < r.end; i = after(i)) {
        if (kind(i) != SqlTokenKind::Word)
            continue;
        if (isWord(i, QLatin1StringView("SELECT")))
            hasSelect = true;
        else if (isWord(i, QLatin1StringView("UNION")) || isWord(i, QLatin1StringView("INTERSECT")) ||
                 isWord(i, QLatin1StringView("MINUS")) || isWord(i, QLatin1StringView("EXCEPT")))
            setOperators.push_back(i);
    }
    if (!hasSelect) {
        emitPlain(r, out);
        return;
    }
    // The end of the range closes the last segment like a set operator would. More than one entry
    // therefore means a real set operator at this level.
    setOperators.push_back(r.end);
    int segment = r.begin;
    for (const int segmentEnd : setOperators) {
        // The tokens before SELECT go out by the token rules: the set operator itself, a WITH
        // list, or the INSERT INTO part of an INSERT ... SELECT. A segment without its own SELECT,
        // such as one in parentheses, goes out whole this way, and emitPlain() finds the SELECT
        // inside.
        int select = segment;
        while (select < segmentEnd && !isWord(select, QLatin1StringView("SELECT")))
            select = after(select);
        emitPlain({segment, select}, out);
        if (select < segmentEnd)
            emitSelect({select, segmentEnd}, setOperators.size() > 1, out);
        segment = segmentEnd;
    }
}

// Copies tokens, hands words to emitWord() and sends the inside of parentheses back to
// emitLevel(), so that a sub-select gets the clause rewrites too. allowMarks is set only for
// conditions that move into an ON. It does not pass into nested parentheses, so a (+) there is
// still refused.
void OracleDialect::emitPlain(Range r, QString &out, bool allowMarks)
{
    for (int i = r.begin; i < r.end;) {
        switch (kind(i)) {
        case SqlTokenKind::Word:
            i = emitWord(i, r.end, out);
            break;
        case SqlTokenKind::Operator:
            if (isOpen(i)) {
                if (isMark(i)) {
                    if (!allowMarks)
                        unsupported(QStringLiteral("the (+) outer-join mark outside a condition of a "
                                                   "comma-joined FROM list"));
                    // The mark disappears together with the blanks before it: "B.ID (+) = A.ID"
                    // becomes "B.ID = A.ID".
                    while (out.endsWith(u' ') || out.endsWith(u'\t'))
                        out.chop(1);
                } else {
                    out += u'(';
                    emitLevel({i + 1, closeOf(i)}, out);
                    out += u')';
                }
                i = closeOf(i) + 1;
                break;
            }
            out += text(i);
            ++i;
            break;
        default:
            out += text(i);
            ++i;
            break;
        }
    }
}

// A word and what it starts: a dotted name, a function call, a pseudo-column. Returns the
// index after what was emitted.
int OracleDialect::emitWord(int i, int end, QString &out)
{
    // emitPlain() copies a quoted part itself, so the word after its dot arrives here alone.
    // Without this test a column named USER behind a quoted alias would be rewritten as the
    // pseudo-column.
    if (i > 0 && isOp(i - 1, u'.')) { // the rest of a name that began with a quoted part
        appendWord(i, out);
        return i + 1;
    }
    int parts = 1;
    int last = i;
    // Reads two tokens per step, a dot and a name, without skipping blanks. In A.B.C, last ends on
    // C and parts on 3.
    while (last + 2 < end && isOp(last + 1, u'.') && isName(last + 2)) {
        last += 2;
        ++parts;
    }
    const int nameEnd = last + 1;
    const int next = nextSig(nameEnd, end);
    // "B.ID(+)" is a column with a mark and must not be read as a call.
    const bool call = next < end && isOpen(next) && !isMark(next);
    const bool dotted = nameEnd < end && isOp(nameEnd, u'.'); // t.* and the like

    if (parts >= 4)
        unsupported(QStringLiteral("a name of four or more parts"));
    // A three-part name is emitted as a routine call. Oracle allows such a call without
    // parentheses, the targets do not, so an empty list is added.
    if (parts == 3) {
        if (next < end && isMark(next))
            unsupported(QStringLiteral("the (+) mark on a three-part name"));
        emitRoutineName(i, parts, out);
        if (call) {
            emitArguments(next, out);
            return closeOf(next) + 1;
        }
        out += QStringLiteral("()");
        return nameEnd;
    }
    if (parts == 2) {
        // In "INSERT INTO S.T (A, B)" the parentheses hold a column list. The word before the name
        // tells it from a function call S.F(A, B).
        const int before = prevSig(i);
        if (call && !(before >= 0 && isWord(before, QLatin1StringView("INTO")))) {
            emitRoutineName(i, parts, out);
            emitArguments(next, out);
            return closeOf(next) + 1;
        }
        // A column with its alias or a table with its schema: words follow the case rule of
        // appendWord(), quoted parts are copied exactly.
        for (int k = i; k < nameEnd; ++k) {
            if (kind(k) == SqlTokenKind::Word)
                appendWord(k, out);
            else
                out += text(k);
        }
        return nameEnd;
    }

    const bool sqlite = m_dialect == Dialect::SQLite;
    if (call && isWord(i, QLatin1StringView("DECODE"))) {
        emitDecode(next, out);
        // The rewrite ends in the word END where the source had a ")". "DECODE(A, 1, 2)X" needs a
        // blank there, or END and X would join into one name.
        separateFrom(closeOf(next) + 1, out);
        return closeOf(next) + 1;
    }
    // Only the name changes. The argument list is left to emitPlain(), which continues from
    // nameEnd.
    if (call && isWord(i, QLatin1StringView("NVL"))) {
        out += QStringLiteral("COALESCE");
        return nameEnd;
    }
    // PostgreSQL has a to_char of its own, so the rewrite is for SQLite alone.
    if (call && sqlite && isWord(i, QLatin1StringView("TO_CHAR"))) {
        emitToChar(next, out);
        return closeOf(next) + 1;
    }
    // Only the bare word is a pseudo-column; USER.X or USER(...) falls through to the plain copy.
    if (!call && !dotted) {
        if (isWord(i, QLatin1StringView("USER"))) {
            out += sqlite ? QStringLiteral("ORA_USER()") : QStringLiteral("public.ora_user()");
            return nameEnd;
        }
        if (isWord(i, QLatin1StringView("SYSDATE"))) {
            // SQLite's clock is text: adding days to it would silently give a number.
            const int before = prevSig(i);
            const auto arithmetic = [this](int k) { return isOp(k, u'+') || isOp(k, u'-'); };
            // Looks at both neighbours, so "SYSDATE + 1" and "1 + SYSDATE" are both refused for
            // SQLite. For PostgreSQL they go through.
            if (sqlite && ((before >= 0 && arithmetic(before)) || (next < end && arithmetic(next))))
                unsupported(QStringLiteral("date arithmetic with SYSDATE"));
            out += sqlite ? QStringLiteral("ORA_SYSDATE()") : QStringLiteral("public.ora_sysdate()");
            return nameEnd;
        }
    }
    // emitSelect() takes the permitted ROWNUM condition out before it emits the rest, so a ROWNUM
    // that arrives here stands somewhere else.
    if (isWord(i, QLatin1StringView("ROWNUM")))
        unsupported(QStringLiteral("ROWNUM other than a condition ROWNUM = 1 joined by AND to the WHERE of "
                                   "a SELECT without ORDER BY, GROUP BY or aggregates"));
    appendWord(i, out);
    return nameEnd;
}

// S.P.M -> S__P__M (SQLite) / s.p__m (PostgreSQL); S.F -> S__F (SQLite) / S.F (PostgreSQL).
void OracleDialect::emitRoutineName(int first, int parts, QString &out) const
{
    // The parts stand at first, first + 2 and first + 4, with the dots between them. A quoted part
    // cannot be merged into an unquoted joined name. Only the two-part form for PostgreSQL keeps
    // its parts separate and may have quotes.
    for (int k = 0; k < parts; ++k) {
        if (kind(first + 2 * k) != SqlTokenKind::Word && (parts == 3 || m_dialect == Dialect::SQLite))
            unsupported(QStringLiteral("a quoted part in the name of a package member or schema function"));
    }
    const QString a = text(first).toString();
    const QString b = text(first + 2).toString();
    const QLatin1StringView join("__");
    if (parts == 3) {
        const QString c = text(first + 4).toString();
        if (m_dialect == Dialect::SQLite)
            out += (a + join + b + join + c).toUpper();
        else
            out += a.toLower() + u'.' + (b + join + c).toLower();
        return;
    }
    if (m_dialect == Dialect::SQLite)
        out += (a + join + b).toUpper();
    else
        out += a + u'.' + b;
}

void OracleDialect::emitArguments(int open, QString &out)
{
    out += u'(';
    emitLevel({open + 1, closeOf(open)}, out);
    out += u')';
}

// DECODE(e, s1, r1, ..., d): a null-safe comparison, as DECODE treats two nulls as equal.
void OracleDialect::emitDecode(int open, QString &out)
{
    const std::vector<Range> args = splitAtCommas({open + 1, closeOf(open)});
    if (args.size() < 3)
        unsupported(QStringLiteral("DECODE with fewer than three arguments"));
    // Translated once and then repeated in each WHEN. The parentheses around the pieces keep their
    // operators from mixing with the comparison.
    QString subject;
    emitLevel(args[0], subject);
    checkSize(subject);
    const QString equals =
        m_dialect == Dialect::SQLite ? QStringLiteral(") IS (") : QStringLiteral(") IS NOT DISTINCT FROM (");
    out += QStringLiteral("CASE");
    std::size_t k = 1;
    // Takes search and result in pairs from index 1. DECODE(A, 1, 'x', 2, 'y', 'z') has 6
    // arguments: the pairs start at 1 and 3, k stops at 5, and argument 5 becomes the ELSE. With 5
    // arguments nothing is left over and there is no ELSE, so no match gives null, as in Oracle.
    for (; k + 1 < args.size(); k += 2) {
        out += QStringLiteral(" WHEN (");
        out += subject;
        out += equals;
        emitLevel(args[k], out);
        out += QStringLiteral(") THEN (");
        emitLevel(args[k + 1], out);
        out += u')';
        checkSize(out);
    }
    if (k < args.size()) {
        out += QStringLiteral(" ELSE (");
        emitLevel(args[k], out);
        out += u')';
    }
    out += QStringLiteral(" END");
}

// SQLite has no to_char; the one format the module uses, '09', is a sign place and two
// digits of the rounded number ("###" when it does not fit), as Oracle prints it.
void OracleDialect::emitToChar(int open, QString &out)
{
    const std::vector<Range> args = splitAtCommas({open + 1, closeOf(open)});
    // The format must be the single literal token '09'; an expression that yields the same text is
    // refused.
    if (args.size() != 2 || args[1].end - args[1].begin != 1 || text(args[1].begin) != u"'09'")
        unsupported(QStringLiteral("TO_CHAR with a format other than '09'"));
    QString n;
    emitLevel(args[0], n);
    checkSize(n);
    // The tests use the rounded value, because rounding can add a digit: 99.6 becomes 100 and
    // prints '###'. 7.4 prints ' 07' and -5 prints '-05'. The argument is written four times in
    // all, which is why its size is checked before and the result after.
    const QString rounded = QStringLiteral("ROUND((") + n + QStringLiteral("))");
    out += QStringLiteral("(CASE WHEN (") + n + QStringLiteral(") IS NULL THEN NULL WHEN ABS(") + rounded +
           QStringLiteral(") >= 100 THEN '###' ELSE PRINTF('%s%02d', CASE WHEN ") + rounded +
           QStringLiteral(" < 0 THEN '-' ELSE ' ' END, ABS(") + rounded + QStringLiteral(")) END)");
    checkSize(out);
}

// Works in three stages: find the clauses of this level, check and sort out the WHERE conditions
// and the FROM list, then write the parts in source order. The checks come first so that emission
// can rely on them. compound tells that the SELECT is one branch of a set operation.
void OracleDialect::emitSelect(Range r, bool compound, QString &out)
{
    // Clauses at this level.
    int from = -1;
    int where = -1;
    int boundary = r.end; // first clause after FROM / WHERE
    bool groupedOrOrdered = false;
    // Starts behind SELECT and skips parentheses, so the clauses of sub-selects and the ORDER BY
    // of an OVER (...) are not taken for clauses of this SELECT.
    for (int i = r.begin + 1; i < r.end; i = after(i)) {
        if (kind(i) != SqlTokenKind::Word)
            continue;
        // Words of the select list are ignored: until FROM has been seen, nothing else can be a
        // clause.
        if (from < 0) {
            if (isWord(i, QLatin1StringView("FROM")))
                from = i;
            continue;
        }
        if (where < 0 && boundary == r.end && isWord(i, QLatin1StringView("WHERE"))) {
            where = i;
            continue;
        }
        if (isWord(i, QLatin1StringView("CONNECT")) || isWord(i, QLatin1StringView("START")))
            unsupported(QStringLiteral("hierarchical query (CONNECT BY / START WITH)"));
        const bool grouping = isWord(i, QLatin1StringView("GROUP")) || isWord(i, QLatin1StringView("HAVING")) ||
                              isWord(i, QLatin1StringView("ORDER"));
        // The scan goes on behind the boundary, so an ORDER BY after another clause is still
        // noticed.
        groupedOrOrdered = groupedOrOrdered || grouping;
        if (boundary == r.end &&
            (grouping || isWord(i, QLatin1StringView("FOR")) || isWord(i, QLatin1StringView("FETCH")) ||
             isWord(i, QLatin1StringView("OFFSET")) || isWord(i, QLatin1StringView("LIMIT")) ||
             isWord(i, QLatin1StringView("WINDOW")) || isWord(i, QLatin1StringView("MODEL"))))
            boundary = i;
    }
    // Trailing blanks of the SELECT stay after a LIMIT that goes in: the clauses end before.
    const int tail = lastSig(r.begin, r.end) + 1;
    // Without WHERE or a later clause the ends would be r.end, behind the trailing blanks; clip
    // pulls them back to tail.
    const auto clip = [tail](int i) { return std::min(i, tail); };
    const int fromEnd = clip(where >= 0 ? where : boundary);
    const int whereEnd = clip(boundary);

    // Conditions of the WHERE.
    bool hasTopLevelOr = false;
    std::vector<Condition> conditions;
    int rownum = -1;
    bool hasMarks = false;
    if (where >= 0) {
        conditions = splitConditions({where + 1, whereEnd}, hasTopLevelOr);
        for (std::size_t k = 0; k < conditions.size(); ++k) {
            // Remembers the position of the one ROWNUM = 1; a second one is refused.
            if (conditions[k].isRownum && rownum < 0)
                rownum = int(k);
            else if (conditions[k].isRownum)
                unsupported(QStringLiteral("ROWNUM = 1 written twice"));
            hasMarks = hasMarks || conditions[k].hasMark;
        }
    }
    // A condition may move to an ON or become a LIMIT only if the whole WHERE depends on it. In "A
    // = 1 OR ROWNUM = 1" it does not, and taking it out would change the result.
    if ((rownum >= 0 || hasMarks) && hasTopLevelOr)
        unsupported(rownum >= 0 ? QStringLiteral("ROWNUM = 1 in a WHERE with a top-level OR")
                                : QStringLiteral("the (+) outer-join mark in a WHERE with a top-level OR"));
    // Oracle applies ROWNUM before it sorts or groups, LIMIT comes after. In a set operation LIMIT
    // would also cut the combined rows and not those of this branch.
    if (rownum >= 0 && (compound || groupedOrOrdered || hasAggregate({r.begin + 1, from >= 0 ? from : r.end})))
        unsupported(QStringLiteral("ROWNUM = 1 in a SELECT with ORDER BY, GROUP BY, aggregates or a set "
                                   "operator (the row would be picked in another order)"));

    std::vector<bool> removed(conditions.size(), false);
    // Conditions that leave the WHERE: the marked ones go to the ON of a join, ROWNUM = 1 goes to
    // LIMIT.
    for (std::size_t k = 0; k < conditions.size(); ++k)
        removed[k] = conditions[k].hasMark || conditions[k].isRownum;
    // With nothing left, the word WHERE must go as well. The list has at least one entry when
    // there is a WHERE, because splitConditions() adds its last piece without a test.
    const bool dropWhere = where >= 0 && std::all_of(removed.begin(), removed.end(), [](bool b) { return b; });

    // FROM list: DUAL, outer joins. Without a WHERE after it, the blank before it goes too.
    std::vector<FromItem> items;
    bool dual = false;
    const int listEnd = dropWhere ? dropBlankBefore(fromEnd, from + 1) : fromEnd;
    if (from >= 0) {
        items = fromItems({from + 1, listEnd});
        if (items.size() == 1 && items[0].range.begin < items[0].range.end &&
            isWord(items[0].range.begin, QLatin1StringView("DUAL"))) {
            // Accepts "DUAL" (one token) and "DUAL D" (three: word, blank, alias). The FROM is
            // then left out, and "SELECT 1 FROM DUAL" becomes "SELECT 1".
            const Range &dualItem = items[0].range;
            const int count = dualItem.end - dualItem.begin;
            dual = count == 1 || (count == 3 && kind(dualItem.end - 1) == SqlTokenKind::Word &&
                                  kind(dualItem.begin + 1) == SqlTokenKind::Whitespace);
        }
    }
    if (hasMarks) {
        for (std::size_t k = 0; k < conditions.size(); ++k) {
            if (!conditions[k].hasMark)
                continue;
            // Gives the condition to the FROM source whose alias it marks. Several conditions on
            // one table collect there and become one ON.
            auto owner = std::find_if(items.begin(), items.end(), [&](const FromItem &item) {
                return !item.isJoin && item.alias == conditions[k].markAlias;
            });
            if (owner == items.end())
                unsupported(QStringLiteral("the (+) mark on a table that is not in a comma-joined FROM list"));
            owner->isOuter = true;
            owner->conditions.push_back(int(k));
        }
        if (std::any_of(items.begin(), items.end(), [](const FromItem &item) { return item.isJoin; }))
            unsupported(QStringLiteral("the (+) outer-join mark mixed with JOIN syntax"));
        // A LEFT JOIN needs a table on its left that is not optional itself.
        if (std::all_of(items.begin(), items.end(), [](const FromItem &item) { return item.isOuter; }))
            unsupported(QStringLiteral("the (+) outer-join mark without an inner table"));
    }

    // Emission.
    if (from < 0) {
        emitPlain({r.begin, tail}, out);
    } else if (dual) {
        // Stops before the blank in front of FROM, then goes on behind DUAL, so the select list
        // and the next clause keep one gap between them.
        emitPlain({r.begin, dropBlankBefore(from, r.begin)}, out);
        emitPlain({items[0].range.end, listEnd}, out);
    } else {
        emitPlain({r.begin, from + 1}, out);
        emitFromList({from + 1, listEnd}, items, conditions, out);
    }
    if (where >= 0) {
        if (dropWhere) {
            // Keeps only what stands between the last condition and the next clause.
            emitPlain({conditions.back().range.end, whereEnd}, out);
        } else {
            appendWord(where, out);
            bool first = true;
            // For "WHERE A.ID = B.ID(+) AND A.X = 1 AND A.Y = 2" the first condition is removed.
            // A.X = 1 follows the blank after WHERE, then the text between conditions 1 and 2
            // brings its AND, giving "WHERE A.X = 1 AND A.Y = 2".
            for (std::size_t k = 0; k < conditions.size(); ++k) {
                if (removed[k])
                    continue;
                // The first kept condition takes the blanks after WHERE; a later one the
                // "AND" before it.
                if (first)
                    emitPlain({where + 1, conditions.front().range.begin}, out);
                else
                    emitPlain({conditions[k - 1].range.end, conditions[k].range.begin}, out);
                emitPlain(conditions[k].range, out);
                first = false;
            }
            emitPlain({conditions.back().range.end, whereEnd}, out);
        }
    }
    // GROUP BY, ORDER BY and the like. Without a FROM the first branch above has already written
    // everything up to tail.
    if (from >= 0)
        emitPlain({whereEnd, tail}, out);
    if (rownum >= 0)
        out += QStringLiteral(" LIMIT 1");
    emitPlain({tail, r.end}, out);
}

void OracleDialect::emitFromList(Range r, const std::vector<FromItem> &items, const std::vector<Condition> &conditions,
                                 QString &out)
{
    emitPlain({r.begin, items.front().range.begin}, out);
    // Without a marked table the commas are kept and the list is copied with its own blanks.
    const bool outerJoins = std::any_of(items.begin(), items.end(), [](const FromItem &item) { return item.isOuter; });
    if (!outerJoins) {
        for (std::size_t k = 0; k < items.size(); ++k) {
            if (k > 0)
                emitPlain({items[k - 1].range.end, items[k].range.begin}, out);
            emitFromItem(items[k], out);
        }
        emitPlain({items.back().range.end, r.end}, out);
        return;
    }

    // Inner tables first, in their order; then each outer table after the outer tables
    // its conditions name. Joined with INNER JOIN ... ON 1=1 rather than commas, so that
    // the ON of a LEFT JOIN may name any earlier table on both engines.
    std::vector<int> order;
    for (int k = 0; k < int(items.size()); ++k) {
        if (!items[std::size_t(k)].isOuter)
            order.push_back(k);
    }
    // For each source, the other marked sources that its conditions name. An ON can refer only to
    // tables already joined, so those must come earlier.
    std::vector<std::vector<int>> dependsOn(items.size());
    for (std::size_t k = 0; k < items.size(); ++k) {
        for (const int c : items[k].conditions) {
            const Range cr = conditions[std::size_t(c)].range;
            // Goes token by token, into parentheses too, and looks for "alias.". A name that
            // itself follows a dot is a later part of a longer name and is passed over.
            for (int t = cr.begin; t + 1 < cr.end; ++t) {
                if (!isName(t) || !isOp(t + 1, u'.') || (t > 0 && isOp(t - 1, u'.')))
                    continue;
                const QString key = nameKey(t);
                for (std::size_t o = 0; o < items.size(); ++o) {
                    if (o != k && items[o].isOuter && items[o].alias == key)
                        dependsOn[k].push_back(int(o));
                }
            }
        }
    }
    std::vector<bool> placed(items.size(), false);
    for (const int k : order)
        placed[std::size_t(k)] = true;
    // Each pass places the first source that is ready and starts again, which keeps the source
    // order where it can. For "FROM A, C, B WHERE A.ID = B.ID(+) AND B.K = C.K(+)" C waits for B,
    // and the result is "A LEFT JOIN B ON A.ID = B.ID LEFT JOIN C ON B.K = C.K".
    while (order.size() < items.size()) {
        bool progress = false;
        for (std::size_t k = 0; k < items.size(); ++k) {
            if (placed[k] ||
                !std::all_of(dependsOn[k].begin(), dependsOn[k].end(), [&](int d) { return placed[std::size_t(d)]; }))
                continue;
            order.push_back(int(k));
            placed[k] = true;
            progress = true;
            break;
        }
        // A whole pass without a placement means that the rest wait for each other; without this
        // test the loop would not end.
        if (!progress)
            unsupported(QStringLiteral("(+) outer joins that depend on each other in a cycle"));
    }

    for (std::size_t p = 0; p < order.size(); ++p) {
        const FromItem &item = items[std::size_t(order[p])];
        if (p > 0) {
            // The blanks around the p-th comma of the list, without the comma.
            const int comma = items[p].comma;
            const qsizetype before = out.size();
            emitPlain({items[p - 1].range.end, comma}, out);
            emitPlain({comma + 1, items[p].range.begin}, out);
            // "FROM A,B" has no blank at its comma, and the join keyword needs one.
            if (out.size() == before)
                out += u' ';
            out += item.isOuter ? QStringLiteral("LEFT JOIN ") : QStringLiteral("INNER JOIN ");
        }
        emitFromItem(item, out);
        if (p == 0)
            continue;
        if (!item.isOuter) {
            // An unmarked source keeps its real conditions in the WHERE; the ON is there only
            // because INNER JOIN asks for one.
            out += QStringLiteral(" ON 1=1");
            continue;
        }
        out += QStringLiteral(" ON ");
        for (std::size_t c = 0; c < item.conditions.size(); ++c) {
            if (c > 0)
                out += QStringLiteral(" AND ");
            // This is the call that permits the (+) and drops it, since LEFT JOIN now says the
            // same.
            emitPlain(conditions[std::size_t(item.conditions[c])].range, out, true);
        }
    }
    emitPlain({items.back().range.end, r.end}, out);
}

// PostgreSQL 15 wants an alias on every sub-select of a FROM list.
void OracleDialect::emitFromItem(const FromItem &item, QString &out)
{
    emitPlain(item.range, out);
    // True when the item is one parenthesis group and nothing else, so it has no alias yet.
    const bool bareSubquery = item.range.begin < item.range.end && isOpen(item.range.begin) &&
                              closeOf(item.range.begin) + 1 == item.range.end;
    if (m_dialect != Dialect::PostgreSQL || !bareSubquery)
        return;
    // Parentheses around a join or a table name take no alias here. For "()" inner is the closing
    // parenthesis, which matches neither word.
    const int inner = nextSig(item.range.begin + 1, closeOf(item.range.begin));
    if (!isWord(inner, QLatin1StringView("SELECT")) && !isWord(inner, QLatin1StringView("WITH")))
        return;
    out += QStringLiteral(" korva_q") + QString::number(++m_subqueryAliases);
    // The alias ends in a digit, so a word directly behind it would run into the name.
    separateFrom(item.range.end, out);
}

// For SQLite this raises keywords and names alike. It receives word tokens only, so quoted
// identifiers and string literals keep their case.
void OracleDialect::appendWord(int i, QString &out) const
{
    if (m_dialect != Dialect::SQLite) {
        out += text(i);
        return;
    }
    // SQLite keeps names as written; Oracle folds unquoted ones to upper case, and the
    // module reads its fields by those names.
    for (const QChar c : text(i))
        out += c.toUpper();
}

// A blank between emitted text ending in a word and a following word.
void OracleDialect::separateFrom(int next, QString &out) const
{
    if (next >= int(m_tokens.size()) || out.isEmpty())
        return;
    const SqlTokenKind k = kind(next);
    // These kinds can begin with a character that would extend a word, or, as a string does after
    // a letter, be read together with it.
    const bool wordAfter = k == SqlTokenKind::Word || k == SqlTokenKind::Number || k == SqlTokenKind::Parameter ||
                           k == SqlTokenKind::QuotedIdentifier || k == SqlTokenKind::String;
    const QChar last = out.back();
    if (wordAfter && (last.isLetterOrNumber() || last == u'_'))
        out += u' ';
}

// A DECODE repeats its first argument for each pair, so nesting multiplies: three pairs at each of
// 10 levels in the first argument give 3^10 = 59049 copies of the innermost one. Checking while
// the text grows stops this before memory runs out.
void OracleDialect::checkSize(const QString &out) const
{
    if (out.size() > m_sizeLimit)
        unsupported(QStringLiteral("DECODE or TO_CHAR nested too deeply to rewrite"));
}

// Returns at least one range, and an empty one where nothing stands between two commas. "A, F(B,
// C)" gives two parts, because the comma inside F is skipped.
std::vector<Range> OracleDialect::splitAtCommas(Range r) const
{
    std::vector<Range> parts;
    int start = r.begin;
    for (int i = r.begin; i < r.end; i = after(i)) {
        if (isOp(i, u',')) {
            parts.push_back(trimmed({start, i}));
            start = i + 1;
        }
    }
    parts.push_back(trimmed({start, r.end}));
    return parts;
}

// Splits at the ANDs of this level, leaving those of BETWEEN ... AND and of CASE alone.
std::vector<Condition> OracleDialect::splitConditions(Range r, bool &hasTopLevelOr) const
{
    std::vector<Condition> conditions;
    int caseDepth = 0;
    int openBetween = 0;
    int start = r.begin;
    // Closes the piece from start to end and classifies it. It reads start by reference, so start
    // must move on only after the call.
    const auto finish = [&](int end) {
        Condition c;
        c.range = trimmed({start, end});
        // A parenthesis group counts as one token here, so three means a plain "left operator
        // right", the only shape ROWNUM = 1 can have.
        int sigCount = 0;
        for (int i = c.range.begin; i < c.range.end; i = after(i)) {
            if (m_tokens[std::size_t(i)].isTrivia())
                continue;
            ++sigCount;
            if (!isMark(i))
                continue;
            // alias . column (+)
            const int column = prevSig(i);
            // An index that runs out of the condition turns into -1 and makes alias too small.
            // That is tested first below, so isName() and isOp() are not called with a negative
            // index.
            const int dot = column >= c.range.begin ? prevSig(column) : -1;
            const int alias = dot >= c.range.begin ? prevSig(dot) : -1;
            if (alias < c.range.begin || !isName(column) || !isOp(dot, u'.') || !isName(alias))
                unsupported(QStringLiteral("the (+) mark on a column without its table alias"));
            const QString key = nameKey(alias);
            // Two marks on the same table are fine; marks on two tables would leave open which of
            // them is optional.
            if (c.hasMark && c.markAlias != key)
                unsupported(QStringLiteral("(+) marks on two tables in one condition"));
            c.hasMark = true;
            c.markAlias = key;
        }
        if (sigCount == 3) {
            const int a = c.range.begin;
            const int eq = nextSig(a + 1, c.range.end);
            const int one = nextSig(eq + 1, c.range.end);
            c.isRownum = isWord(a, QLatin1StringView("ROWNUM")) && isOp(eq, u'=') &&
                         kind(one) == SqlTokenKind::Number && text(one) == u"1";
        }
        conditions.push_back(std::move(c));
    };
    for (int i = r.begin; i < r.end; i = after(i)) {
        if (kind(i) != SqlTokenKind::Word)
            continue;
        if (isWord(i, QLatin1StringView("CASE"))) {
            ++caseDepth;
        } else if (isWord(i, QLatin1StringView("END"))) {
            // Never goes below zero, so a stray END does not hide the conditions after it.
            caseDepth = std::max(0, caseDepth - 1);
        } else if (caseDepth > 0) {
            continue;
        } else if (isWord(i, QLatin1StringView("BETWEEN"))) {
            ++openBetween;
        } else if (isWord(i, QLatin1StringView("OR"))) {
            hasTopLevelOr = true;
        } else if (isWord(i, QLatin1StringView("AND"))) {
            // The first AND after BETWEEN belongs to it. In "A BETWEEN 1 AND 5 AND B = 2" the
            // first AND lowers openBetween from 1 to 0, the second one splits, and the pieces are
            // "A BETWEEN 1 AND 5" and "B = 2".
            if (openBetween > 0) {
                --openBetween;
                continue;
            }
            finish(i);
            start = i + 1;
        }
    }
    // The last piece has no AND behind it. It is added even when empty, so the list has at least
    // one entry.
    finish(r.end);
    return conditions;
}

std::vector<FromItem> OracleDialect::fromItems(Range r) const
{
    std::vector<FromItem> items;
    int start = r.begin;
    int comma = -1;
    const auto finish = [&](int end) {
        FromItem item;
        item.range = trimmed({start, end});
        item.comma = comma;
        // Looks at the item's own level only, so a JOIN inside a sub-select does not make the item
        // a join.
        for (int i = item.range.begin; i < item.range.end; i = after(i)) {
            for (const char *joinWord : {"JOIN", "ON", "USING", "NATURAL", "CROSS", "LEFT", "RIGHT", "FULL", "INNER"})
                item.isJoin = item.isJoin || isWord(i, QLatin1StringView(joinWord));
        }
        // The last name is the alias in "T B" and the table in "S.T". A sub-select without alias
        // ends in ")" and gets an empty one. In a JOIN item it may be a column, which does no harm
        // because emitSelect() skips joins when it looks for an owner.
        const int last = item.range.end - 1;
        if (last >= item.range.begin && isName(last))
            item.alias = nameKey(last);
        items.push_back(std::move(item));
    };
    for (int i = r.begin; i < r.end; i = after(i)) {
        if (isOp(i, u',')) {
            finish(i);
            start = i + 1;
            comma = i;
        }
    }
    finish(r.end);
    return items;
}

// Aggregates and analytic functions see every row before LIMIT cuts, but only the first
// row under ROWNUM = 1.
bool OracleDialect::hasAggregate(Range r) const
{
    // Moves by single tokens and so looks into parentheses, unlike the other scans. An aggregate
    // in a nested sub-select counts too: the answer errs towards refusing.
    for (int i = r.begin; i < r.end; ++i) {
        if (kind(i) != SqlTokenKind::Word)
            continue;
        for (const char *name :
             {"COUNT", "SUM", "AVG", "MIN", "MAX", "OVER", "LISTAGG", "STDDEV", "VARIANCE", "MEDIAN"}) {
            if (isWord(i, QLatin1StringView(name)))
                return true;
        }
    }
    return false;
}

} // namespace

// Oracle text passes through untouched, without being cut into tokens. Otherwise adapt() must run
// before values(), since it is what fills them. Throws UnsupportedSqlError when a construct is
// refused.
AdaptedSql adaptToDialect(const QString &oracleSql, Dialect dialect)
{
    if (dialect == Dialect::Oracle)
        return {{oracleSql}, {}};
    OracleDialect adapter(oracleSql, dialect);
    AdaptedSql adapted;
    adapted.statements = adapter.adapt();
    adapted.values = adapter.values();
    return adapted;
}

} // namespace korva::db
