/*
 * Exercises TF_PesquisaGlobal, whose caller puts the SELECT into Query() and sets ResultField and
 * WordSearch before Open. A search changes the value of the :wordsearch parameter, while a title
 * click rewrites the SQL text with a new order and must keep the condition and the parameter. Open
 * blocks until the dialog is accepted or cancelled, so whileShown receives the steps beforehand.
 * Open returns the result column of the accepted row, and GetResults reads the columns of that row
 * afterwards.
 */
#include "lookup/PesquisaGlobal.h"

#include "LookupDialogTest.h"
#include "platform/core/Error.h"
#include "support/MessageBoxes.h"

#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

using namespace korva;

namespace {

// The keywords come in mixed case with uneven blanks, and WHERE sits on a line of its own; the
// title clicks have to find their place in such text.
const QStringList kSupplierLookup{QStringLiteral(" Select Codigo_Fornecedor \"Código\", Razao_Social \"Nome\"  "),
                                  QStringLiteral("    FROM KORVA_MAT.Fornecedor                       "),
                                  QStringLiteral("        WHERE Razao_Social like :wordsearch              ")};

class PesquisaGlobalTest : public test::LookupDialogTest<TF_PesquisaGlobal> {
protected:
    // The base SetUp runs first because the lines after it already use dialog. ResultField counts
    // columns from 1, so 1 is Código; a test that needs other settings overwrites them before
    // Open.
    void SetUp() override
    {
        LookupDialogTest::SetUp();
        dialog->Query().setSql(kSupplierLookup);
        dialog->ResultField = 1;
        dialog->WordSearch = true;
    }

    QTableView *grid() const { return child<QTableView>("DBGrid1"); }
    QStringList codes() const { return column(grid(), 0); }
    // The SQL spells the parameter in small letters, so this relies on a lookup by name that
    // ignores case.
    QString parameter() const { return dialog->Query().paramByName(QStringLiteral("WORDSEARCH")).value().toString(); }
};

TEST_P(PesquisaGlobalTest, SearchModesFillTheParameterAndEnterInTheGridAccepts)
{
    struct Case {
        const char *option;
        QString typed;
        QString parameter;
        QStringList codes;
    };
    // The word is trimmed, then RadioButton1 puts % on both sides, RadioButton2 after it and
    // RadioButton3 before it. Only unaccented letters are upper-cased: "çã" stays as it is and so
    // still finds "Ação 100% Ltda". A quote needs no doubling in a parameter. Typed wildcards keep
    // their effect: "_A%" finds GAMA_DELTA because its second letter is A.
    const std::vector<Case> cases{
        {"RadioButton1", QStringLiteral("  alfa "), QStringLiteral("%ALFA%"), {"2", "3"}},
        {"RadioButton2", QStringLiteral(" alfa"), QStringLiteral("ALFA%"), {"2"}},
        {"RadioButton3", QStringLiteral("alfa  "), QStringLiteral("%ALFA"), {"3"}},
        {"RadioButton1", QStringLiteral("d'Á"), QStringLiteral("%D'Á%"), {"1"}},
        {"RadioButton1", QStringLiteral("çã"), QStringLiteral("%çã%"), {"5"}},
        {"RadioButton1", QStringLiteral("100%"), QStringLiteral("%100%%"), {"5"}},
        {"RadioButton2", QStringLiteral("_a"), QStringLiteral("_A%"), {"6"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QStringList shown;
        whileShown(dialog, [&] {
            EXPECT_TRUE(word()->hasFocus());
            EXPECT_TRUE(word()->text().isEmpty()) << "the search word is emptied at each show";
            // Aims at the indicator on the left, since the centre of a wide radio button may not
            // react to a click.
            QTest::mouseClick(child<QRadioButton>(c.option), Qt::LeftButton, {},
                              QPoint(8, child<QRadioButton>(c.option)->height() / 2));
            search(c.typed);
            EXPECT_TRUE(grid()->hasFocus()) << "Enter in the search box searches and moves to the grid";
            EXPECT_EQ(parameter(), c.parameter);
            shown = codes();
            // The focus is in the grid by now, so this Return accepts the first row, whereas the
            // one sent by search started the search.
            press(Qt::Key_Return);
        });
        const QVariant result = dialog->Open();
        EXPECT_EQ(shown, c.codes);
        EXPECT_EQ(result.toString(), c.codes.first());
        EXPECT_FALSE(dialog->Query().isActive()) << "Open closes the query";
    }
}

TEST_P(PesquisaGlobalTest, ShowListsEveryRowAndBoldTitles)
{
    whileShown(dialog, [&] {
        // Before anything is typed the parameter is two wildcards around an empty word, which
        // matches all six names.
        EXPECT_EQ(parameter(), QStringLiteral("%%"));
        EXPECT_EQ(codes(), (QStringList{"1", "2", "3", "4", "5", "6"}));
        EXPECT_EQ(grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
        EXPECT_TRUE(grid()->model()->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        QTest::mouseClick(child<QToolButton>("B_Cancela"), Qt::LeftButton);
    });
    EXPECT_FALSE(dialog->Open().isValid());
}

TEST_P(PesquisaGlobalTest, CancelKeepsThePreviousResultsAndOkOnAnEmptyGridIsNull)
{
    whileShown(dialog, [&] {
        search(QStringLiteral("alfa p"));
        press(Qt::Key_Return);
    });
    EXPECT_EQ(dialog->Open().toInt(), 2);
    EXPECT_EQ(dialog->GetResults(2).toString(), QStringLiteral("ALFA PEÇAS LTDA"));
    // Columns count from 1 and the query has two, so 0 and 3 are out of range and give an invalid
    // value instead of an error.
    EXPECT_FALSE(dialog->GetResults(0).isValid());
    EXPECT_FALSE(dialog->GetResults(3).isValid());

    whileShown(dialog, [&] {
        press(Qt::Key_Escape);
        press(Qt::Key_F3);
        ASSERT_TRUE(dialog->isVisible()) << "Esc and F3 act only in the grid";
        EXPECT_TRUE(word()->hasFocus());
        // Esc had no effect in the search box, so the click moves the focus to the grid, where the
        // next Esc cancels.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(grid()->model()->index(1, 1)).center());
        ASSERT_TRUE(grid()->hasFocus());
        press(Qt::Key_Escape);
    });
    EXPECT_FALSE(dialog->Open().isValid());
    EXPECT_EQ(dialog->GetResults(1).toInt(), 2) << "a cancelled lookup keeps the results of the last accepted one";

    // Accepting with no current row returns null like a cancel, but it also clears the stored
    // results, which a cancel leaves alone.
    whileShown(dialog, [&] {
        search(QStringLiteral("zzz"));
        EXPECT_EQ(grid()->model()->rowCount(), 0);
        QTest::mouseClick(child<QToolButton>("B_OK"), Qt::LeftButton);
    });
    EXPECT_FALSE(dialog->Open().isValid());
    EXPECT_FALSE(dialog->GetResults(1).isValid());
    EXPECT_FALSE(dialog->GetResults(2).isValid());
}

TEST_P(PesquisaGlobalTest, WithoutTheSearchWordTheGridAloneChooses)
{
    // This SELECT has no :wordsearch, which goes with WordSearch being false: no parameter has to
    // be filled.
    dialog->Query().setSql(
        {QStringLiteral("SELECT codigo_indice \"Código\", descricao \"Descrição\" FROM korva_fin.indice")});
    dialog->ResultField = 2;
    dialog->WordSearch = false;
    whileShown(dialog, [&] {
        EXPECT_FALSE(child<QWidget>("Panel1")->isVisible());
        EXPECT_TRUE(grid()->hasFocus());
        EXPECT_FALSE(child<QMenu>("PopupMenu1")->actions().first()->isEnabled());
        press(Qt::Key_F3);
        EXPECT_EQ(grid()->model()->rowCount(), 4);
        // Row 2 is Euro with code 3. The double click accepts it, so Open gives column 2 and
        // GetResults(1) the code.
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {},
                           grid()->visualRect(grid()->model()->index(2, 1)).center());
    });
    EXPECT_EQ(dialog->Open().toString(), QStringLiteral("Euro"));
    EXPECT_EQ(dialog->GetResults(1).toInt(), 3);
}

// The first click on a title sorts ascending, and further clicks on the same title flip the
// direction. Another title starts ascending again. The direction is remembered across a search,
// which is why the click after "alfa" sorts descending.
TEST_P(PesquisaGlobalTest, TitleClicksToggleTheOrderAndKeepTheSearch)
{
    whileShown(dialog, [&] {
        search(QStringLiteral("E"));
        EXPECT_EQ(codes(), (QStringList{"1", "2", "3", "6"}));
        clickTitle(grid(), 0);
        EXPECT_EQ(codes(), (QStringList{"1", "2", "3", "6"}));
        clickTitle(grid(), 0);
        EXPECT_EQ(codes(), (QStringList{"6", "3", "2", "1"}));
        clickTitle(grid(), 0);
        EXPECT_EQ(codes(), (QStringList{"1", "2", "3", "6"}));
        clickTitle(grid(), 1);
        EXPECT_EQ(codes(), (QStringList{"2", "3", "1", "6"}));
        EXPECT_EQ(parameter(), QStringLiteral("%E%")) << "the parameter survives every click";
        // The count is case-sensitive, and the caller's text has WHERE in capitals, so the one
        // match comes from the rewritten text. A second match would mean that clicks pile up
        // conditions instead of replacing the text.
        EXPECT_EQ(dialog->Query().text().count(QStringLiteral("where")), 1);
        search(QStringLiteral("alfa"));
        EXPECT_EQ(codes(), (QStringList{"2", "3"}));
        clickTitle(grid(), 1);
        EXPECT_EQ(codes(), (QStringList{"3", "2"})) << "a second click on the same title sorts descending";
        press(Qt::Key_Return);
    });
    EXPECT_EQ(dialog->Open().toInt(), 3);
}

TEST_P(PesquisaGlobalTest, AnOrderThatDoesNotOpenSaysSoAndRestoresTheText)
{
    // "where" inside a column title cuts the text in a wrong place.
    const QStringList lines{
        QStringLiteral("SELECT codigo_fornecedor \"Código\", razao_social \"Elsewhere\" FROM korva_mat.fornecedor"),
        QStringLiteral("WHERE razao_social LIKE :wordsearch")};
    dialog->Query().setSql(lines);
    whileShown(dialog, [&] {
        search(QStringLiteral("alfa"));
        {
            // Has to exist before the click, because the message box is modal and would hold up
            // the click until something answers it.
            test::MessageBoxAnswer box;
            clickTitle(grid(), 0);
            EXPECT_EQ(box.text(), QStringLiteral("Erro no filtro!"));
            EXPECT_EQ(box.icon(), QMessageBox::Critical);
        }
        // After the failed order the dialog returns to the caller's exact lines and shows the
        // filtered rows again. The message box is the only report: the general error handler sees
        // nothing.
        EXPECT_EQ(dialog->Query().sql(), lines);
        EXPECT_EQ(codes(), (QStringList{"2", "3"}));
        EXPECT_TRUE(failures.isEmpty());
        dialog->activateWindow(); // the offscreen platform does not give it back after the box
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        press(Qt::Key_Return);
    });
    EXPECT_EQ(dialog->Open().toInt(), 2);
}

TEST_P(PesquisaGlobalTest, ADatabaseErrorDuringASearchReachesTheHandlerAndTheDialogStaysUsable)
{
    whileShown(dialog, [&] {
        // The rows are already listed when the table disappears, so the search is the first step
        // to fail. The Cancel button must still close the dialog.
        session->execNative(QStringLiteral("DROP TABLE korva_mat.fornecedor"));
        search(QStringLiteral("alfa"));
        ASSERT_EQ(failures.size(), 1);
        EXPECT_FALSE(waitPointerAtFailure);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(dialog->isVisible());
        QTest::mouseClick(child<QToolButton>("B_Cancela"), Qt::LeftButton);
    });
    EXPECT_FALSE(dialog->Open().isValid());
}

TEST_P(PesquisaGlobalTest, BadSqlOrResultFieldFailsToTheCaller)
{
    // Column 3 lies outside the two-column query. The search and the Return work as usual, and the
    // error then leaves through Open, which has closed the query.
    dialog->ResultField = 3;
    whileShown(dialog, [&] {
        search(QStringLiteral("beta"));
        press(Qt::Key_Return);
    });
    EXPECT_THROW(dialog->Open(), DatabaseError);
    EXPECT_FALSE(dialog->Query().isActive());

    // A query that cannot open throws before the dialog is shown, so no steps are registered here.
    dialog->Query().setSql({QStringLiteral("SELECT nada FROM korva_mat.nenhuma WHERE nada LIKE :wordsearch")});
    EXPECT_THROW(dialog->Open(), DatabaseError);
    EXPECT_FALSE(dialog->isVisible());
}

KORVA_INSTANTIATE_ENGINES(PesquisaGlobalTest);

} // namespace
