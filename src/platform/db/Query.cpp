/*
 * Runs Oracle SQL with named parameters on the engine of a named database and moves a cursor over
 * the rows. A change of text closes the query and rebuilds the parameters; adapted() then turns
 * the text and the parameter types into statements with placeholders, kept until the text, the
 * types or the engine change. openRows() hands a single statement to a RowSource, from which
 * readTo() pulls rows into m_rows as navigation reaches them, directly or through a ReadAhead on
 * another thread. execSql() runs the statements in order and keeps no rows. Edits stay in memory,
 * laid over the stored rows.
 */
#include "platform/db/Query.h"

#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/db/OracleDialect.h"
#include "platform/db/ParamBinding.h"
#include "platform/db/ReadAhead.h"
#include "platform/db/RowSource.h"
#include "platform/db/Session.h"
#include "platform/db/SqlText.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

namespace korva::db {

namespace {
// Enough rows for a screen or a printed page at once; later rows come as they are reached.
constexpr qsizetype kFirstRows = 256;

// QString's case-insensitive comparison, with the ASCII names of columns told apart without
// its folding tables, which cost a lookup per character.
bool sameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false; // Qt folds case one code unit at a time
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        // Outside ASCII, Qt decides on the whole names; the part already passed was equal, so
        // starting over changes nothing.
        if (x >= 0x80 || y >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61), but it would also join '[' and '{',
        // so only results from a to z count as letters.
        if ((x | 0x20) != (y | 0x20) || (x | 0x20) < u'a' || (x | 0x20) > u'z')
            return false;
    }
    return true;
}
} // namespace

struct Query::Prepared {
    Dialect dialect;
    Driver driver;
    QString source;
    std::vector<Param::Type> types;
    // When `numbered` is filled it has the same indexes as this list; execSql() pairs the two by
    // position.
    std::vector<PositionalText> statements;
    // PostgreSQL through libpq: the statements with "$k" placeholders.
    std::vector<PositionalText> numbered;
    // Values the adapter took out of the text (SET ROLE's password), bound as text.
    std::vector<Param> adapterValues;
};

Query::Query(const QString &databaseName) : m_databaseName(databaseName) {}

Query::~Query() { close(); }

// m_prepared stays: adapted() rebuilds it if the new database has another dialect or driver.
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

// Each call closes the query and parses the whole text again, where setSql() does so once for all
// its lines.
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
    // Built aside because findParam() still searches the old list: a name that remains keeps its
    // type and value. References got from paramByName() end when m_params is replaced below.
    std::vector<Param> params;
    for (const QString &name : parameterNames(text())) {
        if (Param *old = findParam(name))
            params.push_back(*old);
        else
            params.emplace_back(name);
    }
    m_params = std::move(params);
    // A statement may take a thousand keys, each bound by name: found by hash, not by a scan.
    m_paramIndex.clear();
    // Runs backwards so that, were two names equal but for case, the first would keep the entry: a
    // later insert replaces an earlier one.
    for (size_t i = m_params.size(); i-- > 0;)
        m_paramIndex.insert(m_params[i].name().toCaseFolded(), i);
}

Param *Query::findParam(const QString &name)
{
    const auto it = m_paramIndex.constFind(name.toCaseFolded());
    return it == m_paramIndex.constEnd() ? nullptr : &m_params[*it];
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

// Compares types, not values, since a placeholder's cast depends on the type alone: binding 5 and
// then 7 as integers reuses the statements, while binding text next rebuilds them. The reference
// returned lasts only until m_prepared is replaced or reset.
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
    if (!m_prepared || m_prepared->dialect != session.dialect() || m_prepared->driver != session.driver() ||
        m_prepared->types != types) {
        auto prepared = std::make_unique<Prepared>();
        prepared->dialect = session.dialect();
        prepared->driver = session.driver();
        prepared->source = source;
        prepared->types = types;
        const AdaptedSql adaptedSql = adaptToDialect(source, session.dialect());
        for (const auto &[name, value] : adaptedSql.values) {
            prepared->adapterValues.emplace_back(name);
            prepared->adapterValues.back().setText(value);
        }
        // Set before the placeholders are written, because boundParam() finds the adapter's values
        // through m_prepared. If a conversion throws, the guard drops it again, so that a
        // half-filled one is not taken as ready next time.
        m_prepared = std::move(prepared);
        auto incomplete = qScopeGuard([this] { m_prepared.reset(); });
        for (const QString &statement : adaptedSql.statements) {
            m_prepared->statements.push_back(toPositional(statement, [this, &session](const QString &name) {
                return placeholderFor(session.dialect(), boundParam(name).type());
            }));
            if (session.driver() == Driver::Libpq) {
                // Counts anew for each statement, so the marks of each begin at $1.
                int mark = 0;
                m_prepared->numbered.push_back(toPositional(statement, [this, &mark](const QString &name) {
                    return placeholderFor(Dialect::PostgreSQL, boundParam(name).type(),
                                          QStringLiteral("$%1").arg(++mark));
                }));
            }
        }
        incomplete.dismiss();
    }
    return m_prepared->statements;
}

// The adapter's names are compared exactly and come first; any other name goes to the caller's
// parameters, without regard to case, and throws when unknown.
const Param &Query::boundParam(const QString &name)
{
    if (m_prepared) {
        for (const Param &p : m_prepared->adapterValues)
            if (p.name() == name)
                return p;
    }
    return paramByName(name);
}

void Query::open() { open(Session::Wait()); }

void Query::open(const Session::Wait &wait)
{
    if (m_active)
        return;
    openRows(wait);
    // Only once the wait is over: the other thread reads outside any.
    if (m_readAhead)
        startReadingAhead();
}

void Query::openRows(const Session::Wait &wait)
{
    Database &db = database();
    Session &session = db.session();
    const Session::Waiting waiting(session, wait);
    const std::vector<PositionalText> &statements = adapted(session);
    if (statements.size() != 1)
        throw DatabaseError(QStringLiteral("A query opens one statement; this text holds %1").arg(statements.size()));
    const PositionalText *numbered = m_prepared->numbered.empty() ? nullptr : &m_prepared->numbered.front();
    // Swallowing the failure loses nothing: readTo() has put it in m_failure, and a later read
    // past the rows held throws it again.
    m_source = RowSource::open(session, statements.front(), numbered, paramLookup(), [this] {
        try {
            readRest();
        } catch (const DatabaseError &) {
            // Not the failure of whatever made us read: this query's own navigation reports it.
        }
    });
    m_rows.reset({});
    m_failure = nullptr;
    try {
        // Asks for row 255, which on an empty store makes readTo() request 256 rows. A failure
        // among them fails the open itself.
        readTo(kFirstRows - 1);
    } catch (...) {
        stopReading();
        m_rows.reset({});
        m_failure = nullptr; // the query stays closed; the failure is this open's
        throw;
    }
    // Must come before first(), whose moveTo() refuses a query that is not active.
    m_active = true;
    // Remembered so that close() detaches from this very object without another lookup by name.
    m_attachedTo = &db;
    db.attachQuery(this);
    first();
}

void Query::setReadAhead(bool on)
{
    m_readAhead = on;
    if (on && m_active)
        startReadingAhead();
    else if (!on)
        readHereAgain();
}

// Does nothing when the rows are all read (no source is left), when a thread is reading already,
// or when the session's gate does not allow it.
void Query::startReadingAhead()
{
    Session &session = database().session();
    if (!m_source || readingAhead() || !session.gate().canReadAhead())
        return;
    std::unique_ptr<ReadAhead> ahead;
    try {
        ahead = std::make_unique<ReadAhead>(session, m_source, m_rows.columns(), kRunRows);
    } catch (const std::system_error &) {
        return; // no thread to be had: the rows are read here
    }
    // `ahead` is null after the move, hence the reference; reading resumes only once m_source owns
    // the reader.
    ReadAhead &reading = *ahead;
    m_source = std::move(ahead);
    reading.resume();
}

void Query::readHereAgain()
{
    if (!readingAhead())
        return;
    // The cast holds because readingAhead() has just checked the type. Until takeBack() returns
    // m_source is null, and it stays so if that throws, which sends later reads to m_failure.
    std::unique_ptr<ReadAhead> ahead(static_cast<ReadAhead *>(m_source.release()));
    try {
        m_source = ReadAhead::takeBack(std::move(ahead), m_rows);
    } catch (...) {
        // As a read that fails: every later read past the rows held says so.
        m_failure = std::current_exception();
    }
}

ReadAhead *Query::readingAhead() const { return dynamic_cast<ReadAhead *>(m_source.get()); }

ParamLookup Query::paramLookup()
{
    return [this](const QString &name) -> const Param & { return boundParam(name); };
}

// Ensures that `row` is in m_rows if the result has it. A row past the end is no error here, so
// callers compare with rowCount() afterwards. After a failed read there is no source either, but
// m_failure is set and each further attempt throws it again.
void Query::readTo(qsizetype row) const
{
    if (row < m_rows.rowCount())
        return;
    if (!m_source) {
        if (m_failure)
            std::rethrow_exception(m_failure);
        return;
    }
    // Each call has its cost: past the first rows, read a run beyond the row wanted.
    const qsizetype until = m_rows.rowCount() == 0 ? row + 1 : std::max(row + 1, m_rows.rowCount() + kRunRows);
    bool more;
    try {
        more = m_source->read(m_rows, until - m_rows.rowCount());
    } catch (const DatabaseError &) {
        // Rows read before the failure stay in m_rows and can still be visited.
        stopReading();
        m_failure = std::current_exception();
        throw;
    }
    if (!more)
        stopReading();
}

// One below the maximum, because readTo() computes row + 1, which would overflow at the maximum
// itself.
void Query::readRest() { readTo(std::numeric_limits<qsizetype>::max() - 1); }

// Empties m_source before calling stop(), so the query already counts as having no source while
// that runs. A second call finds nothing to do.
void Query::stopReading() const
{
    if (const std::unique_ptr<RowSource> source = std::move(m_source))
        source->stop();
}

// Reads as far as it must, so it can throw a read's failure. A negative row reads nothing and
// gives false.
bool Query::hasRow(qsizetype row) const
{
    if (!m_active && !m_source)
        return false;
    readTo(row);
    return row >= 0 && row < m_rows.rowCount();
}

// The first statement to fail throws: those after it do not run, those before it have already run.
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
            bindAndRun(q, statement, paramLookup(), session);
        } else if (session.driver() == Driver::Libpq) {
            // The driver would write the values into the EXECUTE text, which a server log
            // keeps when the statement fails.
            const PositionalText &numbered = m_prepared->numbered[i];
            session.execPostgres(numbered.text, libpqValues(numbered.names, paramLookup()));
        } else {
            // The session holds this query object, so it is finished by hand below, not by going
            // out of scope as in the first branch.
            QSqlQuery &q = session.prepared(statement.text);
            bindAndRun(q, statement, paramLookup(), session);
            q.finish();
        }
    }
}

// Also works on a query that was never opened. An unposted edit and all posted values are dropped,
// while the text, the parameters and m_prepared stay for the next open.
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

// Fetches all remaining rows to count them, so on a large result it costs time and memory.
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

// Rows keep their numbers after a release, so comparing with the first held one is enough. While
// nothing is released even a negative row passes, which lets last() send -1 for an empty result.
void Query::requireHeld(qsizetype row) const
{
    if (m_rows.firstHeldRow() > 0 && row < m_rows.firstHeldRow())
        throw DatabaseError(QStringLiteral("Row %1 was released: the query reads forward only from row %2")
                                .arg(row)
                                .arg(m_rows.firstHeldRow()));
}

void Query::releaseBefore(qsizetype row)
{
    requireActive();
    // The reader says this between its uses of the session: the other thread may go on.
    if (ReadAhead *ahead = readingAhead())
        ahead->resume();
    // The current row is kept: at row 500, a request to release before 800 releases only up to row
    // 499.
    row = std::min(row, m_row);
    if (row <= m_rows.firstHeldRow())
        return;
    m_rows.releaseBefore(row);
    std::erase_if(m_cached, [row](const auto &edit) { return edit.first.first < row; });
}

// The order matters: a move refused by requireHeld() leaves the edit open, and post() must store
// the edit while m_row is still the edited row. A target out of range goes to the nearest row:
// with 300 rows, 1000 ends on row 299 with m_eof false.
void Query::moveTo(qsizetype row)
{
    requireActive();
    requireHeld(row);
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
        // m_row stays on the last row, so cells still give its values after the end is reached.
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
        // A next() on a one-row result may have set m_eof; it remains true only if there are no
        // rows.
        m_eof = !hasRow(0);
        return;
    }
    moveTo(m_row - 1);
    // moveTo() sets m_bof on arriving at row 0, but a loop that runs until m_bof would then miss
    // that row. From row 1, this call reaches row 0 with m_bof false, and the next call sets it.
    m_bof = false;
}

// Reads everything first. Unlike a plain moveTo(), it leaves m_eof true while m_row is on the last
// row.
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
    // Called for its checks alone: an open query and an index in range.
    column(index);
    return Field(this, index);
}

std::optional<Field> Query::findField(const QString &name)
{
    requireActive();
    const auto &columns = m_rows.columns();
    // Where columns share a name, the first one is found.
    for (size_t i = 0; i < columns.size(); ++i)
        if (sameName(columns[i].name, name))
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
    return currentValue(col);
}

// Leaves the column check to the caller. An empty result gives an invalid QVariant, not an
// exception.
QVariant Query::currentValue(int col) const { return m_rows.rowCount() == 0 ? QVariant() : heldCell(m_row, col); }

QVariant Query::heldValue(qsizetype row, int col) const
{
    column(col);
    return heldCell(row, col);
}

// The newest value wins: the unposted edit of the current row, then a posted one, then the stored
// row. Nothing is fetched, so a row not yet read is an error.
QVariant Query::heldCell(qsizetype row, int col) const
{
    requireHeld(row);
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
    // Seen at once through heldCell(), but cancel() can still discard it until post() runs.
    m_pending[col] = value;
}

void Query::edit()
{
    requireActive();
    if (isEmpty())
        throw DatabaseError(QStringLiteral("Cannot edit an empty dataset"));
    m_editing = true;
}

// Runs no statement: the values only move to m_cached under the current row, so this must come
// before m_row changes.
void Query::post()
{
    if (!m_editing)
        return;
    for (auto &[col, value] : m_pending)
        m_cached[{m_row, col}] = value;
    m_pending.clear();
    m_editing = false;
}

// Values posted earlier for this row remain in m_cached.
void Query::cancel()
{
    m_pending.clear();
    m_editing = false;
}

} // namespace korva::db
