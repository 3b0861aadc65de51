/*
 * Collects the Oracle texts that the grammar test feeds to its checker. It starts from the
 * module's own list of statements and runs the real lookup functions over those that a search or a
 * title click can change, so the variants are built by the same code as in the module. The prefix
 * of a statement's name decides which variants it gets.
 */
#include "OracleTexts.h"

#include "lookup/ClauseMarkers.h"
#include "lookup/OrdenarPorTitulo.h"
#include "lookup/Predicate.h"
#include "lookup/SearchArea.h"
#include "module/ModuleStatements.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

namespace korva::test {
namespace {

// A lookup after each search its search area can put in, then ordered by a title.
void addSearches(std::vector<OracleText> &texts, const OracleText &lookup)
{
    const struct {
        lookup::LetterCase letterCase;
        const char *name;
    } cases[] = {{lookup::LetterCase::Upper, "upper"},
                 {lookup::LetterCase::Lower, "lower"},
                 {lookup::LetterCase::Identical, "identical"}};
    const QStringList operators = lookup::SearchArea::standardOperators();
    // Each operator is combined with the three letter cases, and its index goes into the name: the
    // first gives -where0-upper, -where0-lower and -where0-identical.
    for (qsizetype i = 0; i < operators.size(); ++i) {
        for (const auto &c : cases) {
            db::Query query;
            QStringList lines = lookup.text.split(QStringLiteral("\r\n"));
            // The text must end with a line break, so that the split leaves an empty last entry to
            // drop; without one, a real line would be lost.
            lines.removeLast(); // after the last line break
            query.setSql(lines);
            // The apostrophe and the space in the value put the quoting to the test.
            lookup::replaceWhereLine(query, lookup::searchLine(QStringLiteral("Código"), operators[i],
                                                               QStringLiteral("O'Brien 1"), c.letterCase));
            lookup::replaceOrderByLine(query, QStringLiteral("Descrição"));
            texts.push_back(
                {lookup.name + QStringLiteral("-where%1-%2").arg(i).arg(QLatin1String(c.name)), query.text()});
        }
    }
}

} // namespace

std::vector<OracleText> moduleOracleTexts()
{
    std::vector<OracleText> texts;
    for (const module::ModuleStatement &s : module::moduleStatements(QStringLiteral("SENHA1"))) {
        const OracleText text{s.name, s.text};
        texts.push_back(text);
        if (s.name.startsWith(QLatin1String("wrappedSelect-")) || s.name.startsWith(QLatin1String("baseLines-")))
            addSearches(texts, text);
        if (s.name.startsWith(QLatin1String("pesquisa"))) {
            // A click on a title orders ascending; a second click on it, descending.
            const QString field = db::quoteIdentifier(QStringLiteral("CODIGO"));
            const QString ascending = lookup::reorderedText(s.text, field);
            texts.push_back({s.name + QStringLiteral("-title-asc"), ascending});
            // The second click works on the result of the first, with a line break put back at its
            // end.
            texts.push_back({s.name + QStringLiteral("-title-desc"),
                             lookup::reorderedText(ascending + QStringLiteral("\r\n"), field)});
        }
    }
    return texts;
}

} // namespace korva::test
