/*
 * Re-sorts a query by rewriting its SQL text and reopening it. reorderedText is pure text work: it
 * cuts the text at "where" and "order by" and joins the head, the condition and a new order.
 * OrdenarPorTitulo gives it the clicked column's field, runs the result through the grid and, when
 * that does not open, returns to the text saved beforehand. The current direction is stored only
 * in the SQL itself, in the wording written after the field.
 */
#include "lookup/OrdenarPorTitulo.h"

#include "lookup/LookupGrid.h"
#include "lookup/WaitCursor.h"
#include "platform/core/Error.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/ui/MessageBox.h"

#include <vector>

using korva::db::Param;
using korva::db::Query;

namespace {

// The text between two 0-based positions; empty when they cross.
QString part(const QString &s, qsizetype from, qsizetype to) { return from < to ? s.mid(from, to - from) : QString(); }

} // namespace

QString korva::lookup::reorderedText(const QString &s, const QString &q)
{
    // The lower-cased copy serves only to find the keywords in any case; the pieces are cut from
    // `s`, so names and literals keep their spelling.
    const QString lower = s.toLower();
    const qsizetype w = lower.indexOf(QLatin1String("where"));
    const qsizetype o = lower.indexOf(QLatin1String("order by"));
    const qsizetype end = s.size() - 2; // before the final line break
    QString where;
    QString order;
    QString head = s;
    // The offsets skip the keyword and one separator: 5 + 1 for "where", 8 + 1 for "order by". In
    // "from T where A = 1" the keyword is at 7 and the condition starts at 13.
    if (w >= 0 && o < 0) {
        where = part(s, w + 6, end);
        head = s.left(w);
    } else if (w < 0 && o >= 0) {
        order = part(s, o + 9, end);
        head = s.left(o);
    } else if (w >= 0 && o >= 0) {
        where = part(s, w + 6, o);
        order = part(s, o + 9, end);
        head = s.left(w);
    }
    QString n = head;
    if (!where.isEmpty())
        n += QStringLiteral(" where ") + where.trimmed();
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    const QString direction =
        s.contains(QStringLiteral(" order by ") + q + ascending) ? QStringLiteral(" DESC /* ORDER DESC */") : ascending;
    if (order != q)
        n += QStringLiteral(" order by ") + q + direction;
    return n;
}

namespace {

// Values go back by parameter name after the text is set; a name that the new text lacks is
// skipped.
void setText(Query &query, const QStringList &lines, const std::vector<Param> &values)
{
    query.setSql(lines);
    for (const Param &value : values)
        if (Param *p = query.findParam(value.name()))
            *p = value;
}

} // namespace

void OrdenarPorTitulo(korva::lookup::LookupGrid *grid, int column)
{
    const korva::lookup::WaitCursor wait;
    if (!grid->queryModel())
        return;
    Query &query = grid->queryModel()->query();
    const QString field = grid->queryModel()->fieldName(column);
    const QStringList previous = query.sql();
    const QString s = query.text();
    // Copies taken before the text changes, because both the new text and a return to the previous
    // one need the values.
    std::vector<Param> values;
    for (int i = 0; i < query.paramCount(); ++i)
        values.push_back(query.param(i));

    bool failed = false;
    grid->change([&](Query &q) {
        setText(q, {korva::lookup::reorderedText(s, korva::db::quoteIdentifier(field))}, values);
        // Catching the error inside the callback lets the grid finish its change normally; the
        // message box comes only afterwards. Errors of other types pass through.
        try {
            q.close();
            q.open();
        } catch (const korva::Error &) {
            failed = true;
        }
    });
    if (!failed)
        return;
    korva::ui::messageBox(grid->window(), QStringLiteral("Erro no filtro!"), korva::ui::MessageIcon::Error);
    // Nothing is caught here: if the previous text does not open either, the error goes to the
    // caller.
    grid->change([&](Query &q) {
        setText(q, previous, values);
        q.close();
        q.open();
    });
}
