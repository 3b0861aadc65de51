#include "tests/module/ModuleFixture.h"

#include "support/MessageBoxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace korva::test {
namespace {

// The server ends the host's session while a report window is open: a server thing, so on
// PostgreSQL, whose administrator can end another session.
class ServerGoneTest : public ModuleTest {
protected:
    QWidget *openWindow()
    {
        EXPECT_EQ(module->exRAnaliticoCompra(nullptr, 0), 0) << module->lastError();
        QWidget *window = windowsNamed(kReportWindow).value(0);
        if (!window)
            return nullptr;
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }
    // Types a supplier code and leaves the field, which checks the code on the server.
    static void enterSupplier(QWidget *window, const QString &code)
    {
        auto *edit = window->findChild<QLineEdit *>(QStringLiteral("Edit_Fornecedor"));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, code);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
};

TEST_P(ServerGoneTest, AFailureInAnOpenWindowReachesTheHandlerAndANewSessionWorksAgain)
{
    exec(*admin, QStringLiteral("insert into korva_mat.fornecedor (codigo_fornecedor, razao_social) values (?, ?)"),
         {12, QStringLiteral("Comercial São João Ltda")});
    ASSERT_EQ(dbSync(host.get()), 0) << module->lastError();
    QWidget *window = openWindow();
    ASSERT_NE(window, nullptr);

    exec(*admin,
         QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                        "where usename = ? and datname = current_database()"),
         {QString::fromLatin1(kUser)});
    {
        MessageBoxAnswer box;
        enterSupplier(window, QStringLiteral("12"));
        ASSERT_TRUE(box.wait());
        // The error window cannot ask the server for its wording either; the layer's own text
        // says what happened and what to do, without the driver's raw text.
        EXPECT_TRUE(box.text().contains(
            QStringLiteral("The connection to the database server was lost. The next run connects again.")))
            << box.text().toStdString();
        EXPECT_FALSE(box.text().contains(QStringLiteral("()"))) << box.text().toStdString();
    }
    EXPECT_TRUE(window->isVisible()) << "the window stays open";

    // The server is back: the host opens a new session and hands it over again.
    host = openHostSession();
    ASSERT_EQ(dbSync(host.get()), 0) << module->lastError();
    MessageBoxAnswer noBox = MessageBoxAnswer::none();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    enterSupplier(window, QStringLiteral("12"));
    auto *name = window->findChild<QLabel *>(QStringLiteral("Label_Fornecedor"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Comercial São João Ltda"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerGoneTest, ::testing::Values(Engine::PostgreSQL),
                         [](const auto &info) { return engineName(info.param); });

} // namespace
} // namespace korva::test
