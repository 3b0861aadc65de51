/*
 * Drives the TF_PesquisaGlobal5 lookup dialog with simulated keys and mouse clicks and checks the
 * SQL it builds, the rows it lists and the value it returns. Open blocks until the dialog closes,
 * so a test first hands whileShown the steps to run while it is shown, then calls Open and checks
 * the result. The dialog keeps two marker lines after the caller's SELECT: a search writes its
 * WHERE line behind one, a title click its ORDER BY line behind the other. Database errors raised
 * by those steps land in the failures list, whereas errors of Open itself reach the caller as
 * DatabaseError.
 */
#include "lookup/PesquisaGlobal5.h"

#include "LookupDialogTest.h"
#include "lookup/ClauseMarkers.h"
#include "platform/core/Error.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

using namespace korva;

namespace {

// The quoted aliases serve as grid titles, as entries of the field list and as the column names in
// the WHERE and ORDER BY lines.
const QString kSuppliers =
    QStringLiteral("SELECT codigo_fornecedor \"Código\", razao_social \"Nome\" FROM korva_mat.fornecedor");
const QString kCurrencies = QStringLiteral(
    "SELECT I.CODIGO_INDICE \"Código\",        I.DESCRICAO \"Descrição\"   FROM KORVA_FIN.INDICE I        ");

class PesquisaGlobal5Test : public test::LookupDialogTest<TF_PesquisaGlobal5> {
protected:
    QTableView *grid() const { return child<QTableView>("DBGrid1"); }
    QComboBox *fields() const { return child<QComboBox>("ComboBox1"); }
    QComboBox *operators() const { return child<QComboBox>("ComboBox2"); }
    QStringList codes() const { return column(grid(), 0); }

    // Steps through the list by arrow keys and reads the index again after each one, so it also
    // works from -1, where the first Down selects entry 0. ASSERT_GE leaves only this function:
    // for an unknown name the list stays as it was and the caller goes on.
    void chooseOperator(const QString &name)
    {
        const int target = operators()->findText(name);
        ASSERT_GE(target, 0);
        while (operators()->currentIndex() != target)
            QTest::keyClick(operators(), operators()->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }
    // Clicks near the left edge, on the round indicator, because the centre of a button wider than
    // its label may lie outside the area that reacts.
    void chooseCase(const char *option)
    {
        auto *button = child<QRadioButton>(option);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }
    // The lines after the caller's SELECT.
    QStringList clauses() const { return dialog->Query().sql().mid(2); }
};

// The same dialog object is opened once per case, so each pass also shows that Open sets the
// operator and field lists back to the defaults it is given.
TEST_P(PesquisaGlobal5Test, ASearchFindsItsRowsAndOneHitIsAcceptedAtOnce)
{
    struct Case {
        const char *option;
        QString operation;
        QString typed;
        QStringList hits;
        QString whereLine;
    };
    // The word is trimmed, cased according to the radio button and has its quotes doubled: " ZULU
    // " with RadioMinuscula and Iniciado becomes 'zulu%'. A typed % is not escaped, so "100%"
    // gives '%100%%'. The DROP TABLE and comment-mark cases stay inside the literal and find
    // nothing; the OR case with <> lists all six rows because no name equals that text.
    const std::vector<Case> cases{
        {"RadioMaiuscula", "Contendo", "alfa", {"2", "3"}, "WHERE Upper(\"Nome\") LIKE '%ALFA%' "},
        {"RadioIdentico", "Contendo", "Ltda", {"4", "5"}, "WHERE \"Nome\" LIKE '%Ltda%' "},
        {"RadioMinuscula", "Iniciado", " ZULU ", {"4"}, "WHERE Lower(\"Nome\") LIKE 'zulu%' "},
        {"RadioMaiuscula", "Contendo", "D'ÁVILA", {"1"}, "WHERE Upper(\"Nome\") LIKE '%D''ÁVILA%' "},
        {"RadioMaiuscula", "Finalizado", "ltda", {"1", "2", "4", "5"}, "WHERE Upper(\"Nome\") LIKE '%LTDA' "},
        {"RadioMaiuscula", "=", "beta alfa", {"3"}, "WHERE Upper(\"Nome\") = 'BETA ALFA' "},
        {"RadioMaiuscula", ">", "g", {"4", "6"}, "WHERE Upper(\"Nome\") > 'G' "},
        {"RadioMaiuscula", "Contendo", "100%", {"5"}, "WHERE Upper(\"Nome\") LIKE '%100%%' "},
        {"RadioMaiuscula",
         "Contendo",
         "'; DROP TABLE korva_mat.fornecedor; --",
         {},
         "WHERE Upper(\"Nome\") LIKE '%''; DROP TABLE KORVA_MAT.FORNECEDOR; --%' "},
        {"RadioIdentico",
         "<>",
         "x' OR '1'='1",
         {"1", "2", "3", "4", "5", "6"},
         "WHERE \"Nome\" <> 'x'' OR ''1''=''1' "},
        {"RadioMaiuscula", "Contendo", "*/ /* :x ?", {}, "WHERE Upper(\"Nome\") LIKE '%*/ /* :X ?%' "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QStringList shown;
        bool stayed = false;
        whileShown(dialog, [&] {
            EXPECT_EQ(operators()->currentText(), QStringLiteral("Contendo")) << "DefaultOperator 3";
            EXPECT_EQ(fields()->currentText(), QStringLiteral("Nome"));
            chooseCase(c.option);
            chooseOperator(c.operation);
            search(c.typed);
            // A single hit has already closed the dialog inside search, so the steps end here and
            // stayed keeps its false.
            if (!dialog->isVisible())
                return;
            stayed = true;
            shown = codes();
            // One hit has returned above, so the else branch is reached only with no hits, and
            // then the focus is expected in the grid.
            if (c.hits.size() >= 2) {
                EXPECT_TRUE(word()->hasFocus()) << "two hits or more end the command before the focus moves";
                EXPECT_EQ(grid()->currentIndex().row(), 0);
            } else {
                EXPECT_TRUE(grid()->hasFocus());
            }
            press(Qt::Key_Escape);
        });
        // The numbers are positions counted from 1: result column 1 (Código), default field 2
        // (Nome) and default operator 3 (Contendo).
        const QVariant result = dialog->Open(kSuppliers, 1, 2, 3, pgWordSearch, QString());
        // The SQL text can still be read after the dialog has closed. No order was passed, so
        // nothing follows the ORDER BY marker.
        EXPECT_EQ(clauses(), (QStringList{")", lookup::kWhereMarker, c.whereLine, lookup::kOrderByMarker}));
        if (c.hits.size() == 1) {
            EXPECT_FALSE(stayed);
            EXPECT_EQ(result.toString(), c.hits.first());
        } else {
            EXPECT_TRUE(stayed);
            EXPECT_EQ(shown, c.hits);
            EXPECT_FALSE(result.isValid());
        }
        EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    }
}

// Alternates title clicks and searches within one opening, checking that a new order keeps the
// current filter and a new filter keeps the current order.
TEST_P(PesquisaGlobal5Test, SearchesAndTitleClicksReplaceOnlyTheirOwnLines)
{
    // Names in code-point order: "ALFA PEÇAS LTDA", "Ação 100% Ltda", "BETA ALFA", "D'ÁVILA ...", "GAMA_DELTA", "Zulu Ltda".
    const QStringList byName{"2", "5", "3", "1", "6", "4"};
    whileShown(dialog, [&] {
        EXPECT_EQ(clauses(), (QStringList{")", lookup::kWhereMarker, lookup::kOrderByMarker, "ORDER BY \"Nome\""}))
            << "the first order is trimmed and quoted";
        EXPECT_EQ(codes(), byName);
        clickTitle(grid(), 0);
        EXPECT_EQ(clauses(), (QStringList{")", lookup::kWhereMarker, lookup::kOrderByMarker, "ORDER BY \"Código\""}));
        EXPECT_EQ(codes(), (QStringList{"1", "2", "3", "4", "5", "6"}));
        // Upper-cased, the names of 1, 2, 3 and 6 contain an E; "Ação 100% Ltda" and "Zulu Ltda"
        // do not, so codes 5 and 4 drop out.
        search(QStringLiteral("e"));
        EXPECT_EQ(codes(), (QStringList{"1", "2", "3", "6"})) << "the order of the title click survives a search";
        clickTitle(grid(), 1);
        EXPECT_EQ(codes(), (QStringList{"2", "3", "1", "6"})) << "the search survives a title click";
        clickTitle(grid(), 1);
        EXPECT_EQ(codes(), (QStringList{"2", "3", "1", "6"})) << "the marker form always sorts ascending";
        search(QStringLiteral("l"));
        EXPECT_EQ(clauses(), (QStringList{")", lookup::kWhereMarker, "WHERE Upper(\"Nome\") LIKE '%L%' ",
                                          lookup::kOrderByMarker, "ORDER BY \"Nome\""}));
        EXPECT_EQ(codes(), byName);
        // Row 2 of byName holds code 3. The click makes it the current row and Return accepts it,
        // hence the 3 expected from Open.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(grid()->model()->index(2, 1)).center());
        press(Qt::Key_Return);
    });
    EXPECT_EQ(dialog->Open(kSuppliers, 1, 2, 3, pgWordSearch, QStringLiteral(" Nome ")).toInt(), 3);

    // Second opening of the same object: the word is kept and selected, so typing would replace
    // it, but it does not filter until a search runs. The blank order passed to this Open produces
    // no ORDER BY line.
    whileShown(dialog, [&] {
        EXPECT_EQ(word()->text(), QStringLiteral("l")) << "the search text carries over";
        EXPECT_TRUE(word()->hasSelectedText());
        EXPECT_EQ(codes(), (QStringList{"1", "2", "3", "4", "5", "6"})) << "a new Open shows every row again";
        EXPECT_EQ(clauses(), (QStringList{")", lookup::kWhereMarker, lookup::kOrderByMarker}));
        press(Qt::Key_Escape);
    });
    EXPECT_FALSE(dialog->Open(kSuppliers, 1, 2, 3, pgWordSearch, QStringLiteral("   ")).isValid());
}

// Positions passed to Open count the ROWID column although the field list omits it, so default
// field 3 is the second entry of the list, Descrição.
TEST_P(PesquisaGlobal5Test, RowidIsLeftOutOfTheFieldsAndHiddenAfterEveryOpening)
{
    const QString sql = QStringLiteral(
        "SELECT codigo_indice \"ROWID\", codigo_indice \"Código\", descricao \"Descrição\" FROM korva_fin.indice");
    whileShown(dialog, [&] {
        EXPECT_EQ(fields()->count(), 2);
        EXPECT_EQ(fields()->itemText(0), QStringLiteral("Código"));
        EXPECT_EQ(fields()->currentText(), QStringLiteral("Descrição")) << "DefaultField 3 counts the ROWID column";
        EXPECT_TRUE(grid()->isColumnHidden(0));
        // A search and a title click both open the query anew, which could bring the column back,
        // so its hidden state is checked after each.
        search(QStringLiteral("r"));
        EXPECT_TRUE(grid()->isColumnHidden(0));
        EXPECT_FALSE(grid()->isColumnHidden(1));
        clickTitle(grid(), 2);
        EXPECT_TRUE(grid()->isColumnHidden(0));
        // Sorted by description, the first row is Dólar Americano with code 2, the row that Return
        // accepts.
        EXPECT_EQ(column(grid(), 2), (QStringList{"Dólar Americano", "Euro", "Real"}));
        press(Qt::Key_Return);
    });
    EXPECT_EQ(dialog->Open(sql, 2, 3, 3, pgWordSearch, QString()).toInt(), 2);
}

// pgSingle hides the search panel and its button, and F3 then leaves all four rows listed. Down
// moves from row 0 to row 1, and result column 2 returns the description of that row.
TEST_P(PesquisaGlobal5Test, WithoutTheSearchAreaTheGridAloneChooses)
{
    whileShown(dialog, [&] {
        EXPECT_FALSE(child<QWidget>("Panel1")->isVisible());
        EXPECT_FALSE(child<QToolButton>("B_Localiza")->isVisible());
        EXPECT_TRUE(grid()->hasFocus());
        press(Qt::Key_F3);
        EXPECT_EQ(grid()->model()->rowCount(), 4);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
    });
    EXPECT_EQ(dialog->Open(kCurrencies, 2, 2, 3, pgSingle, QString()).toString(), QStringLiteral("Dólar Americano"));

    // A double click accepts by itself, without a key: row 3 carries code 4.
    whileShown(dialog, [&] {
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {},
                           grid()->visualRect(grid()->model()->index(3, 0)).center());
    });
    EXPECT_EQ(dialog->Open(kCurrencies, 1, 2, 3, pgSingle, QString()).toInt(), 4);
}

TEST_P(PesquisaGlobal5Test, TheSearchButtonIsEnabledOnlyWithTextButTheKeysAlwaysSearch)
{
    whileShown(dialog, [&] {
        auto *localiza = child<QToolButton>("B_Localiza");
        EXPECT_FALSE(localiza->isEnabled());
        type(QStringLiteral("x"));
        EXPECT_TRUE(localiza->isEnabled());
        press(Qt::Key_Backspace);
        EXPECT_FALSE(localiza->isEnabled());
        chooseOperator(QStringLiteral("Iniciado"));
        // Choosing the operator moved the focus to its list, and type names no target widget, so
        // the search box has to be clicked first.
        QTest::mouseClick(word(), Qt::LeftButton);
        type(QStringLiteral("e"));
        press(Qt::Key_Backspace);
        press(Qt::Key_F3);
        // With Iniciado an empty word leaves just the wildcard, '%', which matches all four
        // descriptions.
        EXPECT_EQ(clauses().at(2), QStringLiteral("WHERE Upper(\"Descrição\") LIKE '%' "));
        EXPECT_EQ(grid()->model()->rowCount(), 4);
        // No row was picked, so the first one is current and its code 1 is returned.
        QTest::keyClick(fields(), Qt::Key_Return);
    });
    EXPECT_EQ(dialog->Open(kCurrencies, 1, 2, 3, pgWordSearch, QString()).toInt(), 1)
        << "Enter in a list of the search area accepts the current row";
}

// Default field 99 and default operator 0 lie outside their lists, so both boxes start with
// nothing selected and the search cannot form a valid condition. The wait pointer must be gone
// before the error handler runs. Once a field and an operator are chosen, the same opening
// searches normally.
TEST_P(PesquisaGlobal5Test, PositionsOutsideTheListsAndDatabaseErrorsLeaveTheDialogUsable)
{
    whileShown(dialog, [&] {
        EXPECT_EQ(operators()->currentIndex(), -1);
        EXPECT_EQ(fields()->currentIndex(), -1);
        search(QStringLiteral("real"));
        ASSERT_EQ(failures.size(), 1) << "the database rejects the search";
        EXPECT_FALSE(waitPointerAtFailure);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(grid()->model()->rowCount(), 0);
        EXPECT_TRUE(word()->hasFocus());
        chooseOperator(QStringLiteral("Contendo"));
        fields()->setCurrentIndex(1);
        search(QStringLiteral("r"));
        EXPECT_EQ(codes(), (QStringList{"1", "2", "3"}));
        press(Qt::Key_Escape);
    });
    EXPECT_FALSE(dialog->Open(kCurrencies, 1, 99, 0, pgWordSearch, QString()).isValid());

    // The query has two columns, so result column 3 does not exist. The row is accepted in the
    // dialog, yet the exception leaves through Open, with the query closed.
    whileShown(dialog, [&] {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->visualRect(grid()->model()->index(0, 0)).center());
        press(Qt::Key_Return);
    });
    EXPECT_THROW(dialog->Open(kCurrencies, 3, 2, 3, pgWordSearch, QString()), DatabaseError);
    EXPECT_FALSE(dialog->Query().isActive());

    // With a missing table the query cannot open, so the error comes before the dialog is shown
    // and there are no steps to register.
    EXPECT_THROW(dialog->Open(QStringLiteral("SELECT x FROM korva_fin.nenhuma"), 1, 1, 1, pgWordSearch, QString()),
                 DatabaseError);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_P(PesquisaGlobal5Test, ADatabaseErrorOnATitleClickLeavesTheDialogOpenWithTheQueryClosed)
{
    whileShown(dialog, [&] {
        // The table goes away while its rows are on display, so the title click, which has to run
        // the query again, is the step that fails.
        session->execNative(QStringLiteral("DROP TABLE korva_fin.indice"));
        clickTitle(grid(), 1);
        ASSERT_EQ(failures.size(), 1);
        EXPECT_FALSE(waitPointerAtFailure);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->Query().isActive());
        EXPECT_EQ(grid()->model()->rowCount(), 0);
        press(Qt::Key_Escape);
    });
    EXPECT_FALSE(dialog->Open(kCurrencies, 1, 2, 3, pgWordSearch, QString()).isValid());
}

// The TEST_P bodies above run only through an instantiation like this one.
KORVA_INSTANTIATE_ENGINES(PesquisaGlobal5Test);

} // namespace
