#include "module/ModuleCheck.h"

#include "data/DataModule_Library.h"
#include "data/DataSql.h"
#include "errors/ErrosSql.h"
#include "module/ModuleStatements.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/StatementCheck.h"

#include <QRegularExpression>
#include <QStringList>
#include <exception>

namespace korva::module {

namespace {

// The check's own database component: the module's queries find theirs by another alias.
const QString kAlias = QStringLiteral("KorvaCheck");

// The line's part of a failure: the first line of the server's text (the rest is where it
// happened or a hint), without PostgreSQL's "ERROR:" and the state code the layer appends.
QString oneLine(const QString &text)
{
    static const QRegularExpression severity(QStringLiteral("^ERROR:\\s*"));
    static const QRegularExpression stateCode(QStringLiteral("\\s*\\([0-9A-Z]{5}\\)$"));
    for (const QString &part : text.split(QLatin1Char('\n'))) {
        QString line = part.trimmed();
        line.remove(severity).remove(stateCode);
        if (!line.isEmpty())
            return line;
    }
    return QStringLiteral("failed without a message");
}

// Runs `body`; the line says "ok" or why not.
bool report(const CheckLine &line, const QString &subject, const std::function<void()> &body)
{
    QString outcome = QStringLiteral("ok");
    try {
        body();
    } catch (const std::exception &failure) {
        outcome = oneLine(QString::fromUtf8(failure.what()));
    }
    line(subject + QStringLiteral(": ") + outcome);
    return outcome == QLatin1String("ok");
}

// A server object called for its answer: what it reads changes nothing.
struct ObjectCall {
    const char *name;
    QString sql;
    std::function<void(db::Query &)> bind;
};

std::vector<ObjectCall> objectCalls()
{
    return {
        {"KORVA.PKG_KORVA.GET_EMPRESA", data::sql::empresaAtual(), {}},
        {"KORVA.PERMISSAO_EMPRESA", QStringLiteral("select KORVA.PERMISSAO_EMPRESA(:empresa) PERMISSAO from dual"),
         [](db::Query &q) { q.paramByName(QStringLiteral("empresa")).setInteger(0); }},
        {"KORVA.PKG_ERRO.MENSAGEM_ERRO", errors::sql::mensagemErro(),
         [](db::Query &q) { q.paramByName(QStringLiteral("1")).setText(QStringLiteral("ORA-00000")); }},
        {"SYSDATE", data::sql::dataHoraServidor(), {}},
        {"USER", QStringLiteral("select USER NOME from dual"), {}},
    };
}

} // namespace

bool checkModule(const QString &server, const QString &user, const QString &password, const CheckLine &line)
{
    db::Database database(kAlias);
    database.setParams(db::ParamList({QStringLiteral("SERVER NAME=") + server, QStringLiteral("USER NAME=") + user,
                                      QStringLiteral("PASSWORD=") + password}));
    try {
        database.open();
    } catch (const std::exception &failure) {
        line(oneLine(QString::fromUtf8(failure.what())));
        return false;
    }
    // Without the role the rest would fail for that one reason, line after line.
    if (!report(line, QStringLiteral("role ") + data::sql::roleName(), [] { TDataModule_Library::takeRole(kAlias); }))
        return false;

    bool allPassed = true;
    db::Session &session = database.session();
    // The role's password is none of the check's business here: its statement was just run.
    for (const ModuleStatement &statement : moduleStatements(QString())) {
        if (statement.kind == StatementKind::Role)
            continue;
        allPassed &= report(line, QStringLiteral("statement ") + statement.name,
                            [&] { db::checkWithoutRunning(session, statement.text); });
    }
    for (const ObjectCall &call : objectCalls()) {
        allPassed &= report(line, QStringLiteral("object ") + QLatin1String(call.name), [&] {
            db::Query query(kAlias);
            query.setSql({call.sql});
            if (call.bind)
                call.bind(query);
            query.open();
        });
    }
    return allPassed;
}

} // namespace korva::module
