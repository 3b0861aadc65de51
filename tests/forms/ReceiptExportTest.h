/*
 * Gives export tests a report form, an open query over three fixed receipt rows and a temporary
 * folder for the files they write. SetUp depends on its order: the base fixture runs first, since
 * the table is made through its session, and the query opens once the rows are in. A deriving test
 * hands over the second row's description in the constructor, before SetUp inserts it.
 */
#pragma once

#include "forms/PrintForm5.h"
#include "platform/db/Query.h"
#include "platform/ui/ModuleApplication.h"
#include "support/SqliteTest.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korva::test {

// A report window template over a SQLite table of receipts with one column of each kind, the
// third row all nulls; the second row's description is the deriving test's.
class ReceiptExportTest : public SqliteTest {
protected:
    explicit ReceiptExportTest(QString secondDescription) : m_secondDescription(std::move(secondDescription)) {}

    void SetUp() override
    {
        SqliteTest::SetUp();
        // Failures that reach the application's handler are kept as text, so a test can assert
        // that an export let none through.
        application.setExceptionHandler(
            [this](QObject *, const std::exception &failure) { failures << QString::fromUtf8(failure.what()); });
        form = application.createForm<forms::TF_Print_Form5>();
        ASSERT_TRUE(folder.isValid());
        session->execNative(
            QStringLiteral("CREATE TABLE entrada (ordem INTEGER, descricao TEXT, valor REAL, quantidade INTEGER, "
                           "data_entrada TEXT, codigo TEXT)"));
        session->execNative(QStringLiteral("INSERT INTO entrada VALUES "
                                           "(1, 'Parafuso 3/8\"', 2.5, 7, '2024-03-15 00:00:00', '00123'),"
                                           "(2, '%1', 1234.75, -3, '2024-03-15 10:30:00', 'ÇÃO'),"
                                           "(3, NULL, NULL, NULL, NULL, NULL)")
                                .arg(m_secondDescription));
        // ordem only sorts: it is not selected, so descricao is worksheet column A and codigo
        // column E.
        query.setSql({"SELECT descricao, valor, quantidade, data_entrada, codigo FROM entrada ORDER BY ordem"});
        query.open();
    }

    QString path(const QString &name) const { return folder.filePath(name); }

    ui::ModuleApplication application;
    QStringList failures;
    forms::TF_Print_Form5 *form = nullptr;
    QTemporaryDir folder;
    db::Query query;

private:
    QString m_secondDescription;
};

} // namespace korva::test
