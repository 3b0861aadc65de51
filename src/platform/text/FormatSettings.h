#pragma once

#include <QChar>
#include <QString>

namespace korva::text {

// The module's own number and date settings; never taken from the machine's locale.
struct FormatSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");

    // The settings every conversion uses unless it is given others (pt-BR by default).
    static const FormatSettings &module();
    static void setModule(const FormatSettings &settings);
};

} // namespace korva::text
