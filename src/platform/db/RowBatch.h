#pragma once

#include <QSqlError>
#include <QVariant>
#include <exception>
#include <vector>

namespace korva::db {

// Rows as a driver gave them, not stored yet: what a read on another thread hands over to the
// query's thread, which stores them (ResultRows::take).
struct RowBatch {
    std::vector<QVariant> values; // row after row, a value per column
    qsizetype rows = 0;
    bool ended = false;           // the result has no rows after these
    QSqlError error;              // the driver failed after these rows (ended is set too)
    std::exception_ptr failure;   // the read threw after these rows (ended is set too)
};

} // namespace korva::db
