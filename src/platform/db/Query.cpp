#include "platform/db/Query.h"

#include "platform/core/Error.h"
#include "platform/db/ColumnType.h"
#include "platform/db/Database.h"
#include "platform/db/OracleDialect.h"
#include "platform/db/Session.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "platform/db/Watchdog.h"

#include <QLocale>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <cmath>
#include <libpq-fe.h>
#include <limits>
#include <optional>
#include <utility>

namespace korva::db {

namespace {

// SQLite keeps dates as text in one form; a text in exactly that form is a date.
bool looksLikeStoredDate(const QString &s)
{
    if (s.size() != 19 && s.size() != 10)
        return false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const bool sep = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        if (sep) {
            const char want = i < 10 ? '-' : (i == 10 ? ' ' : ':');
            if (c != QLatin1Char(want))
                return false;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

// Read by hand: the general parsers and local time both cost a time-zone look-up per value.
QDateTime storedDate(const QString &s)
{
    auto num = [&s](int at, int len) {
        int v = 0;
        for (int i = at; i < at + len; ++i)
            v = v * 10 + (s[i].unicode() - '0');
        return v;
    };
    const QDate date(num(0, 4), num(5, 2), num(8, 2));
    const QTime time = s.size() == 19 ? QTime(num(11, 2), num(14, 2), num(17, 2)) : QTime(0, 0);
    return QDateTime(date, time, Qt::UTC);
}

// Oracle names unquoted columns in capitals; the other engines do not.
QString oracleFieldName(const QString &name, Dialect dialect)
{
    if (dialect == Dialect::Oracle)
        return name;
    for (const QChar c : name)
        if (c.isUpper())
            return name;
    return name.toUpper();
}

// `mark` is the driver's placeholder: "?", or "$k" for a statement sent through libpq.
QString placeholderFor(Dialect dialect, Param::Type type, const QString &mark = QStringLiteral("?"))
{
    if (dialect != Dialect::PostgreSQL)
        return mark;
    // PostgreSQL fixes a parameter's type when it prepares; say what the value is where
    // the text alone leaves it open. Text stays untyped so that the server converts it
    // to whatever it is compared with, as Oracle does.
    switch (type) {
    case Param::Type::Integer:
        return QStringLiteral("CAST(%1 AS bigint)").arg(mark);
    case Param::Type::Float:
        return QStringLiteral("CAST(%1 AS numeric)").arg(mark);
    case Param::Type::Date:
        return QStringLiteral("CAST(%1 AS timestamp)").arg(mark);
    default:
        return mark;
    }
}

QVariant bindValue(const Param &p, Dialect dialect)
{
    switch (p.type()) {
    case Param::Type::Integer:
        return p.isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : p.value();
    case Param::Type::Float:
        return p.isNull() ? QVariant(QMetaType::fromType<double>()) : p.value();
    case Param::Type::Date: {
        if (p.isNull())
            return QVariant(QMetaType::fromType<QString>());
        // Dates carry no time zone: off Oracle they travel as text, which the statement
        // casts where the engine needs a type, so no driver shifts them by an offset.
        const QDateTime dt = p.value().toDateTime();
        if (dialect == Dialect::Oracle)
            return QDateTime(dt.date(), dt.time());
        return QString(dt.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
                       + dt.time().toString(QStringLiteral("HH:mm:ss")));
    }
    default:
        return p.isNull() ? QVariant(QMetaType::fromType<QString>()) : p.value();
    }
}

// A parameter as libpq's text value; no value means null.
std::optional<QByteArray> cursorValue(const Param &p)
{
    if (p.isNull())
        return std::nullopt;
    switch (p.type()) {
    case Param::Type::Integer:
        return QByteArray::number(p.value().toLongLong());
    case Param::Type::Float: {
        const double v = p.value().toDouble();
        if (std::isnan(v))
            return QByteArrayLiteral("NaN");
        if (std::isinf(v))
            return v < 0 ? QByteArrayLiteral("-Infinity") : QByteArrayLiteral("Infinity");
        // The shortest text that reads back as the same double, as the driver writes it.
        return QString::number(v, 'g', QLocale::FloatingPointShortest).toLatin1();
    }
    default:
        return bindValue(p, Dialect::PostgreSQL).toString().toUtf8();
    }
}

QString nextCursorName()
{
    static std::atomic<quint64> counter{0};
    return QStringLiteral("korva_cursor_%1").arg(++counter);
}

// The session's statement_timeout in milliseconds (0: none).
qint64 statementTimeout(Session &session)
{
    QSqlQuery q(session.connection());
    if (!q.exec(QStringLiteral("SELECT setting FROM pg_catalog.pg_settings WHERE name = 'statement_timeout'")))
        throw session.failure(q.lastError());
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Declares a cursor that holds the statement's whole result past the implicit transaction
// (WITH HOLD), so the server computes every row here, as it does for EXECUTE: a failure in
// any row is the open's. The values travel apart from the text. The server computes the
// rows as the transaction commits, which its statement_timeout no longer watches: the
// session's limit is kept here, by cancelling the statement when it runs out.
void declareCursor(Session &session, const QString &name, const QString &statement,
                   const std::vector<std::optional<QByteArray>> &values)
{
    const QString sql = QStringLiteral("DECLARE %1 NO SCROLL CURSOR WITH HOLD FOR ").arg(name) + statement;
    const qint64 limit = statementTimeout(session);
    if (limit <= 0) {
        session.execPostgres(sql, values);
        return;
    }
    auto *cancel = PQgetCancel(static_cast<PGconn *>(session.nativeHandle()));
    const std::unique_ptr<PGcancel, decltype(&PQfreeCancel)> owned(cancel, &PQfreeCancel);
    const Watchdog watchdog(std::chrono::milliseconds(limit), [cancel] {
        char message[256];
        PQcancel(cancel, message, int(sizeof message));
    });
    try {
        session.execPostgres(sql, values);
    } catch (const DatabaseError &) {
        if (watchdog.fired())
            throw DatabaseError(QStringLiteral("canceling statement due to statement timeout"));
        throw;
    }
}

// Closing must not throw (it runs from destructors): a cursor left open goes with its session.
void closeCursor(Session &session, const QString &name)
{
    try {
        session.prepareToRun();
        QSqlQuery q(session.connection());
        q.exec(QStringLiteral("CLOSE ") + name);
    } catch (const std::exception &) {
    }
}

} // namespace

struct Query::Prepared {
    Dialect dialect;
    QString source;
    std::vector<Param::Type> types;
    std::vector<PositionalText> statements;
    // PostgreSQL: the statements with "$k" placeholders, for libpq.
    std::vector<PositionalText> numbered;
    // Values the adapter took out of the text (SET ROLE's password), bound as text.
    std::vector<Param> adapterValues;
};

Query::Query(const QString &databaseName) : m_databaseName(databaseName) {}

Query::~Query() { close(); }

void Query::setDatabaseName(const QString &name)
{
    close();
    m_databaseName = name;
}

void Query::setSql(const QStringList &lines)
{
    m_lines = lines;
    textChanged();
}

void Query::addLine(const QString &line)
{
    m_lines.append(line);
    textChanged();
}

void Query::insertLine(int index, const QString &line)
{
    m_lines.insert(index, line);
    textChanged();
}

void Query::removeLine(int index)
{
    m_lines.removeAt(index);
    textChanged();
}

void Query::clearSql()
{
    m_lines.clear();
    textChanged();
}

QString Query::text() const
{
    QString out;
    for (const QString &line : m_lines)
        out += line + QStringLiteral("\r\n");
    return out;
}

void Query::textChanged()
{
    close();
    m_prepared.reset();
    std::vector<Param> params;
    for (const QString &name : parameterNames(text())) {
        if (Param *old = findParam(name))
            params.push_back(*old);
        else
            params.emplace_back(name);
    }
    m_params = std::move(params);
}

Param *Query::findParam(const QString &name)
{
    for (Param &p : m_params)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Param &Query::paramByName(const QString &name)
{
    if (Param *p = findParam(name))
        return *p;
    throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

Database &Query::database() const
{
    Database *db = Database::find(m_databaseName);
    if (!db)
        throw DatabaseError(QStringLiteral("Unknown database: %1").arg(m_databaseName));
    return *db;
}

const std::vector<PositionalText> &Query::adapted(Session &session)
{
    std::vector<Param::Type> types;
    types.reserve(m_params.size());
    for (const Param &p : m_params) {
        if (!p.isBound())
            throw DatabaseError(QStringLiteral("No value for parameter '%1'").arg(p.name()));
        types.push_back(p.type());
    }
    const QString source = text();
    if (!m_prepared || m_prepared->dialect != session.dialect() || m_prepared->types != types) {
        auto prepared = std::make_unique<Prepared>();
        prepared->dialect = session.dialect();
        prepared->source = source;
        prepared->types = types;
        const AdaptedSql adaptedSql = adaptToDialect(source, session.dialect());
        for (const auto &[name, value] : adaptedSql.values) {
            prepared->adapterValues.emplace_back(name);
            prepared->adapterValues.back().setText(value);
        }
        m_prepared = std::move(prepared);
        auto incomplete = qScopeGuard([this] { m_prepared.reset(); });
        for (const QString &statement : adaptedSql.statements) {
            m_prepared->statements.push_back(toPositional(statement, [this, &session](const QString &name) {
                return placeholderFor(session.dialect(), boundParam(name).type());
            }));
            if (session.dialect() == Dialect::PostgreSQL) {
                int mark = 0;
                m_prepared->numbered.push_back(toPositional(statement, [this, &mark](const QString &name) {
                    return placeholderFor(Dialect::PostgreSQL, boundParam(name).type(), QStringLiteral("$%1").arg(++mark));
                }));
            }
        }
        incomplete.dismiss();
    }
    return m_prepared->statements;
}

const Param &Query::boundParam(const QString &name)
{
    if (m_prepared) {
        for (const Param &p : m_prepared->adapterValues)
            if (p.name() == name)
                return p;
    }
    return paramByName(name);
}

std::vector<std::optional<QByteArray>> Query::libpqValues(const QStringList &names)
{
    std::vector<std::optional<QByteArray>> values;
    values.reserve(size_t(names.size()));
    for (const QString &name : names)
        values.push_back(cursorValue(boundParam(name)));
    return values;
}

void Query::bindAndRun(QSqlQuery &q, const QString &text, const QStringList &names, Session &session)
{
    bool ok;
    if (names.isEmpty()) {
        ok = q.exec(text);
    } else {
        for (int i = 0; i < names.size(); ++i)
            q.bindValue(i, bindValue(boundParam(names[i]), session.dialect()));
        ok = q.exec();
    }
    if (!ok) {
        const QSqlError error = q.lastError();
        q.finish();
        throw session.failure(error);
    }
}

void Query::open()
{
    if (m_active)
        return;
    Database &db = database();
    Session &session = db.session();
    const std::vector<PositionalText> &statements = adapted(session);
    if (statements.size() != 1)
        throw DatabaseError(QStringLiteral("A query opens one statement; this text holds %1").arg(statements.size()));
    const PositionalText &statement = statements.front();
    if (!statement.names.isEmpty() && session.dialect() == Dialect::PostgreSQL) {
        openCursor(m_prepared->numbered.front(), session);
    } else if (statement.names.isEmpty() && session.dialect() != Dialect::SQLite) {
        // Run as it stands: PostgreSQL sends a prepared statement's rows (EXECUTE) only once it
        // has all of them, a plain statement's as they come.
        session.prepareToRun();
        auto own = std::make_unique<QSqlQuery>(session.connection());
        own->setForwardOnly(true);
        own->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        bindAndRun(*own, statement.text, statement.names, session);
        QSqlQuery &q = *own;
        startReading(q, session, std::move(own));
    } else {
        QSqlQuery &q = session.prepared(statement.text);
        bindAndRun(q, statement.text, statement.names, session);
        startReading(q, session);
    }
    m_active = true;
    m_attachedTo = &db;
    db.attachQuery(this);
    first();
}

struct Query::Reading {
    Session *session;
    QSqlQuery *statement = nullptr; // the result being streamed; none for a cursor
    std::unique_ptr<QSqlQuery> own;
    QString cursor;                  // rows come by FETCH from this cursor
    std::weak_ptr<const void> alive; // the session's, for a cursor: whether it is still there
    bool sqlite = false;
    bool columnsKnown = false;
    std::vector<bool> typed; // a column's type is known
};

namespace {
// Enough rows for a screen or a printed page at once; later rows come as they are reached.
constexpr qsizetype kFirstRows = 256;
constexpr qsizetype kMoreRows = 4096;
} // namespace

void Query::takeColumns(const QSqlQuery &q) const
{
    Reading &reading = *m_reading;
    const QSqlRecord record = q.record();
    std::vector<RowStore::Column> columns;
    for (int i = 0; i < record.count(); ++i)
        columns.push_back({oracleFieldName(record.fieldName(i), reading.session->dialect()),
                           columnType(q, i, reading.session->dialect())});
    reading.typed.resize(columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
        reading.typed[i] = columns[i].type != FieldType::Unknown;
    reading.columnsKnown = true;
    m_rows.reset(columns);
}

void Query::startReading(QSqlQuery &q, Session &session, std::unique_ptr<QSqlQuery> own)
{
    if (!q.isSelect()) {
        q.finish();
        throw DatabaseError(QStringLiteral("The statement does not return a result set"));
    }
    auto reading = std::make_unique<Reading>();
    reading->session = &session;
    reading->statement = &q;
    reading->own = std::move(own);
    reading->sqlite = session.dialect() == Dialect::SQLite;
    m_reading = std::move(reading);
    takeColumns(q);
    m_failure = nullptr;
    try {
        readTo(kFirstRows - 1);
    } catch (...) {
        m_rows.reset({});
        m_failure = nullptr; // the query stays closed; the failure is this open's
        throw;
    }
    if (m_reading) {
        session.beginReading(&q, [this] {
            try {
                readRest();
            } catch (const DatabaseError &) {
                // Not the failure of whatever made us read: this query's own navigation reports it.
            }
        });
    }
}

void Query::openCursor(const PositionalText &statement, Session &session)
{
    const std::vector<std::optional<QByteArray>> values = libpqValues(statement.names);
    // libpq would drop the rest of a result still being read on the connection.
    session.prepareToRun();
    const QString name = nextCursorName();
    declareCursor(session, name, statement.text, values);
    auto reading = std::make_unique<Reading>();
    reading->session = &session;
    reading->cursor = name;
    reading->alive = session.liveness();
    m_rows.reset({});
    m_reading = std::move(reading);
    m_failure = nullptr;
    // Other statements leave the cursor alone; the session closing has it read the rest.
    session.holdUntilClose(this, [this] {
        try {
            readRest();
        } catch (const DatabaseError &) {
            // This query's own navigation reports it.
        }
    });
    try {
        readTo(kFirstRows - 1);
    } catch (...) {
        stopReading();
        m_rows.reset({});
        m_failure = nullptr; // the query stays closed; the failure is this open's
        throw;
    }
}

void Query::readTo(qsizetype row) const
{
    if (row < m_rows.rowCount())
        return;
    if (!m_reading) {
        if (m_failure)
            std::rethrow_exception(m_failure);
        return;
    }
    // Each call has its cost: past the first rows, read a run beyond the row wanted.
    const qsizetype until = m_rows.rowCount() == 0 ? row + 1 : std::max(row + 1, m_rows.rowCount() + kMoreRows);
    if (!m_reading->cursor.isEmpty()) {
        fetch(until - m_rows.rowCount());
        return;
    }
    QSqlQuery &q = *m_reading->statement;
    if (appendRows(q, until))
        return;
    const QSqlError error = q.lastError();
    Session &session = *m_reading->session;
    stopReading();
    if (error.isValid())
        fail(std::make_exception_ptr(session.failure(error)));
    endOfRows();
}

void Query::fetch(qsizetype count) const
{
    Reading &reading = *m_reading;
    if (reading.alive.expired()) {
        stopReading();
        fail(std::make_exception_ptr(DatabaseError(QStringLiteral("The database session of this query has been closed"))));
    }
    try {
        reading.session->prepareToRun();
    } catch (const DatabaseError &) {
        stopReading();
        fail(std::current_exception());
    }
    QSqlQuery q(reading.session->connection());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    // FETCH takes a 32-bit count; reading everything asks for more.
    const QString how = count > std::numeric_limits<int>::max() ? QStringLiteral("ALL") : QString::number(count);
    const qsizetype before = m_rows.rowCount();
    if (q.exec(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(how, reading.cursor))) {
        if (!reading.columnsKnown)
            takeColumns(q);
        // Read to its end at once: the connection must carry nothing half read between runs.
        appendRows(q, std::numeric_limits<qsizetype>::max());
    }
    const QSqlError error = q.lastError();
    q.finish();
    if (error.isValid()) {
        Session &session = *reading.session;
        stopReading();
        fail(std::make_exception_ptr(session.failure(error)));
    }
    if (m_rows.rowCount() - before < count) {
        stopReading();
        endOfRows();
    }
}

void Query::fail(std::exception_ptr failure) const
{
    m_failure = std::move(failure);
    std::rethrow_exception(m_failure);
}

bool Query::appendRows(QSqlQuery &q, qsizetype until) const
{
    const bool sqlite = m_reading->sqlite;
    std::vector<bool> &typed = m_reading->typed;
    const int n = m_rows.columnCount();
    bool more = true;
    while (m_rows.rowCount() < until && (more = q.next())) {
        m_rows.beginRow();
        for (int i = 0; i < n; ++i) {
            QVariant v = q.value(i);
            if (!typed[size_t(i)] && !v.isNull()) {
                // The driver could not tell the type: the first value decides.
                FieldType t = typeOfValue(v.typeId());
                if (sqlite && t == FieldType::String && looksLikeStoredDate(v.toString()))
                    t = FieldType::DateTime;
                if (sqlite && t == FieldType::LargeInt)
                    t = FieldType::Integer;
                m_rows.setColumnType(i, t);
                typed[size_t(i)] = true;
            }
            if (sqlite && v.typeId() == QMetaType::QString && m_rows.columns()[size_t(i)].type == FieldType::DateTime
                && looksLikeStoredDate(v.toString()))
                v = storedDate(v.toString());
            // SQLite types an expression by its first value: a fraction after whole numbers
            // makes the column a float one, so that no later value is cut to a whole number.
            if (sqlite && v.typeId() == QMetaType::Double && isInteger(m_rows.columns()[size_t(i)].type))
                m_rows.setColumnType(i, FieldType::Float);
            // Its integers are all 64-bit ones: a value beyond 32 bits makes the column a
            // large-integer one, whatever its declared type.
            if (sqlite && v.typeId() == QMetaType::LongLong && m_rows.columns()[size_t(i)].type == FieldType::Integer
                && !std::in_range<int>(v.toLongLong()))
                m_rows.setColumnType(i, FieldType::LargeInt);
            m_rows.append(v);
        }
        m_rows.endRow();
    }
    return more;
}

void Query::endOfRows() const
{
    for (int i = 0; i < m_rows.columnCount(); ++i)
        if (m_rows.columns()[size_t(i)].type == FieldType::Unknown)
            m_rows.setColumnType(i, FieldType::String);
}

void Query::readRest() { readTo(std::numeric_limits<qsizetype>::max() - 1); }

void Query::stopReading() const
{
    if (!m_reading)
        return;
    const std::unique_ptr<Reading> reading = std::move(m_reading);
    if (!reading->cursor.isEmpty()) {
        // A session that closed has dropped its cursors.
        if (!reading->alive.expired()) {
            reading->session->releaseHold(this);
            closeCursor(*reading->session, reading->cursor);
        }
        return;
    }
    reading->statement->finish();
    reading->session->endReading(reading->statement);
}

bool Query::hasRow(qsizetype row) const
{
    if (!m_active && !m_reading)
        return false;
    readTo(row);
    return row >= 0 && row < m_rows.rowCount();
}

void Query::execSql()
{
    close();
    Session &session = database().session();
    session.prepareToRun();
    const std::vector<PositionalText> &statements = adapted(session);
    for (size_t i = 0; i < statements.size(); ++i) {
        const PositionalText &statement = statements[i];
        if (statement.names.isEmpty()) {
            QSqlQuery q(session.connection());
            bindAndRun(q, statement.text, statement.names, session);
        } else if (session.dialect() == Dialect::PostgreSQL) {
            // The driver would write the values into the EXECUTE text, which a server log
            // keeps when the statement fails.
            const PositionalText &numbered = m_prepared->numbered[i];
            session.execPostgres(numbered.text, libpqValues(numbered.names));
        } else {
            QSqlQuery &q = session.prepared(statement.text);
            bindAndRun(q, statement.text, statement.names, session);
            q.finish();
        }
    }
}

void Query::close()
{
    stopReading();
    m_failure = nullptr;
    if (m_attachedTo) {
        m_attachedTo->detachQuery(this);
        m_attachedTo = nullptr;
    }
    m_active = false;
    m_eof = m_bof = true;
    m_row = 0;
    m_editing = false;
    m_pending.clear();
    m_cached.clear();
    m_rows.reset({});
}

qsizetype Query::recordCount() const
{
    if (!m_active)
        return 0;
    readTo(std::numeric_limits<qsizetype>::max() - 1);
    return m_rows.rowCount();
}

void Query::requireActive() const
{
    if (!m_active)
        throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void Query::moveTo(qsizetype row)
{
    requireActive();
    if (m_editing)
        post();
    readTo(row);
    const qsizetype count = m_rows.rowCount(); // all of them when `row` is past the end
    m_row = count == 0 ? 0 : std::clamp<qsizetype>(row, 0, count - 1);
    m_bof = m_row == 0;
    m_eof = count == 0;
}

void Query::first() { moveTo(0); }

void Query::next()
{
    requireActive();
    if (!hasRow(m_row + 1)) {
        if (m_editing)
            post();
        m_eof = true;
        return;
    }
    moveTo(m_row + 1);
}

void Query::prior()
{
    requireActive();
    if (m_row == 0) {
        if (m_editing)
            post();
        m_bof = true;
        m_eof = !hasRow(0);
        return;
    }
    moveTo(m_row - 1);
    m_bof = false;
}

void Query::last()
{
    moveTo(recordCount() - 1);
    m_eof = true;
}

int Query::fieldCount() const { return m_active ? m_rows.columnCount() : 0; }

QStringList Query::fieldNames() const
{
    QStringList names;
    if (m_active)
        for (const RowStore::Column &c : m_rows.columns())
            names << c.name;
    return names;
}

const RowStore::Column &Query::column(int index) const
{
    requireActive();
    if (index < 0 || index >= m_rows.columnCount())
        throw DatabaseError(QStringLiteral("Field index out of range: %1").arg(index));
    return m_rows.columns()[size_t(index)];
}

Field Query::field(int index)
{
    column(index);
    return Field(this, index);
}

std::optional<Field> Query::findField(const QString &name)
{
    requireActive();
    const auto &columns = m_rows.columns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return Field(this, int(i));
    return std::nullopt;
}

Field Query::fieldByName(const QString &name)
{
    if (auto f = findField(name))
        return *f;
    throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

QVariant Query::cellValue(int col) const
{
    column(col);
    if (m_rows.rowCount() == 0)
        return QVariant();
    return heldValue(m_row, col);
}

QVariant Query::heldValue(qsizetype row, int col) const
{
    column(col);
    if (row < 0 || row >= m_rows.rowCount())
        throw DatabaseError(QStringLiteral("Row not held: %1").arg(row));
    if (m_editing && row == m_row) {
        if (const auto it = m_pending.find(col); it != m_pending.end())
            return it->second;
    }
    if (!m_cached.empty()) {
        if (const auto it = m_cached.find({row, col}); it != m_cached.end())
            return it->second;
    }
    return m_rows.value(row, col);
}

void Query::setCellValue(int col, const QVariant &value)
{
    column(col);
    if (!m_editing)
        throw DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    m_pending[col] = value;
}

void Query::edit()
{
    requireActive();
    if (isEmpty())
        throw DatabaseError(QStringLiteral("Cannot edit an empty dataset"));
    m_editing = true;
}

void Query::post()
{
    if (!m_editing)
        return;
    for (auto &[col, value] : m_pending)
        m_cached[{m_row, col}] = value;
    m_pending.clear();
    m_editing = false;
}

void Query::cancel()
{
    m_pending.clear();
    m_editing = false;
}

} // namespace korva::db
