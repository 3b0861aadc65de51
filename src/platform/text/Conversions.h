#pragma once

#include "platform/text/FormatSettings.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace korva::text {

// Integer rule of the module: leading blanks skipped, an optional sign, decimal digits or
// a hexadecimal number after "$" or "0x"; anything else (trailing blanks included) fails.
std::optional<qint32> tryParseInteger(QStringView text);
qint32 parseInteger(QStringView text); // throws ConversionError

// Float rule: blanks around the number, optional sign, digits with the decimal separator
// of the settings, optional exponent. Thousands separators are not accepted.
std::optional<double> tryParseFloat(QStringView text, const FormatSettings &fs = FormatSettings::module());
double parseFloat(QStringView text, const FormatSettings &fs = FormatSettings::module()); // throws ConversionError

// General form of a number: up to 15 significant digits, no thousands separators.
QString floatToText(double value, const FormatSettings &fs = FormatSettings::module());

// The module's date-times are wall-clock values without a time zone, carried with the UTC
// spec so that nothing converts them (and no time-zone look-up is paid per value).
QDateTime dateTime(QDate date, QTime time = QTime(0, 0));
// The local clock as such a value.
QDateTime currentDateTime();

// Date and time by a format of d, dd, m, mm, yy, yyyy, h, hh, n, nn, s, ss; "/" and ":"
// are written as they stand, and text between double or single quotes is literal.
QString formatDateTime(QStringView format, const QDateTime &value);

// The short date, followed by the long time when the time of day is not midnight.
QString dateTimeToText(const QDateTime &value, const FormatSettings &fs = FormatSettings::module());

} // namespace korva::text
