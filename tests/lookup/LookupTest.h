#pragma once

#include "platform/ui/ModuleApplication.h"
#include "server/StandIn.h"
#include "support/EngineTest.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

namespace korva::test {

// A stand-in database on each engine with a few suppliers and currencies, and an application
// whose failure handler records what reaches it (and whether the wait pointer was still up).
class LookupTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        standin::create(*session, standin::Content::Empty);
        session->execNative(
            QStringLiteral("INSERT INTO korva_mat.fornecedor (codigo_fornecedor, razao_social) VALUES "
                           "(1, 'D''ÁVILA COMÉRCIO DE FERRAGENS LTDA'), (2, 'ALFA PEÇAS LTDA'), (3, 'BETA ALFA'), "
                           "(4, 'Zulu Ltda'), (5, 'Ação 100% Ltda'), (6, 'GAMA_DELTA')"));
        session->execNative(
            QStringLiteral("INSERT INTO korva_fin.indice (codigo_indice, descricao, cifra) VALUES "
                           "(1, 'Real', 'R$'), (2, 'Dólar Americano', 'US$'), (3, 'Euro', '€'), (4, 'IGP-M', NULL)"));
        application.setExceptionHandler([this](QObject *, const std::exception &failure) {
            failures << QString::fromUtf8(failure.what());
            waitPointerAtFailure = QApplication::overrideCursor() != nullptr;
        });
    }

    // Runs `body` once `dialog` is shown and active (inside its modal loop). A dialog that the
    // body leaves open is a failure and is closed, so no test hangs.
    static void whileShown(QDialog *dialog, std::function<void()> body)
    {
        QTimer::singleShot(0, dialog, [dialog, body = std::move(body)] {
            if (!QTest::qWaitForWindowActive(dialog)) {
                ADD_FAILURE() << "the dialog did not show";
                dialog->reject();
                return;
            }
            body();
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog is still open after the test's keys";
                dialog->reject();
            }
        });
    }

    static void press(int key)
    {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key(key));
    }

    static void type(const QString &text)
    {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        for (const QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(target, char(c.unicode()));
            else // an accented letter, as a keyboard with that key sends it
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        }
    }

    static void clickTitle(QTableView *grid, int column)
    {
        QHeaderView *header = grid->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    // The texts of one column of the grid, in the grid's order.
    static QStringList column(const QTableView *grid, int column)
    {
        QStringList texts;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            texts << grid->model()->index(row, column).data().toString();
        return texts;
    }

    ui::ModuleApplication application;
    QStringList failures;
    bool waitPointerAtFailure = false;
};

} // namespace korva::test
