#pragma once

#include "server/Schema.h"

#include <QString>
#include <QStringList>

namespace korva::db {
class Session;
}

namespace korva::standin {

// Inserts rows into one table of the stand-in as multi-row INSERT statements, a batch at a
// time; the caller holds the transaction. Values are SQL literals (see Literal), one per
// column of the table, in the table's order.
class RowWriter {
public:
    RowWriter(db::Session &session, const Schema::Table &table);

    void add(const QStringList &literals);
    // Sends what is left; call once when done.
    void finish();

private:
    void flush();

    db::Session &m_session;
    QString m_head;
    int m_columns;
    QStringList m_pending;
};

} // namespace korva::standin
