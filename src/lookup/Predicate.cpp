/*
 * Builds the WHERE line of a lookup search as text. searchLine picks the case rule, folds the
 * typed text to match and leaves operator and value to predicate.
 */
#include "lookup/Predicate.h"

#include "platform/db/SqlText.h"

namespace korva::lookup {

namespace {

// The shift is the distance between the two alphabets: -32 turns 'b' (98) into 'B' (66), while 'ç'
// lies outside the range.
QString mapAscii(QString text, char16_t from, char16_t to, int shift)
{
    for (QChar &c : text)
        if (c.unicode() >= from && c.unicode() <= to)
            c = QChar(char16_t(c.unicode() + shift));
    return text;
}

} // namespace

QString upperAscii(const QString &text) { return mapAscii(text, u'a', u'z', 'A' - 'a'); }

QString lowerAscii(const QString &text) { return mapAscii(text, u'A', u'Z', 'a' - 'A'); }

QString predicate(const QString &operador, const QString &valor)
{
    const QString v = valor.trimmed();
    const QString percent = QStringLiteral("%");
    // " ana " gives LIKE '%ana%' here, 'ana%' for Iniciado and '%ana' for Finalizado.
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE ") + db::quoteLiteral(percent + v + percent) + u' ';
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE ") + db::quoteLiteral(v + percent) + u' ';
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE ") + db::quoteLiteral(percent + v) + u' ';
    // Numbers are quoted too: ">=" with 10 gives >= '10'.
    return operador + u' ' + db::quoteLiteral(v) + u' ';
}

QString searchLine(const QString &fieldName, const QString &operador, const QString &text, LetterCase letterCase)
{
    const QString field = db::quoteIdentifier(fieldName);
    // Field and text must be folded the same way, or a mixed-case value would never match.
    switch (letterCase) {
    case LetterCase::Upper:
        return QStringLiteral("WHERE Upper(") + field + QStringLiteral(") ") + predicate(operador, upperAscii(text));
    case LetterCase::Lower:
        return QStringLiteral("WHERE Lower(") + field + QStringLiteral(") ") + predicate(operador, lowerAscii(text));
    case LetterCase::Identical:
        break;
    }
    return QStringLiteral("WHERE ") + field + u' ' + predicate(operador, text);
}

} // namespace korva::lookup
