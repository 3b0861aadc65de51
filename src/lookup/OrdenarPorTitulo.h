#pragma once

#include <QString>

namespace korva::lookup {
class LookupGrid;

// The SQL text `text` (lines each ended by CR LF) ordered by the quoted field `quotedField`:
// its WHERE text kept, ascending, or descending when it stands ascending on that field.
QString reorderedText(const QString &text, const QString &quotedField);
} // namespace korva::lookup

// Re-sorts the query behind `grid` by the field of the clicked column, keeping the WHERE text
// and the parameter values: ascending, or descending when the query stands ascending on that
// field. When the new text does not open, says "Erro no filtro!" and opens the previous text.
void OrdenarPorTitulo(korva::lookup::LookupGrid *grid, int column);
