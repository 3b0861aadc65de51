// libFuzzer target: the search line of the lookup dialogs on arbitrary field names and search
// texts. The first byte picks the operator and the case option; the rest is the field name, a
// line break, and the text typed. Whatever they hold, the line inside the wrapped query must
// tokenize as WHERE, the quoted field (in Upper/Lower when asked), the operator and exactly
// one string literal holding the value, with no parameter, comment or statement of its own.
#include "lookup/ClauseMarkers.h"
#include "lookup/Predicate.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/SqlText.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace korva::db;
using namespace korva::lookup;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

const std::array<const char *, 9> kOperators{"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"};

// The literal's content as the database reads it.
QString unquoted(QStringView literal)
{
    require(literal.size() >= 2 && literal.front() == u'\'' && literal.back() == u'\'');
    return literal.mid(1, literal.size() - 2).toString().replace(QStringLiteral("''"), QStringLiteral("'"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t op = data[0] % kOperators.size();
    const QString operador = QString::fromLatin1(kOperators[op]);
    const auto letterCase = static_cast<LetterCase>((data[0] / kOperators.size()) % 3);
    const QString rest = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype split = rest.indexOf(u'\n');
    const QString field = split < 0 ? QStringLiteral("Nome") : rest.left(split);
    const QString typed = split < 0 ? rest : rest.mid(split + 1);

    const QString line = searchLine(field, operador, typed, letterCase);
    const QString statement = QStringLiteral("SELECT * FROM (\r\nSELECT 1 X FROM DUAL\r\n)\r\n") + kWhereMarker +
                              QStringLiteral("\r\n") + line + QStringLiteral("\r\n") + kOrderByMarker +
                              QStringLiteral("\r\n");

    // The value as the line must carry it.
    QString value = typed;
    if (letterCase == LetterCase::Upper)
        value = upperAscii(value);
    else if (letterCase == LetterCase::Lower)
        value = lowerAscii(value);
    value = value.trimmed();
    const QString percent = QStringLiteral("%");
    const std::array<QString, 3> patterns{percent + value + percent, value + percent, percent + value};
    const QString expected = op < patterns.size() ? patterns[op] : value;
    const QString keyword = op < patterns.size() ? QStringLiteral("LIKE") : operador;

    std::vector<SqlToken> meaningful;
    int comments = 0;
    for (const SqlToken &token : SqlLexer::tokenize(statement)) {
        require(token.terminated);
        if (token.kind == SqlTokenKind::BlockComment || token.kind == SqlTokenKind::LineComment)
            ++comments;
        if (!token.isTrivia() && token.begin >= statement.indexOf(line))
            meaningful.push_back(token);
    }
    require(comments == 2); // the two markers and nothing else

    size_t i = 0;
    auto text = [&](size_t at) { return meaningful.at(at).text(statement); };
    require(text(i++) == QLatin1String("WHERE"));
    const bool wrapped = letterCase != LetterCase::Identical;
    if (wrapped) {
        require(text(i++) == (letterCase == LetterCase::Upper ? QLatin1String("Upper") : QLatin1String("Lower")));
        require(text(i++) == QLatin1String("("));
    }
    require(meaningful.at(i).kind == SqlTokenKind::QuotedIdentifier);
    require(text(i++) == quoteIdentifier(field));
    if (wrapped)
        require(text(i++) == QLatin1String(")"));
    QString between;
    while (i < meaningful.size() && meaningful[i].kind != SqlTokenKind::String)
        between += text(i++);
    require(between == keyword);
    require(i + 1 == meaningful.size());
    require(unquoted(text(i)) == expected);

    // Nothing outside the literal reads as a parameter or a positional mark.
    const PositionalText positional = toPositional(statement, [](const QString &) { return QStringLiteral("?"); });
    require(positional.names.isEmpty());
    return 0;
}
