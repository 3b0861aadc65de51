#pragma once

#include "platform/reporting/Band.h"

#include <QString>
#include <QStringList>

namespace korva::reporting {

// Rows with the same value of `breakField` in a run. When the value changes from one row to
// the next the group breaks: its footer prints, then its header. A break of a group also
// breaks every group inside it.
class Group {
public:
    Group(QString name, QString breakField) : breakField(std::move(breakField)), m_name(std::move(name)) {}
    Group(const Group &) = delete;
    Group &operator=(const Group &) = delete;

    const QString &name() const { return m_name; }
    QString breakField;
    // The fields whose values, " - " between them, title the group's entry in the document's
    // outline, where each run of the group is found; none keeps the group out of it. Entries
    // of groups inside another with entries nest under its entry.
    QStringList outlineFields;
    Band header{Band::Kind::GroupHeader};
    Band footer{Band::Kind::GroupFooter};

private:
    QString m_name;
};

} // namespace korva::reporting
