#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace korva::db {

// Connection parameters as lines "NAME=value"; names are looked up without regard to case.
class ParamList {
public:
    ParamList() = default;
    explicit ParamList(QStringList lines) : m_lines(std::move(lines)) {}

    const QStringList &lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }
    // The lines, each ended by CR LF.
    QString text() const;
    // Lines split at CR LF, CR or LF; a trailing line break adds no empty line.
    static ParamList fromText(const QString &text);

    // Value of the first line whose name matches; nullopt when there is none.
    std::optional<QString> value(const QString &name) const;

    bool operator==(const ParamList &other) const { return m_lines == other.m_lines; }

private:
    QStringList m_lines;
};

} // namespace korva::db
