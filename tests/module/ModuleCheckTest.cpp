#include "tests/module/ModuleFixture.h"

#include <QStringList>
#include <atomic>
#include <sqlite3.h>

namespace korva::test {
namespace {

// KorvaCheck called as an installer's program calls it: the module logs in by itself.
class ModuleCheckTest : public ModuleTest {
protected:
    struct Outcome {
        int status = 0;
        QStringList lines;
    };
    // NULL server, user and password: the installation settings', as the module's own login.
    Outcome check()
    {
        Outcome outcome;
        outcome.status = module->check(
            nullptr, nullptr, nullptr,
            [](const char *line, void *lines) { *static_cast<QStringList *>(lines) << QString::fromUtf8(line); },
            &outcome.lines);
        return outcome;
    }
    static QString lineOf(const Outcome &outcome, const QString &subject)
    {
        for (const QString &line : outcome.lines) {
            if (line.startsWith(subject + QStringLiteral(": ")))
                return line;
        }
        return QString();
    }
};

// The SQLite stand-in's functions live in the program that opens the connection: this one takes
// one away again on every connection opened while the flag is set.
std::atomic<bool> withoutPermissaoEmpresa{false};

void removePermissaoEmpresa(db::Session &session)
{
    if (session.dialect() == db::Dialect::SQLite && withoutPermissaoEmpresa)
        sqlite3_create_function_v2(session.sqliteConnection(), "korva__permissao_empresa", 1, SQLITE_UTF8, nullptr,
                                   nullptr, nullptr, nullptr, nullptr);
}

TEST_P(ModuleCheckTest, AServerFunctionThatIsMissingIsNamedInEveryLineThatNeedsIt)
{
    ASSERT_EQ(check().status, 0);
    static const bool hooked = [] {
        db::Session::addConnectHook(removePermissaoEmpresa);
        return true;
    }();
    ASSERT_TRUE(hooked);
    if (isSqlite())
        withoutPermissaoEmpresa = true;
    else
        admin->execNative(QStringLiteral("DROP FUNCTION korva.permissao_empresa(numeric)"));
    const Outcome outcome = check();
    withoutPermissaoEmpresa = false;
    EXPECT_EQ(outcome.status, 1);
    for (const char *subject : {"object KORVA.PERMISSAO_EMPRESA", "statement Q_Empresa", "statement QSQL-order2"}) {
        const QString line = lineOf(outcome, QLatin1String(subject));
        EXPECT_TRUE(line.contains(QStringLiteral("permissao_empresa"), Qt::CaseInsensitive) &&
                    !line.endsWith(QStringLiteral(": ok")))
            << line.toStdString();
    }
    EXPECT_EQ(lineOf(outcome, QStringLiteral("statement qryCifras")), QStringLiteral("statement qryCifras: ok"));
}

TEST_P(ModuleCheckTest, WithoutAFunctionForItsLinesOrAfterLibExitTheCheckDoesNotStart)
{
    EXPECT_EQ(module->check(nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_STREQ(module->lastError(), "KorvaCheck needs a function that takes its lines");
    ASSERT_EQ(module->libExit(), 0);
    EXPECT_EQ(check().status, -1);
    EXPECT_STREQ(module->lastError(), "The module has been released by LibExit");
}

KORVA_HOST_SESSION_ENGINES(ModuleCheckTest);

} // namespace
} // namespace korva::test
