/*
 * Reads and rewrites SQL token by token as SqlLexer delivers it, so a colon name inside a literal,
 * quoted identifier or comment is never taken for a parameter. The two token walks keep no state
 * between calls, and the quoting helpers work on plain strings without the lexer.
 */
#include "platform/db/SqlText.h"

#include "platform/core/Error.h"
#include "platform/db/SqlLexer.h"

#include <QSet>

namespace korva::db {

QStringList parameterNames(const QString &sql)
{
    QStringList names;
    QSet<QString> seen;
    SqlLexer lexer(sql);
    SqlToken token;
    while (lexer.next(token)) {
        if (token.kind != SqlTokenKind::Parameter)
            continue;
        const QStringView name = token.parameterName(sql);
        // The folded form serves only for comparison: ":Id" and ":ID" share one entry in the set,
        // while the list keeps "Id", the spelling met first.
        QString folded = name.toString().toCaseFolded();
        if (!seen.contains(folded)) {
            seen.insert(std::move(folded));
            names.append(name.toString());
        }
    }
    return names;
}

PositionalText toPositional(const QString &sql, const std::function<QString(const QString &name)> &placeholderFor)
{
    PositionalText result;
    result.text.reserve(sql.size());
    SqlLexer lexer(sql);
    SqlToken token;
    while (lexer.next(token)) {
        switch (token.kind) {
        case SqlTokenKind::LineComment:
            break; // the line break after it is whitespace and stays
        case SqlTokenKind::BlockComment: {
            // "a/**/b" is two tokens: keep them apart when no blank does.
            const qsizetype after = token.end();
            if (!result.text.isEmpty() && !result.text.back().isSpace() && after < sql.size() && !sql[after].isSpace())
                result.text.append(u' ');
            break;
        }
        case SqlTokenKind::Parameter: {
            const QString name = token.parameterName(sql).toString();
            result.text.append(placeholderFor(name));
            // Appended at each occurrence, repeats included, so that names[i] belongs to the i-th
            // placeholder in the text.
            result.names.append(name);
            break;
        }
        case SqlTokenKind::Operator:
            if (sql[token.begin] == u'?')
                throw DatabaseError(
                    QStringLiteral("The statement holds a \"?\" parameter mark; use named parameters (:name)"));
            result.text.append(token.text(sql));
            break;
        default:
            result.text.append(token.text(sql));
            break;
        }
    }
    return result;
}

QString quoteLiteral(const QString &value)
{
    QString quoted = value;
    // The value it's becomes 'it''s', and an empty value becomes ''.
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace korva::db
