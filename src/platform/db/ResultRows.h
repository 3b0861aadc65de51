#pragma once

#include "platform/db/Dialect.h"
#include "platform/db/Driver.h"
#include "platform/db/RowStore.h"

#include <functional>
#include <vector>

class QSqlQuery;

namespace korva::db {

// Takes the rows of a result run through Qt's driver into a RowStore, typing each column as
// its engine allows: by what the engine declares (ColumnType), else by the first value that is
// not null. SQLite's values also refine a declared type: its stored date texts are dates, a
// fraction after whole numbers makes a column a float one, an integer beyond 32 bits a
// large-integer one. Both row sources read through it.
class ResultRows {
public:
    ResultRows(Dialect dialect, Driver driver) : m_dialect(dialect), m_driver(driver) {}

    bool columnsKnown() const { return m_columnsKnown; }
    // Resets `rows` to the columns of the result `q` has just run.
    void takeColumns(const QSqlQuery &q, RowStore &rows);
    // Appends rows of `q` until `until` are held, or before a row when `stop` says so; false
    // when its rows ended first.
    bool append(QSqlQuery &q, RowStore &rows, qsizetype until, const std::function<bool()> &stop = {});
    // The rows ended: a column that no value typed is a text one.
    static void end(RowStore &rows);

private:
    Dialect m_dialect;
    Driver m_driver;
    bool m_columnsKnown = false;
    std::vector<bool> m_typed; // a column's type is known
};

} // namespace korva::db
