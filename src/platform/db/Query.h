#pragma once

#include "platform/db/Field.h"
#include "platform/db/Param.h"
#include "platform/db/ParamBinding.h"
#include "platform/db/RowStore.h"
#include "platform/db/Session.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace korva::db {

struct PositionalText;
class Database;
class ReadAhead;
class RowSource;
class Session;

// A query on a database component named by its alias. Its SQL is a list of lines (the
// text is the lines, each ended by CR LF); its parameters are read from that text. Opening
// runs the text (through the dialect adapter off Oracle) and reads the first rows; the rest
// are read as navigation reaches them (counting and last() read them all). Every row read is
// kept, compactly, so the query can move back and forth, count, bookmark and hold cached
// edits, which are never written to the database, unless its reader releases the rows
// behind it (releaseBefore). Anything else that runs on the same
// session, and closing the session, has the query read its remaining rows first; except on
// PostgreSQL for a statement with parameters, which is read through a cursor a run at a time,
// so other statements run between the runs and the rest stays on the server until it is
// reached or the session closes. How rows come from each engine is a RowSource's; the query
// keeps navigation, the rows held and the cached edits.
class Query {
public:
    // Rows read at a time past the first ones, here or on the reading thread: a reader that
    // releases the rows behind it holds those it still needs and at most one run beyond.
    static constexpr qsizetype kRunRows = 4096;

    explicit Query(const QString &databaseName = QStringLiteral("Data_Base"));
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    const QString &databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name);

    // SQL lines. Every change closes an open query and reads the parameters anew; a
    // parameter that is still named keeps its value.
    const QStringList &sql() const { return m_lines; }
    void setSql(const QStringList &lines);
    void addLine(const QString &line);
    void insertLine(int index, const QString &line);
    void removeLine(int index);
    void clearSql();
    int lineCount() const { return int(m_lines.size()); }
    QString text() const;

    int paramCount() const { return int(m_params.size()); }
    Param &param(int index) { return m_params[size_t(index)]; }
    // Throws DatabaseError when the text has no such parameter.
    Param &paramByName(const QString &name);
    Param *findParam(const QString &name);

    void open();
    // The same, with the waits on the server until the first rows are here handed to `wait`
    // (Session::Waiting): a cancel there ends the open in Abort and leaves the query closed.
    void open(const Session::Wait &wait);
    void close();
    bool isActive() const { return m_active; }
    // Runs the text without a result (every statement of an anonymous block in turn).
    void execSql();

    // Navigation over the rows held. After open the query stands on the first row.
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return !hasRow(0); }
    // Whether the result has the row of that 0-based index, reading up to it when needed
    // (never beyond it by more than a run); false while closed.
    bool hasRow(qsizetype row) const;
    qsizetype recordCount() const;
    // 0-based current row; -1 when there is none.
    qsizetype recNo() const { return m_active && hasRow(0) ? m_row : -1; }
    void moveTo(qsizetype row);
    // Rows read so far, released ones included; asking reads nothing more.
    qsizetype heldRowCount() const { return m_active ? m_rows.rowCount() : 0; }
    // A column's value in a held row, as a field would give it there, without moving the
    // current row; throws DatabaseError for a row not held.
    QVariant heldValue(qsizetype row, int column) const;

    // Reading forward only: drops the rows before `row` (never the current one) and their
    // cached edits, so a reader that goes through the rows once holds only those it still
    // needs. The other rows keep their indexes; moving to a released row throws
    // DatabaseError until the query is opened again.
    void releaseBefore(qsizetype row);
    // The first row still held (0 unless rows were released).
    qsizetype firstHeldRow() const { return m_rows.firstHeldRow(); }
    // For a reader that goes through every row (a report to a file or a printer): past the
    // first rows, the rest are read on a second thread a few runs ahead of the rows reached
    // (ReadAhead), while this thread works on those it has, unless another query of the session
    // reads ahead already. Rows, values and failures are the same either way. Kept from one
    // open to the next; turned off, the rows not read yet are read here again.
    void setReadAhead(bool on);

    int fieldCount() const;
    QStringList fieldNames() const;
    Field field(int index);
    // Without regard to case; throws DatabaseError when the query has no such field.
    Field fieldByName(const QString &name);
    std::optional<Field> findField(const QString &name);

    using Bookmark = qsizetype;
    Bookmark bookmark() const { return m_row; }
    void gotoBookmark(Bookmark mark) { moveTo(mark); }
    void freeBookmark(Bookmark) {}

    // Cached edits of the current row: edit, set fields, post (or cancel).
    void edit();
    void post();
    void cancel();
    bool isEditing() const { return m_editing; }

    // Bytes held by the rows (for measurements).
    size_t memoryUsage() const { return m_rows.memoryUsage(); }

private:
    friend class Field;
    const RowStore::Column &column(int index) const;
    QVariant cellValue(int column) const;
    // The current row's value of a column already checked, and a held row's.
    QVariant currentValue(int column) const;
    QVariant heldCell(qsizetype row, int column) const;
    void setCellValue(int column, const QVariant &value);
    void textChanged();
    void requireActive() const;
    // Throws DatabaseError for a row released by releaseBefore.
    void requireHeld(qsizetype row) const;
    Database &database() const;
    const std::vector<PositionalText> &adapted(Session &session);
    // A parameter of the statement: the query's own, or a value the adapter took out of the text.
    const Param &boundParam(const QString &name);
    ParamLookup paramLookup();
    // Reads until `row` is held or the rows end; a failure stops the reading and is
    // remembered, so every later read past the rows held fails the same way.
    void readTo(qsizetype row) const;
    void readRest();
    void stopReading() const;
    void openRows(const Session::Wait &wait);
    void startReadingAhead();
    void readHereAgain();
    // m_source, while it reads on a second thread; else null.
    ReadAhead *readingAhead() const;

    QString m_databaseName;
    QStringList m_lines;
    std::vector<Param> m_params;
    QHash<QString, size_t> m_paramIndex; // case-folded name: the first parameter of that name
    Database *m_attachedTo = nullptr;

    bool m_active = false;
    bool m_eof = true;
    bool m_bof = true;
    qsizetype m_row = 0;
    // Read on demand, so even const questions (the count) may read more rows.
    mutable RowStore m_rows;
    mutable std::unique_ptr<RowSource> m_source; // while rows remain to be read
    mutable std::exception_ptr m_failure;        // reading the rest failed: every later read says so
    bool m_readAhead = false;

    bool m_editing = false;
    std::map<int, QVariant> m_pending;                      // edits of the current row
    std::map<std::pair<qsizetype, int>, QVariant> m_cached; // posted edits

    // What was sent last time, so reopening the same text skips the adapter and reuses
    // the prepared statement.
    struct Prepared;
    std::unique_ptr<Prepared> m_prepared;
};

} // namespace korva::db
