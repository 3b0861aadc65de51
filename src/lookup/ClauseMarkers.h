#pragma once

#include <QString>

namespace korva::db {
class Query;
}

namespace korva::lookup {

// The comment lines by which the wrapped query of a lookup finds the places of its WHERE and
// ORDER BY lines; being comments, they keep the text valid SQL in every state.
inline constexpr auto kWhereMarker = "/* Clausula WHERE */";
inline constexpr auto kOrderByMarker = "/* Clausula ORDER BY */";

// Replaces what stands from the last WHERE marker up to the last ORDER BY marker by the WHERE
// marker and `whereLine`. Changing the lines closes the query.
void replaceWhereLine(db::Query &query, const QString &whereLine);

// Replaces the last ORDER BY marker and everything after it by the marker and an ascending
// order on `fieldName` (quoted as an identifier). Changing the lines closes the query.
void replaceOrderByLine(db::Query &query, const QString &fieldName);

} // namespace korva::lookup
