/*
 * Opens the four lookup dialogs one after another, puts each into a typical state and saves a
 * picture of it. Each Open blocks, so the typing, the picture and the closing Esc are handed to
 * whileShown first. The searches and clicks work on supplier data, and for the first and the last
 * dialog the row count is checked before the picture is taken.
 */
#include "lookup/PesquisaGlobal.h"
#include "lookup/PesquisaGlobal2.h"
#include "lookup/PesquisaGlobal5.h"
#include "lookup/PesquisaGlobal5Report.h"

#include "LookupTest.h"
#include "support/Screenshots.h"

#include <QCheckBox>
#include <QLineEdit>

using namespace korva;

namespace {

const QString kSuppliers =
    QStringLiteral("SELECT codigo_fornecedor \"Código\", razao_social \"Nome\" FROM korva_mat.fornecedor");

// The four dialogs as a user sees them, saved for review; each picture is also checked for
// what it must show.
class LookupScreenshotTest : public test::LookupTest {
protected:
    // grab measures in device pixels and the dialog in logical ones, so the sizes agree only at a
    // device pixel ratio of 1.
    static void save(QDialog *dialog, const char *file)
    {
        const QImage picture = dialog->grab().toImage();
        EXPECT_EQ(picture.size(), dialog->size());
        test::saveScreenshot(picture, QString::fromLatin1(file));
    }
    // The click comes first because type names no widget and relies on the focus being in the
    // search box.
    static void typeInto(QDialog *dialog, const QString &text)
    {
        auto *word = dialog->findChild<QLineEdit *>(QStringLiteral("Word_Search"));
        QTest::mouseClick(word, Qt::LeftButton);
        type(text);
    }
};

TEST_P(LookupScreenshotTest, ScreenshotsOfTheFourDialogs)
{
    auto *global = application.createForm<TF_PesquisaGlobal>();
    // This dialog needs a :wordsearch condition in its SQL, so it gets its own text instead of
    // kSuppliers.
    global->Query().setSql(
        {QStringLiteral("SELECT codigo_fornecedor \"Código\", razao_social \"Nome\" FROM korva_mat.fornecedor"),
         QStringLiteral("WHERE razao_social LIKE :wordsearch")});
    global->WordSearch = true;
    whileShown(global, [&] {
        typeInto(global, QStringLiteral("l"));
        // Return runs the search, and all six names contain an L. It also moves the focus to the
        // grid, which the Esc below needs: in the search box this dialog ignores Esc.
        press(Qt::Key_Return);
        EXPECT_EQ(global->findChild<QTableView *>(QStringLiteral("DBGrid1"))->model()->rowCount(), 6);
        save(global, "lookup-pesquisaglobal.png");
        press(Qt::Key_Escape);
    });
    global->Open();

    auto *second = application.createForm<TF_PesquisaGlobal2>();
    whileShown(second, [&] {
        // The word is typed but not searched, so the picture shows it above the unfiltered list.
        typeInto(second, QStringLiteral("ltda"));
        save(second, "lookup-pesquisaglobal2.png");
        press(Qt::Key_Escape);
    });
    second->Open(kSuppliers, 1, 2, 3, pgWordSearch);

    auto *fifth = application.createForm<TF_PesquisaGlobal5>();
    whileShown(fifth, [&] {
        typeInto(fifth, QStringLiteral("a"));
        save(fifth, "lookup-pesquisaglobal5.png");
        press(Qt::Key_Escape);
    });
    fifth->Open(kSuppliers, 1, 2, 3, pgWordSearch, QStringLiteral("Nome"));

    auto *report = application.createForm<TF_PesquisaGlobal5Report>();
    // SEL marks suppliers 1 and 3 as selected from the start, and ATIVO is 0 for 4 and 5, which
    // makes those two inactive.
    report->parametrosPesquisa.Sql = QStringLiteral(
        "SELECT CASE WHEN codigo_fornecedor IN (1, 3) THEN 1 ELSE 0 END SEL, codigo_fornecedor \"Código\", "
        "razao_social \"Nome\", CASE WHEN codigo_fornecedor IN (4, 5) THEN 0 ELSE 1 END ATIVO FROM "
        "korva_mat.fornecedor");
    report->parametrosPesquisa.utilizaMultiplasSelecao = true;
    whileShown(report, [&] {
        // Lets events still pending from the opening run before the first click.
        QCoreApplication::processEvents();
        // Ticked before the rows are counted, so that the inactive suppliers 4 and 5 are among the
        // six.
        QTest::mouseClick(report->findChild<QCheckBox *>(QStringLiteral("chkInativos")), Qt::LeftButton, {},
                          QPoint(6, 6));
        auto *grid = report->findChild<QTableView *>(QStringLiteral("cxGrid1"));
        EXPECT_EQ(grid->model()->rowCount(), 6);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 2)).center());
        save(report, "lookup-pesquisaglobal5report.png");
        press(Qt::Key_Escape);
    });
    report->Open();
}

KORVA_INSTANTIATE_ENGINES(LookupScreenshotTest);

} // namespace
