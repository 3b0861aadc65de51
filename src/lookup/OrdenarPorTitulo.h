#pragma once

namespace korva::lookup {
class LookupGrid;
}

// Re-sorts the query behind `grid` by the field of the clicked column, keeping the WHERE text
// and the parameter values: ascending, or descending when the query stands ascending on that
// field. When the new text does not open, says "Erro no filtro!" and opens the previous text.
void OrdenarPorTitulo(korva::lookup::LookupGrid *grid, int column);
