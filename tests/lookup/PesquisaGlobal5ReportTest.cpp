/*
 * Drives a TF_PesquisaGlobal5Report dialog, whose input is its parametrosPesquisa and whose result
 * is a list of texts, with ticked rows or with a single chosen one. Each use sets the parameters,
 * queues the user's steps with whileShown and then calls Open, which blocks until those steps
 * close the dialog. Open puts the parameters back to their defaults, so they have to be set again
 * before the next use. The dialog object itself lives for a whole test, and the column width test
 * relies on that.
 */
#include "lookup/PesquisaGlobal5Report.h"

#include "LookupDialogTest.h"
#include "platform/db/Query.h"
#include "support/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

using namespace korva;

namespace {

// Suppliers 4 and 5 are inactive.
const QString kTicked =
    QStringLiteral("SELECT 0 SEL, codigo_fornecedor \"Código\", razao_social \"Nome\", "
                   "CASE WHEN codigo_fornecedor IN (4, 5) THEN 0 ELSE 1 END ATIVO FROM korva_mat.fornecedor");

// Column 0 of the grid holds the ticks and is hidden without multiple selection. The query's own
// fields therefore start at column 1 in both modes, and codes() works for both.
class PesquisaGlobal5ReportTest : public test::LookupDialogTest<TF_PesquisaGlobal5Report> {
protected:
    QTableView *grid() const { return child<QTableView>("cxGrid1"); }
    QStringList codes() const { return column(grid(), 1); }
    // Clicks near the top left corner instead of the centre: a QCheckBox reacts only on its
    // indicator and label, and the centre of a wide box can lie beyond both.
    void click(const char *name) { QTest::mouseClick(child<QWidget>(name), Qt::LeftButton, {}, QPoint(6, 6)); }

    // Needed before each Open with ticks, since the previous Open has reset all three values. What
    // is not set here, such as the operator, keeps its default.
    void multiSelection(const QString &sql = kTicked)
    {
        dialog->parametrosPesquisa.Sql = sql;
        dialog->parametrosPesquisa.ResultField = 1;
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    }
    // Ticks (or unticks) the grid row that shows this code, with the keyboard.
    void toggle(const QString &code)
    {
        // The row is looked up by its code at each call, so the helper also works after the grid
        // has been sorted or filtered.
        const int row = codes().indexOf(code);
        ASSERT_GE(row, 0) << code.toStdString();
        const QRect cell = grid()->visualRect(grid()->model()->index(row, 0));
        // The click lands at the right end of the cell, away from the tick mark, and only makes
        // the cell current. A click that ticked the row itself would be undone by the Space that
        // follows.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 2, cell.center().y()));
        ASSERT_TRUE(grid()->hasFocus());
        QTest::keyClick(grid(), Qt::Key_Space);
    }
    QStringList ticked() const
    {
        QStringList codesTicked;
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            if (grid()->model()->index(row, 0).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked)
                codesTicked << grid()->model()->index(row, 1).data().toString();
        return codesTicked;
    }
    // Filters the grid on a value of a column through the title's context menu ("(Todos)": none).
    void filterColumn(int column, const QString &value)
    {
        QHeaderView *header = grid()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
        // The choice is queued before the context menu event is sent, because the menu holds up
        // sendEvent until it closes. The timer fires while the menu is open, and callers can read
        // the filtered grid straight after this method returns.
        QTimer::singleShot(0, dialog, [value] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            QAction *target = nullptr;
            for (QAction *action : menu->actions())
                if (action->text() == value)
                    target = action;
            ASSERT_NE(target, nullptr) << value.toStdString();
            // Moves by the active entry and not by a count of key presses, so the choice does not
            // depend on how many values stand above the wanted one.
            while (menu->activeAction() != target)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
        QApplication::sendEvent(header->viewport(), &event);
    }
    // Drags the right border of a column's title by dx pixels, as the user widens it.
    void dragBorder(int column, int dx)
    {
        QHeaderView *header = grid()->horizontalHeader();
        QWidget *area = header->viewport();
        // The last pixel of the section lies within the header's grip for resizing. A press
        // further inside would act on the title instead of the border.
        const QPoint from(header->sectionViewportPosition(column) + header->sectionSize(column) - 1,
                          header->height() / 2);
        const QPoint to = from + QPoint(dx, 0);
        QTest::mousePress(area, Qt::LeftButton, {}, from);
        // Built by hand so that the move reports the left button as held down, which is what makes
        // it a drag.
        QMouseEvent move(QEvent::MouseMove, to, area->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(area, &move);
        QTest::mouseRelease(area, Qt::LeftButton, {}, to);
    }
    // The values Open leaves behind, whether it was accepted, cancelled or failed. A parameter the
    // dialog resets but this check omits could carry over into the next lookup unnoticed.
    bool atDefaults() const
    {
        const TParametrosPesquisa &p = dialog->parametrosPesquisa;
        return p.Sql.isEmpty() && p.ResultField.toInt() == 1 && p.DefaultField.toInt() == 2 &&
               p.DefaultOperator.toInt() == 3 && p.nomeCampoAtivo.isEmpty() && p.Style == pgWordSearch &&
               !p.utilizaMultiplasSelecao;
    }
};

TEST_P(PesquisaGlobal5ReportTest, TicksComeBackInQueryOrderAndInactiveRowsAreRed)
{
    multiSelection();
    whileShown(dialog, [&] {
        QCoreApplication::processEvents();
        EXPECT_EQ(codes(), (QStringList{"1", "2", "3", "6"})) << "the first search shows the active rows";
        auto *fields = child<QComboBox>("ComboBox1");
        EXPECT_EQ(fields->count(), 2) << "neither SEL nor the active flag is a search field";
        EXPECT_EQ(fields->currentText(), QStringLiteral("Nome"));
        // No operator was set, so this is the default 3. The numbering is the dialog's own: in
        // TF_PesquisaGlobal2 operator 3 is "Finalizado" and "Contendo" is 1.
        EXPECT_EQ(child<QComboBox>("ComboBox2")->currentText(), QStringLiteral("Contendo"));
        EXPECT_TRUE(grid()->isColumnHidden(3)) << "the active flag, last column of the SELECT, is hidden";
        EXPECT_TRUE(grid()->model()->headerData(0, Qt::Horizontal).toString().isEmpty());
        // Only the box for active rows is ticked at the start. This click adds the other one, so
        // suppliers 4 and 5 join the rows.
        click("chkInativos");
        EXPECT_EQ(codes(), (QStringList{"1", "2", "3", "4", "5", "6"}));
        EXPECT_EQ(dialog->Query().sql().last(), QString()) << "both boxes: no active condition";
        for (int row = 0; row < 6; ++row) {
            // The rows come in code order 1 to 6, so rows 3 and 4, counted from 0, are the
            // inactive suppliers 4 and 5.
            const bool inactive = row == 3 || row == 4;
            EXPECT_EQ(grid()->model()->index(row, 2).data(Qt::ForegroundRole).value<QBrush>().color(),
                      inactive ? QColor(Qt::red) : QColor(Qt::black));
        }
        EXPECT_EQ(grid()->palette().color(QPalette::Highlight), QColor(10, 36, 106));
        EXPECT_EQ(grid()->palette().color(QPalette::HighlightedText), QColor(Qt::white));
        // The order of the ticks differs from the order of the rows on purpose, and 4 is ticked
        // and unticked. What remains is 6, 1 and 3, which has to come back as 1, 3, 6.
        toggle("6");
        toggle("1");
        toggle("4");
        toggle("4");
        toggle("3");
        EXPECT_EQ(ticked(), (QStringList{"1", "3", "6"}));
        QTest::mouseClick(child<QToolButton>("B_OK"), Qt::LeftButton);
    });
    const std::unique_ptr<QStringList> list = dialog->Open();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, (QStringList{"1", "3", "6"}));
    EXPECT_TRUE(atDefaults());
}

TEST_P(PesquisaGlobal5ReportTest, NothingTickedIsAnEmptyListCancelIsNoneAndOneHitIsAcceptedAtOnce)
{
    multiSelection();
    whileShown(dialog, [&] { QTest::mouseClick(child<QToolButton>("B_OK"), Qt::LeftButton); });
    const std::unique_ptr<QStringList> empty = dialog->Open();
    // An accepted dialog gives a list even when nothing is ticked, and a cancelled one gives a
    // null pointer. Callers have to test the pointer before they read the list.
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isEmpty());

    multiSelection();
    // Differs from the default 3, so the check after the cancel can show that the operator too was
    // reset.
    dialog->parametrosPesquisa.DefaultOperator = 1;
    whileShown(dialog, [&] {
        toggle("2");
        press(Qt::Key_Escape);
    });
    EXPECT_EQ(dialog->Open(), nullptr);
    EXPECT_TRUE(atDefaults()) << "a cancelled lookup resets the parameters";

    multiSelection();
    whileShown(dialog, [&] {
        QCoreApplication::processEvents();
        toggle("1");
        const QRect cell = grid()->visualRect(grid()->model()->index(codes().indexOf("6"), 2));
        // The double click goes to the name in column 2, not to the tick column. Row 1 keeps its
        // earlier tick, so both codes come back.
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    });
    const std::unique_ptr<QStringList> doubled = dialog->Open();
    ASSERT_NE(doubled, nullptr);
    EXPECT_EQ(*doubled, (QStringList{"1", "6"})) << "a double click ticks its row and accepts";

    multiSelection();
    // Field 2 is the name, as SEL is not counted. The word "beta" matches supplier 3 alone, so
    // Return closes the dialog without OK and without a tick.
    dialog->parametrosPesquisa.ResultField = 2;
    whileShown(dialog, [&] {
        QCoreApplication::processEvents();
        QTest::mouseClick(word(), Qt::LeftButton);
        type(QStringLiteral("beta"));
        press(Qt::Key_Return);
    });
    const std::unique_ptr<QStringList> one = dialog->Open();
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(*one, QStringList{"BETA ALFA"}) << "a single hit comes back unticked";
}

TEST_P(PesquisaGlobal5ReportTest, TickOperationsTouchTheShownRowsInTheGridsOrder)
{
    multiSelection();
    whileShown(dialog, [&] {
        QCoreApplication::processEvents();
        // The first click on the title sorts the codes upwards and the second downwards, which
        // turns 1, 2, 3, 6 into 6, 3, 2, 1.
        clickTitle(grid(), 1);
        clickTitle(grid(), 1);
        EXPECT_EQ(codes(), (QStringList{"6", "3", "2", "1"})) << "the grid's own sorting";
        click("b_SelecionarTodos");
        EXPECT_EQ(ticked(), (QStringList{"6", "3", "2", "1"}));
        filterColumn(2, QStringLiteral("BETA ALFA"));
        EXPECT_EQ(codes(), QStringList{"3"});
        // All four rows are ticked but only 3 is shown, so inverting unticks 3 and leaves the
        // hidden 6, 2 and 1 ticked.
        click("b_InverterSelecao");
        filterColumn(2, QStringLiteral("(Todos)"));
        EXPECT_EQ(codes(), (QStringList{"6", "3", "2", "1"}));
        EXPECT_EQ(ticked(), (QStringList{"6", "2", "1"})) << "inverting touched only the shown row";
        // The same rule for unticking: with only 6 shown, its tick goes and those of 2 and 1 stay.
        filterColumn(1, QStringLiteral("6"));
        click("b_DesmarcarTodos");
        filterColumn(1, QStringLiteral("(Todos)"));
        EXPECT_EQ(ticked(), (QStringList{"2", "1"}));
        QTest::mouseClick(child<QToolButton>("B_OK"), Qt::LeftButton);
    });
    const std::unique_ptr<QStringList> list = dialog->Open();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, (QStringList{"1", "2"})) << "the list follows the query's order, not the grid's";
}

// With more than three fields Open fits the columns to their content; searches, and later uses
// with fewer fields, keep the widths the user left.
TEST_P(PesquisaGlobal5ReportTest, ColumnsAreFittedAtOpenOnlyWithMoreThanThreeFieldsAndKeepTheUsersWidths)
{
    // SEL counts as a field but the active flag does not. This query has SEL, Código, Nome and
    // Razão, which makes four; kTicked has SEL, Código, Nome and ATIVO, which counts as three.
    const QString fourFields = QStringLiteral("SELECT 0 SEL, codigo_fornecedor \"Código\", razao_social \"Nome\", "
                                              "razao_social \"Razão\" FROM korva_mat.fornecedor");
    // Both widths are kept outside the steps because they are compared across three openings of
    // the same dialog.
    int fitted = 0;
    int widened = 0;
    multiSelection(fourFields);
    whileShown(dialog, [&] {
        QCoreApplication::processEvents();
        fitted = grid()->columnWidth(1);
        EXPECT_GE(grid()->columnWidth(2),
                  grid()->fontMetrics().horizontalAdvance(QStringLiteral("D'ÁVILA COMÉRCIO DE FERRAGENS LTDA")))
            << "the longest name shows whole";
        dragBorder(1, 40);
        widened = grid()->columnWidth(1);
        EXPECT_EQ(widened, fitted + 40);
        // The word has to match more than one supplier. A single hit would be accepted at once and
        // close the dialog before the width could be checked.
        search(QStringLiteral("alfa"));
        EXPECT_EQ(codes(), (QStringList{"2", "3"}));
        EXPECT_EQ(grid()->columnWidth(1), widened) << "a search keeps the user's width";
        QTest::mouseClick(child<QToolButton>("B_Cancela"), Qt::LeftButton);
    });
    EXPECT_EQ(dialog->Open(), nullptr);

    multiSelection(); // three fields
    whileShown(dialog, [&] {
        QCoreApplication::processEvents();
        EXPECT_EQ(grid()->columnWidth(1), widened) << "not fitted: the width carries over";
        QTest::mouseClick(child<QToolButton>("B_Cancela"), Qt::LeftButton);
    });
    EXPECT_EQ(dialog->Open(), nullptr);

    multiSelection(fourFields);
    whileShown(dialog, [&] {
        QCoreApplication::processEvents();
        EXPECT_EQ(grid()->columnWidth(1), fitted) << "fitted again at Open";
        QTest::mouseClick(child<QToolButton>("B_Cancela"), Qt::LeftButton);
    });
    EXPECT_EQ(dialog->Open(), nullptr);
}

TEST_P(PesquisaGlobal5ReportTest, TheActiveFilterIsFoundByNameAndNeedsOneOfItsBoxes)
{
    struct Case {
        QString sql;
        QString nomeCampoAtivo;
        bool filterShown;
        int searchFields;
        QStringList firstRows;
    };
    const QString plain =
        QStringLiteral("SELECT codigo_fornecedor \"Código\", razao_social \"Nome\" FROM korva_mat.fornecedor");
    const QString withFlag =
        QStringLiteral("SELECT codigo_fornecedor \"Código\", razao_social \"Nome\", "
                       "CASE WHEN codigo_fornecedor IN (4, 5) THEN 0 ELSE 1 END ATIVO FROM korva_mat.fornecedor");
    // ATIVO is 1 and INATIVO_X is 0 in every row, so the rows tell which column the filter took: a
    // condition of 1 on INATIVO_X would leave the grid empty.
    const QString flagInALongerWord = QStringLiteral(
        "SELECT codigo_fornecedor \"Código\", razao_social \"Nome\", 1 ATIVO, 0 INATIVO_X FROM korva_mat.fornecedor");
    // A flag found without being named is left out of the search fields, so withFlag lists 2 of
    // its 3 columns. Named through nomeCampoAtivo the same flag is listed, which gives 3. In the
    // last case ATIVO drops out and INATIVO_X stays, which makes 3 of 4.
    const std::vector<Case> cases{
        {plain, QString(), false, 2, {"1", "2", "3", "4", "5", "6"}},
        {withFlag, QString(), true, 2, {"1", "2", "3", "6"}},
        {withFlag, QStringLiteral("Ativo"), true, 3, {"1", "2", "3", "6"}},
        {flagInALongerWord, QString(), true, 3, {"1", "2", "3", "4", "5", "6"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString() + " / " + c.nomeCampoAtivo.toStdString());
        dialog->parametrosPesquisa.Sql = c.sql;
        dialog->parametrosPesquisa.nomeCampoAtivo = c.nomeCampoAtivo;
        whileShown(dialog, [&] {
            QCoreApplication::processEvents();
            EXPECT_EQ(child<QWidget>("pnlAtivo")->isVisible(), c.filterShown);
            EXPECT_FALSE(child<QWidget>("pnlMultiplasSelecao")->isVisible());
            EXPECT_TRUE(grid()->isColumnHidden(0));
            EXPECT_EQ(child<QComboBox>("ComboBox1")->count(), c.searchFields);
            EXPECT_EQ(codes(), c.firstRows);
            if (c.filterShown) {
                const QStringList before = codes();
                // Has to exist before the click, since the message box it answers opens and closes
                // within that click.
                test::MessageBoxAnswer box;
                // The box for active rows is the only one ticked, so this click leaves none. The
                // dialog then shows a message and does not search.
                click("chkAtivos");
                EXPECT_EQ(box.text(), QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
                EXPECT_EQ(box.icon(), QMessageBox::Information);
                EXPECT_EQ(codes(), before) << "the grid keeps the previous result";
                // The message box took the activation away. Without waiting for it to come back,
                // the Escape below might find no focused widget to go to.
                dialog->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            }
            press(Qt::Key_Escape);
        });
        EXPECT_EQ(dialog->Open(), nullptr);
        EXPECT_TRUE(atDefaults());
    }

    dialog->parametrosPesquisa.Sql = withFlag;
    whileShown(dialog, [&] {
        QCoreApplication::processEvents();
        // The order matters: ticking the inactive box first keeps one box ticked throughout. The
        // other way round, the first click would leave none and bring up the message.
        click("chkInativos");
        click("chkAtivos");
        EXPECT_EQ(codes(), (QStringList{"4", "5"}));
        EXPECT_EQ(dialog->Query().sql().last(), QStringLiteral(" AND ATIVO = 0 "));
        // Row 1 of the rows 4 and 5 is supplier 5, and the default result field 1 returns its
        // code.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(grid()->model()->index(1, 2)).center());
        press(Qt::Key_Return);
    });
    const std::unique_ptr<QStringList> single = dialog->Open();
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(*single, QStringList{"5"});
}

TEST_P(PesquisaGlobal5ReportTest, FailuresInsideOpenAreSwallowedAndResetTheParameters)
{
    // No steps are queued, as this query fails and no dialog stays open. Queued steps would be
    // left waiting and run in the next Open of this test.
    dialog->parametrosPesquisa.Sql = QStringLiteral("SELECT x FROM korva_mat.nenhuma");
    EXPECT_EQ(dialog->Open(), nullptr);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(atDefaults());

    dialog->parametrosPesquisa.Sql =
        QStringLiteral("SELECT codigo_indice \"Código\", cifra \"Cifra\" FROM korva_fin.indice");
    // The query has two columns, so field 9 does not exist. OK still closes the dialog, and Open
    // returns an empty list instead of a null pointer.
    dialog->parametrosPesquisa.ResultField = 9;
    whileShown(dialog, [&] {
        QCoreApplication::processEvents();
        QTest::mouseClick(child<QToolButton>("B_OK"), Qt::LeftButton);
    });
    const std::unique_ptr<QStringList> outside = dialog->Open();
    ASSERT_NE(outside, nullptr);
    EXPECT_TRUE(outside->isEmpty()) << "a result field outside the columns gives the list as far as it was built";
    EXPECT_TRUE(atDefaults());

    dialog->parametrosPesquisa.Sql =
        QStringLiteral("SELECT codigo_indice \"Código\", cifra \"Cifra\" FROM korva_fin.indice");
    dialog->parametrosPesquisa.ResultField = 2;
    dialog->parametrosPesquisa.DefaultOperator = 4;
    whileShown(dialog, [&] {
        QCoreApplication::processEvents();
        QTest::mouseClick(word(), Qt::LeftButton);
        // None of the cifra values holds this word, so there are no hits. The dialog stays open,
        // and OK is pressed without a row to take a value from.
        type(QStringLiteral("nada"));
        press(Qt::Key_Return);
        EXPECT_EQ(grid()->model()->rowCount(), 0);
        QTest::mouseClick(child<QToolButton>("B_OK"), Qt::LeftButton);
    });
    const std::unique_ptr<QStringList> none = dialog->Open();
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isEmpty()) << "OK on an empty grid: the empty value has no text";
    // The application's handler fills this list, so the check covers all three uses above: no
    // error may get past Open, not even that of the missing table.
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}

KORVA_INSTANTIATE_ENGINES(PesquisaGlobal5ReportTest);

} // namespace
