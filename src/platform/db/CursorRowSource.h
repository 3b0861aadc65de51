#pragma once

#include "platform/db/ResultRows.h"
#include "platform/db/RowSource.h"

#include <QByteArray>
#include <QSqlQuery>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korva::db {

// The rows of a PostgreSQL statement with parameters, through a cursor declared WITH HOLD on
// the driver's own connection (libpq, the values apart from the text) and read by FETCH a run
// at a time, each run read to its end, so other statements run between the runs. Only the
// session's closing has it read the rest (Session::holdUntilClose).
class CursorRowSource final : public RowSource {
public:
    // Declares the cursor; throws DatabaseError when the statement fails (the server computes
    // every row here) or outlasts the session's statement_timeout.
    CursorRowSource(Session &session, const QString &statement, const std::vector<std::optional<QByteArray>> &values,
                    std::function<void()> readRest);

    bool read(RowStore &rows, qsizetype count) override;
    // CLOSEs the cursor, unless the session has gone (it took its cursors with it).
    void stop() noexcept override;
    void prepareReadingAside() override;
    bool readAside(RowStore &rows, qsizetype count, const Aside &aside) override;

private:
    // Throws when the session has been closed.
    void requireSession() const;
    // Runs FETCH for `count` rows on `q` and stores them; `left` (when given) is told as soon as
    // the connection is no longer needed.
    bool fetch(QSqlQuery &q, RowStore &rows, qsizetype count, const std::function<void()> &left);

    Session &m_session;
    std::unique_ptr<QSqlQuery> m_fetch; // runs the FETCHes read aside: made on the session's thread
    QString m_name;
    std::weak_ptr<const void> m_alive; // the session's: whether it is still there
    ResultRows m_result;
};

} // namespace korva::db
