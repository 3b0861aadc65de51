#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace korva {

// The options of a command line: "--name value" for those that take a value, "--name" alone for
// the others. Refused, with the reason: an option not known, one without its value, a value that
// is itself an option ("--report-pdf --quiet" would write a file named "--quiet"), and an option
// given twice with different values (which of them was meant cannot be told).
class CommandOptions {
public:
    static std::optional<CommandOptions> read(const QStringList &arguments, const QStringList &valued,
                                              const QStringList &flags, QString &error);

    bool contains(const QString &option) const;
    QString value(const QString &option, const QString &absent = QString()) const;
    // Those of `options` that were given, each once, in the order given: to pass them on.
    QStringList arguments(const QStringList &options) const;

    // Decimal digits only, 0 to 2147483647: "+5", " 5", "1e3" and "nan" are not numbers here.
    static std::optional<qint32> wholeNumber(const QString &text);

private:
    QList<QPair<QString, QString>> m_given; // flags with a null value
};

} // namespace korva
