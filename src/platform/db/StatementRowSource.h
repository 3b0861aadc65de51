#pragma once

#include "platform/db/ResultRows.h"
#include "platform/db/RowSource.h"

#include <functional>
#include <memory>

class QSqlQuery;

namespace korva::db {

// The rows of a statement run through Qt's driver, read from its result as it comes (SQLite;
// PostgreSQL and Oracle without parameters). While rows remain, the session knows the result
// is being read and has it read the rest before anything would disturb it.
class StatementRowSource final : public RowSource {
public:
    // `q` has just run; `own` is `q` when it was made for this result alone (else it is a
    // statement the session keeps prepared). Throws DatabaseError when `q` gives no rows.
    StatementRowSource(Session &session, QSqlQuery &q, std::unique_ptr<QSqlQuery> own, std::function<void()> readRest);
    ~StatementRowSource() override;

    bool read(RowStore &rows, qsizetype count) override;
    void stop() noexcept override;
    bool readAside(RowStore &rows, qsizetype count, const Aside &aside) override;

private:
    bool readRows(RowStore &rows, qsizetype count, const std::function<bool()> &stop);

    Session &m_session;
    QSqlQuery &m_statement;
    std::unique_ptr<QSqlQuery> m_own;
    std::function<void()> m_readRest;
    bool m_registered = false; // with the session, as a result still being read
    ResultRows m_result;
};

} // namespace korva::db
