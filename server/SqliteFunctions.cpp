#include "server/SqliteFunctions.h"

#include "platform/core/Error.h"
#include "platform/db/Session.h"
#include "server/SqliteStatement.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace korva::standin {

namespace {

// What one connection remembers between calls.
struct ConnectionState {
    QString user;
    QString sessionId;
    std::optional<double> company;
    // PERMISSAO_EMPRESA runs once per row of the report: its answers are kept while neither
    // this connection changed a row (total changes) nor anyone changed korva's file (data
    // version, current only while a read transaction on korva is open).
    struct {
        sqlite3_int64 changes = -1;
        unsigned int dataVersion = 0;
        std::map<double, int> answers;
    } permissions;
};

using SharedState = std::shared_ptr<ConnectionState>;

// Each function holds its own reference to the connection's state; SQLite drops it through
// releaseState when the function goes away (connection closed or function replaced).
void releaseState(void *holder) { std::unique_ptr<SharedState> owned(static_cast<SharedState *>(holder)); }

ConnectionState &stateOf(sqlite3_context *ctx) { return **static_cast<SharedState *>(sqlite3_user_data(ctx)); }

sqlite3 *dbOf(sqlite3_context *ctx) { return sqlite3_context_db_handle(ctx); }

QString textOf(sqlite3_value *value)
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return QString::fromUtf8(bytes, sqlite3_value_bytes(value));
}

void resultText(sqlite3_context *ctx, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// No C++ exception may cross SQLite's C frames: a failure becomes the statement's error.
template <typename Body>
void guarded(sqlite3_context *ctx, Body body)
{
    try {
        body();
    } catch (const Error &e) {
        const QByteArray utf8 = e.message().toUtf8();
        sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void oraUser(sqlite3_context *ctx, int, sqlite3_value **) { resultText(ctx, stateOf(ctx).user); }

void sessionId(sqlite3_context *ctx, int, sqlite3_value **) { resultText(ctx, stateOf(ctx).sessionId); }

void oraSysdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    guarded(ctx, [ctx] {
        SqliteStatement offset(dbOf(ctx), "SELECT segundos FROM korva.desvio_relogio LIMIT 1");
        const qint64 seconds = offset.step() ? offset.integer(0) : 0;
        resultText(ctx, QDateTime::currentDateTime().addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    });
}

void oraSetRole(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [ctx, argv] {
        const QString role = textOf(argv[0]).toUpper();
        SqliteStatement papel(dbOf(ctx), "SELECT senha_sha256 FROM korva.papel WHERE upper(nome) = ?1");
        papel.bind(1, role);
        if (!papel.step())
            throw DatabaseError(QStringLiteral("ORA-01924: role '%1' not granted or does not exist").arg(role));
        const QByteArray given = QCryptographicHash::hash(textOf(argv[1]).toUtf8(), QCryptographicHash::Sha256).toHex();
        if (papel.isNull(0) || papel.text(0).compare(QLatin1String(given), Qt::CaseInsensitive) != 0)
            throw DatabaseError(QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(role));
        sqlite3_result_null(ctx);
    });
}

// SQLite has no session language settings; the call succeeds so that the module's
// set-up after a login runs as on the suite's server.
void setNlsParameters(sqlite3_context *ctx, int, sqlite3_value **) { sqlite3_result_null(ctx); }

void setEmpresa(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [ctx, argv] {
        ConnectionState &state = stateOf(ctx);
        switch (sqlite3_value_numeric_type(argv[0])) {
        case SQLITE_NULL:
            state.company.reset();
            break;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            state.company = sqlite3_value_double(argv[0]);
            break;
        default:
            throw DatabaseError(
                QStringLiteral("ORA-06502: PL/SQL: numeric or value error: character to number conversion error"));
        }
        sqlite3_result_null(ctx);
    });
}

void getEmpresa(sqlite3_context *ctx, int, sqlite3_value **)
{
    const std::optional<double> company = stateOf(ctx).company;
    if (!company)
        sqlite3_result_null(ctx);
    else if (std::trunc(*company) == *company && std::fabs(*company) < 9.0e15)
        sqlite3_result_int64(ctx, qint64(*company));
    else
        sqlite3_result_double(ctx, *company);
}

// The cached answers of `state`, emptied first when they may be out of date; nullptr when
// the data version tells nothing yet (no read transaction on korva: another connection
// may have committed since) or cannot be read.
std::map<double, int> *permissionCache(sqlite3 *db, ConnectionState &state)
{
    unsigned int version = 0;
    if (sqlite3_txn_state(db, "korva") == SQLITE_TXN_NONE ||
        sqlite3_file_control(db, "korva", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
        return nullptr;
    const sqlite3_int64 changes = sqlite3_total_changes64(db);
    auto &cache = state.permissions;
    if (cache.changes != changes || cache.dataVersion != version) {
        cache.answers.clear();
        cache.changes = changes;
        cache.dataVersion = version;
    }
    return &cache.answers;
}

void permissaoEmpresa(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [ctx, argv] {
        ConnectionState &state = stateOf(ctx);
        const int type = sqlite3_value_numeric_type(argv[0]);
        const bool cacheable = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
        const double company = sqlite3_value_double(argv[0]);
        if (std::map<double, int> *cache = cacheable ? permissionCache(dbOf(ctx), state) : nullptr) {
            const auto found = cache->find(company);
            if (found != cache->end()) {
                sqlite3_result_int(ctx, found->second);
                return;
            }
        }
        SqliteStatement permission(dbOf(ctx),
                                   "SELECT 1 FROM korva.usuario_empresa WHERE usuario = ?1 AND codigo_empresa = ?2");
        permission.bind(1, state.user);
        permission.bindValueOf(2, argv[0]);
        const int answer = permission.step() ? 1 : 0;
        // Reading korva opened its read transaction, which lasts while the calling statement
        // runs: from here on the data version is that of what we read.
        if (std::map<double, int> *cache = cacheable ? permissionCache(dbOf(ctx), state) : nullptr)
            cache->emplace(company, answer);
        sqlite3_result_int(ctx, answer);
    });
}

void mensagemErro(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [ctx, argv] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        // The longest excerpt wins; a matching excerpt with a null message gives null.
        SqliteStatement message(dbOf(ctx), "SELECT mensagem FROM korva.mensagem_erro WHERE length(trecho) > 0"
                                           " AND instr(?1, trecho) > 0 ORDER BY length(trecho) DESC, trecho LIMIT 1");
        message.bindValueOf(1, argv[0]);
        if (!message.step())
            sqlite3_result_value(ctx, argv[0]);
        else if (message.isNull(0))
            sqlite3_result_null(ctx);
        else
            resultText(ctx, message.text(0));
    });
}

void runStatement(sqlite3_context *ctx, const char *sql)
{
    guarded(ctx, [ctx, sql] {
        SqliteStatement statement(dbOf(ctx), sql);
        statement.step();
        sqlite3_result_null(ctx);
    });
}

void gravaInconsistencia(sqlite3_context *ctx, int, sqlite3_value **)
{
    runStatement(ctx, "INSERT INTO korva_fis.inconsistencia_contabilizacao"
                      " (codigo_empresa, data, chave, especie, documento, descricao_erro)"
                      " SELECT codigo_empresa, data, chave, especie, documento, descricao_erro"
                      " FROM korva_fis.inconsistencia_pendente");
}

void zeraInconsistencia(sqlite3_context *ctx, int, sqlite3_value **)
{
    runStatement(ctx, "DELETE FROM korva_fis.inconsistencia_pendente");
}

using Implementation = void (*)(sqlite3_context *, int, sqlite3_value **);

struct Function {
    const char *name;
    int arguments;
    int flags;
    Implementation implementation;
};

// Readers may appear anywhere (views and triggers use korva_sessao); functions with
// effects only in statements the application runs itself.
constexpr int kReader = SQLITE_UTF8 | SQLITE_INNOCUOUS;
constexpr int kWriter = SQLITE_UTF8 | SQLITE_DIRECTONLY;

const Function kFunctions[] = {
    {"ora_user", 0, kReader | SQLITE_DETERMINISTIC, oraUser},
    {"ora_sysdate", 0, kReader, oraSysdate},
    {"ora_set_role", 2, kWriter, oraSetRole},
    {"korva_sessao", 0, kReader | SQLITE_DETERMINISTIC, sessionId},
    {"korva__set_nls_parameters", 0, kWriter, setNlsParameters},
    {"korva__pkg_korva__set_empresa", 1, kWriter, setEmpresa},
    {"korva__pkg_korva__get_empresa", 0, kReader, getEmpresa},
    {"korva__permissao_empresa", 1, kReader, permissaoEmpresa},
    {"korva__pkg_erro__mensagem_erro", 1, kReader, mensagemErro},
    {"korva_fis__pkg_inconsistencia_contabil__grava_inconsistencia", 0, kWriter, gravaInconsistencia},
    {"korva_fis__pkg_inconsistencia_contabil__zera_inconsistencia", 0, kWriter, zeraInconsistencia},
};

QString newSessionId()
{
    return QStringLiteral("%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

} // namespace

void registerSqliteFunctions(db::Session &session)
{
    auto *db = session.sqliteConnection();
    if (!db)
        throw DatabaseError(QStringLiteral("The SQLite connection is not open"));
    auto state = std::make_shared<ConnectionState>();
    state->user = session.userName().toUpper();
    state->sessionId = newSessionId();
    for (const Function &f : kFunctions) {
        // SQLite owns the holder from here on, and releases it itself if registering fails.
        auto *holder = std::make_unique<SharedState>(state).release();
        const int rc = sqlite3_create_function_v2(db, f.name, f.arguments, f.flags, holder, f.implementation, nullptr,
                                                  nullptr, releaseState);
        if (rc != SQLITE_OK)
            throw DatabaseError(QStringLiteral("Cannot register %1: %2")
                                    .arg(QLatin1String(f.name), QString::fromUtf8(sqlite3_errmsg(db))));
    }
}

} // namespace korva::standin
