#pragma once

#include <QString>

namespace korva::lookup {

// How the search of a lookup compares the field with the typed text.
enum class LetterCase { Upper, Lower, Identical };

// Only the ASCII letters change; accented letters stay as they are.
QString upperAscii(const QString &text);
QString lowerAscii(const QString &text);

// The comparison of a search: "Contendo", "Iniciado" and "Finalizado" give a LIKE with the
// pattern, any other operator is written as it stands. The trimmed value always becomes one
// string literal, quotes doubled; % and _ typed by the user stay wildcards. Ends in a blank.
QString predicate(const QString &operador, const QString &valor);

// The WHERE line of a search on the field `fieldName` (a name of the query's own field list,
// quoted as an identifier), with the case rule applied to field and text.
QString searchLine(const QString &fieldName, const QString &operador, const QString &text, LetterCase letterCase);

} // namespace korva::lookup
