/*
 * Starts korva-host --check as a child process and judges it by its exit status and by the lines
 * it prints on standard output. The fixture's helpers run the program, split its output and find
 * the line about one subject, which the tests compare with "subject: ok" or search for the reason
 * of a failure. Between runs the tests change the database through the administrator's session,
 * and nothing puts a change back within a test, so the order of the rows in each case table
 * matters. The tests take the engine as their parameter, and isSqlite() picks the cases and texts
 * that differ.
 */
#include "support/HostSessionTest.h"
#include "tests/host/HostRun.h"

#include "platform/db/ServerAddress.h"
#include "platform/db/SqlText.h"

#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <string>

namespace korva::test {
namespace {

// korva-host --check on a stand-in, logging in with the installation settings (MARIA and the
// role password) as the module's own login does.
class KorvaHostCheckTest : public HostSessionTest {
protected:
    QString settingsFile() const { return settingsDir.filePath(QStringLiteral("korva.ini")); }
    // No password is handed to runHost, which also removes KORVA_PASSWORD and KORVA_USER from the
    // child's environment, so a login in the caller's shell cannot reach the run.
    HostRun check(const QStringList &arguments = {}) const
    {
        return runHost(QStringList{QStringLiteral("--check")} + arguments, settingsFile());
    }
    // Skipping empty parts drops the piece after the last line break: "a\nb\n" gives two entries,
    // not three, so the size of the list is the number of lines with text.
    static QStringList lines(const HostRun &run) { return run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    // The line about `subject` ("statement qryCifras"); empty when there is none.
    static QString lineOf(const HostRun &run, const QString &subject)
    {
        // The ": " after the subject keeps a longer name from matching: "statement qryCifras" does
        // not find a line that starts with "statement qryCifras2: ".
        for (const QString &line : lines(run)) {
            if (line.startsWith(subject + QStringLiteral(": ")))
                return line;
        }
        // A missing line fails the callers' checks by itself, since an empty string neither equals
        // "subject: ok" nor contains the name of a fault.
        return QString();
    }
    void expectNoSecret(const HostRun &run) const
    {
        EXPECT_FALSE(run.out.contains(rolePassword) || run.err.contains(rolePassword));
        // contains() is true for an empty string, so an engine without a login password would fail
        // here without the guard. The role password has no such guard and must not be empty.
        if (!userPassword().isEmpty()) {
            EXPECT_FALSE(run.out.contains(userPassword()) || run.err.contains(userPassword()));
        }
    }
    // The table name goes into the SQL as it is, schema included, so pass a fixed name and not a
    // value.
    qint64 count(const QString &table) const
    {
        return value(*admin, QStringLiteral("select count(*) from %1").arg(table)).toLongLong();
    }
};

// One row is planted in each of two tables first. A count that is still 1 after the check shows
// that the statements which would empty them were looked at but not run.
TEST_P(KorvaHostCheckTest, ACompleteStandInPassesWithOneOkLinePerStatementAndObjectAndNothingRuns)
{
    // What the statements with effects would change, were they run: zera_inconsistencia empties
    // the pending rows and the module's DELETE the listed ones.
    const QString row = QStringLiteral("(1, '2024-03-15 00:00:00', 7, 'NFE', '10', 'falta conta')");
    // Pairs by position with the six values of the row above; both tables take the same six
    // columns, so a change to one string needs the same change in the other.
    const QString columns = QStringLiteral("(codigo_empresa, data, chave, especie, documento, descricao_erro)");
    exec(*admin, QStringLiteral("insert into korva_fis.inconsistencia_pendente %1 values %2").arg(columns, row));
    exec(*admin, QStringLiteral("insert into korva_fis.inconsistencia_contabilizacao %1 values %2").arg(columns, row));

    const HostRun run = check();
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    const QStringList all = lines(run);
    // Has to stop the test, as first() below may not be called on an empty list.
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all.first(), QStringLiteral("role KORVA_USER: ok"));
    QSet<QString> subjects;
    // The name may hold no colon and "ok" must end the line, so "object KORVA.PERMISSAO_EMPRESA:
    // ok" matches and captures the name, while a line that goes on with a reason does not match.
    const QRegularExpression shape(QStringLiteral("^(role|statement|object) ([^:]+): ok$"));
    for (const QString &line : all) {
        const QRegularExpressionMatch match = shape.match(line);
        EXPECT_TRUE(match.hasMatch()) << line.toStdString();
        // Only the name is the key, not the kind, so a statement and an object of the same name
        // would count as a repeat.
        EXPECT_FALSE(subjects.contains(match.captured(2))) << "twice: " << line.toStdString();
        subjects.insert(match.captured(2));
    }
    for (const char *expected :
         {"statement QSQL-order0", "statement qryCifras", "statement setEmpresa", "statement ApagarParametrosSessao",
          "statement zera_inconsistencia", "statement Q_Inconsistencia", "object KORVA.PKG_KORVA.GET_EMPRESA",
          "object KORVA.PERMISSAO_EMPRESA", "object KORVA.PKG_ERRO.MENSAGEM_ERRO"})
        EXPECT_EQ(lineOf(run, QLatin1String(expected)), QLatin1String(expected) + QStringLiteral(": ok"));
    EXPECT_EQ(count(QStringLiteral("korva_fis.inconsistencia_pendente")), 1);
    EXPECT_EQ(count(QStringLiteral("korva_fis.inconsistencia_contabilizacao")), 1);
    expectNoSecret(run);
}

// Each fault is added to those before it; its line was "ok" before and names it after.
TEST_P(KorvaHostCheckTest, AMissingColumnFunctionOrGrantIsNamedInItsLine)
{
    // A null `sql` means the fault of the row before, seen through another subject, so such a row
    // has to stay right after the one that makes the fault.
    const struct {
        const char *fault;
        bool onSqlite; // SQLite has no grants, and its functions live in the program, not the file
        const char *sql;
        // The start of the line up to its colon, as lineOf() takes it.
        const char *subject;
        const char *names;
    } cases[] = {
        {"a column", true, "ALTER TABLE korva_fin.indice DROP COLUMN cifra", "statement qryCifras", "cifra"},
        {"a function", false, "DROP FUNCTION korva.permissao_empresa(numeric)", "object KORVA.PERMISSAO_EMPRESA",
         "function korva.permissao_empresa"},
        {"the same function in a statement", false, nullptr, "statement Q_Empresa", "function korva.permissao_empresa"},
        {"a table's grant", false, "REVOKE SELECT ON korva_fis.inconsistencia_contabilizacao FROM {group}",
         "statement Q_Inconsistencia", "permission denied for table inconsistencia_contabilizacao"},
        {"a function's grant", false, "REVOKE EXECUTE ON FUNCTION korva.pkg_erro__mensagem_erro(text) FROM PUBLIC",
         "object KORVA.PKG_ERRO.MENSAGEM_ERRO", "permission denied for function pkg_erro__mensagem_erro"},
        {"the same function's grant in a statement", false, nullptr, "statement mensagem_erro",
         "permission denied for function pkg_erro__mensagem_erro"},
    };
    for (const auto &c : cases) {
        // On SQLite only the dropped column is left to test.
        if (isSqlite() && !c.onSqlite)
            continue;
        SCOPED_TRACE(c.fault);
        const QString subject = QLatin1String(c.subject);
        // Without SQL of its own the fault is already in place and the line is no longer "ok", so
        // the check before the fault is left out too.
        if (c.sql) {
            EXPECT_EQ(lineOf(check(), subject), subject + QStringLiteral(": ok"));
            // {group}: the stand-in's group role of this database.
            admin->execNative(QString::fromLatin1(c.sql).replace(
                QStringLiteral("{group}"),
                isSqlite() ? QString() : db::quoteIdentifier(standin::postgresGroupRole(*admin))));
        }
        const HostRun run = check();
        // A failed check exits with 1; the command line tests expect 2 for wrong arguments.
        EXPECT_EQ(run.exitCode, 1);
        const QString line = lineOf(run, subject);
        EXPECT_TRUE(line.contains(QLatin1String(c.names), Qt::CaseInsensitive)) << line.toStdString() << "\n"
                                                                                << run.out.toStdString();
        // The others still pass.
        EXPECT_EQ(lineOf(run, QStringLiteral("role KORVA_USER")), QStringLiteral("role KORVA_USER: ok"));
        // A statement that none of these faults touches, so it has to stay "ok" even when all of
        // them have piled up.
        EXPECT_EQ(lineOf(run, QStringLiteral("statement pesquisaFornecedor")),
                  QStringLiteral("statement pesquisaFornecedor: ok"));
        expectNoSecret(run);
    }
}

// A login or role that fails is one line, the reason, and nothing else is tried.
TEST_P(KorvaHostCheckTest, ARefusedLoginAUserWithoutTheRoleOrAMissingDriverIsOneLine)
{
    // A file of its own, so that korva.ini stays as it was for the other cases. Its login is the
    // right one and only the role password is wrong, so the run gets as far as the role.
    const QString wrongRole = settingsDir.filePath(QStringLiteral("wrong-role.ini"));
    {
        // The block ends the life of the QFile, which closes it and writes out its buffer before
        // korva-host reads the file.
        QFile file(wrongRole);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[database]\nserver=%1\nuser=MARIA\npassword=%2\nrole_password=WRONG42\n")
                       .arg(server.address, userPassword())
                       .toUtf8());
    }
    // The address without the administrator's login, so that the settings' user is the one refused.
    const QString refusedServer = isSqlite() ? QStringLiteral("sqlite:/nonexistent/korva-check")
                                             : db::ServerAddress::split(server.address).address;
    const struct {
        const char *what;
        QStringList arguments;
        QString settings;
        // Run just before the case's own run; empty where the database needs no change.
        std::function<void()> before;
        QString says; // the whole line, or for the server's own text of a refused login a part of it
    } cases[] = {
        {"a refused login",
         {"--server", refusedServer, "--password", "NotMaria42"},
         settingsFile(),
         {},
         isSqlite() ? QStringLiteral("Unable to open database: folder \"/nonexistent/korva-check\" does not exist")
                    : QStringLiteral("password authentication failed for user \"MARIA\"")},
        {"a wrong role password",
         {},
         wrongRole,
         {},
         QStringLiteral("role KORVA_USER: ORA-01979: missing or invalid password for role 'KORVA_USER'")},
        {"the QOCI driver",
         {"--server", "oracle:dbhost:1521/KORVA"},
         settingsFile(),
         {},
         QStringLiteral("the QOCI driver is not installed: see docs/ORACLE.md")},
        // Last: the stand-in's role goes.
        {"a user without the role",
         {},
         settingsFile(),
         [this] { standin::setRolePassword(*admin, QString()); },
         QStringLiteral("role KORVA_USER: ORA-01924: role 'KORVA_USER' not granted or does not exist")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Calling an empty std::function throws std::bad_function_call.
        if (c.before)
            c.before();
        const HostRun run = runHost(QStringList{QStringLiteral("--check")} + c.arguments, c.settings);
        EXPECT_EQ(run.exitCode, 1);
        const QStringList all = lines(run);
        // Exactly one line also proves that no statement or object was reported after the failure,
        // and it makes first() below valid.
        ASSERT_EQ(all.size(), 1) << run.out.toStdString();
        // PostgreSQL's refusal names the socket or host too.
        const bool serverText = !isSqlite() && std::string(c.what) == "a refused login";
        EXPECT_TRUE(serverText ? all.first().contains(c.says) : all.first() == c.says) << all.first().toStdString();
        // The reason belongs to the check's result on standard output, so standard error stays
        // empty even when the login fails.
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        expectNoSecret(run);
        // expectNoSecret() knows only the fixture's passwords; this one was given on the command
        // line of the first case.
        EXPECT_FALSE(run.out.contains(QStringLiteral("NotMaria42")));
    }
}

// Tests written with TEST_P run only when their suite is instantiated, here by the macro shared by
// the host session tests.
KORVA_HOST_SESSION_ENGINES(KorvaHostCheckTest);

} // namespace
} // namespace korva::test
