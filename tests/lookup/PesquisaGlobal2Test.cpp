/*
 * Drives a TF_PesquisaGlobal2 dialog with simulated keys and clicks and checks the rows, the SQL
 * text and the value that Open returns. Open runs the dialog's modal loop, so each test first
 * queues its steps with whileShown and then calls Open, whose result is checked once the steps
 * have closed the dialog. The expected codes are those of the six suppliers that LookupTest
 * inserts.
 */
#include "lookup/PesquisaGlobal2.h"

#include "LookupDialogTest.h"
#include "lookup/ClauseMarkers.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

using namespace korva;

namespace {

// The code is selected twice, as "ROWID" in column 0 and as "Código" in column 1, so codes() reads
// column 1 and the name is in column 2.
const QString kSuppliers = QStringLiteral("SELECT codigo_fornecedor \"ROWID\", codigo_fornecedor \"Código\", "
                                          "razao_social \"Nome\" FROM korva_mat.fornecedor");

class PesquisaGlobal2Test : public test::LookupDialogTest<TF_PesquisaGlobal2> {
protected:
    QTableView *grid() const { return child<QTableView>("DBGrid1"); }
    QStringList codes() const { return column(grid(), 1); }
};

TEST_P(PesquisaGlobal2Test, OwnOperatorOrderAndKeysThatSearchWithoutAccepting)
{
    whileShown(dialog, [&] {
        auto *fields = child<QComboBox>("ComboBox1");
        auto *operators = child<QComboBox>("ComboBox2");
        EXPECT_EQ(operators->currentText(), QStringLiteral("Finalizado")) << "DefaultOperator 3";
        EXPECT_EQ(fields->count(), 3) << "ROWID is listed like any other field";
        EXPECT_EQ(fields->currentText(), QStringLiteral("Nome"));
        EXPECT_FALSE(grid()->isColumnHidden(0));
        EXPECT_TRUE(word()->hasFocus());
        EXPECT_EQ(child<QMenu>("PopupMenu1")->actions().first()->text(), QStringLiteral("&Pesquisar"));

        type(QStringLiteral("alfa"));
        press(Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible()) << "one hit stays in the dialog";
        // '%ALFA' finds names that end in the word: "BETA ALFA" (3) matches, "ALFA PEÇAS LTDA" (2)
        // does not.
        EXPECT_EQ(codes(), (QStringList{"3"}));
        EXPECT_TRUE(grid()->hasFocus());
        EXPECT_EQ(dialog->Query().sql().at(4), QStringLiteral("WHERE Upper(\"Nome\") LIKE '%ALFA' "));

        // Two steps up lead from operator 3, "Finalizado", to operator 1, "Contendo". The pattern
        // becomes '%ALFA%', which also finds supplier 2.
        QTest::keyClick(operators, Qt::Key_Up);
        QTest::keyClick(operators, Qt::Key_Up);
        QTest::keyClick(operators, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible()) << "Enter in a list of the search area searches";
        EXPECT_EQ(codes(), (QStringList{"2", "3"}));

        press(Qt::Key_F3);
        EXPECT_EQ(codes(), (QStringList{"2", "3"}));
        clickTitle(grid(), 2);
        EXPECT_EQ(dialog->Query().sql().mid(3),
                  (QStringList{lookup::kWhereMarker, "WHERE Upper(\"Nome\") LIKE '%ALFA%' ", lookup::kOrderByMarker,
                               "ORDER BY \"Nome\""}));
        // Sorted by name the rows are 2 (ALFA PEÇAS LTDA) and 3 (BETA ALFA), so one step down from
        // the first row accepts 3.
        press(Qt::Key_Down);
        press(Qt::Key_Return);
    });
    // The result field counts the columns of the SELECT from 1: 2 gives "Código" here, and 3 gives
    // "Nome" in the last Open of the next test.
    EXPECT_EQ(dialog->Open(kSuppliers, 2, 3, 3, pgWordSearch).toInt(), 3);
}

TEST_P(PesquisaGlobal2Test, SearchButtonAndTabOrder)
{
    whileShown(dialog, [&] {
        EXPECT_EQ(child<QComboBox>("ComboBox2")->currentText(), QStringLiteral("Contendo"));
        type(QStringLiteral("ltda"));
        QTest::mouseClick(child<QToolButton>("B_Pesquisa"), Qt::LeftButton);
        EXPECT_EQ(codes(), (QStringList{"1", "2", "4", "5"}));
        EXPECT_TRUE(word()->hasFocus());
        // The tab chain; Tab itself stops only at the chosen one of the three options.
        QStringList order;
        // The focus chain is a ring without an end, so the loop stops after six names and passes
        // over widgets that do not take Tab.
        for (QWidget *w = child<QWidget>("ComboBox1"); order.size() < 6; w = w->nextInFocusChain())
            if (w->focusPolicy() & Qt::TabFocus)
                order << w->objectName();
        EXPECT_EQ(order, (QStringList{"ComboBox1", "ComboBox2", "Word_Search", "RadioMinuscula", "RadioMaiuscula",
                                      "RadioIdentico"}));
        QTest::mouseClick(child<QToolButton>("B_Cancela"), Qt::LeftButton);
    });
    EXPECT_FALSE(dialog->Open(kSuppliers, 2, 3, 1, pgWordSearch).isValid());

    whileShown(dialog, [&] {
        EXPECT_FALSE(child<QWidget>("Panel1")->isVisible());
        EXPECT_FALSE(child<QToolButton>("B_Pesquisa")->isVisible());
        // Row 4 counts from 0 and is supplier 5. The click makes it the current row, which Return
        // then accepts.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(grid()->model()->index(4, 1)).center());
        press(Qt::Key_F3);
        EXPECT_EQ(grid()->model()->rowCount(), 6) << "F3 does nothing without the search area";
        press(Qt::Key_Return);
    });
    EXPECT_EQ(dialog->Open(kSuppliers, 3, 3, 1, pgSingle).toString(), QStringLiteral("Ação 100% Ltda"));
}

KORVA_INSTANTIATE_ENGINES(PesquisaGlobal2Test);

} // namespace
