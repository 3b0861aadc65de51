/*
 * Opens the report window through the module's entry points and looks up suppliers, materials and
 * families with F3 from its filter fields. F3 starts a modal lookup and returns only when that
 * closes, so the steps inside it are registered with whenModal beforehand. They type part of a
 * name, walk to the wanted row and accept it; afterwards the test compares the field, its label
 * and the names that were listed.
 */
#include "tests/module/ModuleFixture.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

namespace korva::test {
namespace {

// The report window of the module, as a host opens it on the demo database: a newcomer looks a
// supplier or a material up by a part of its name typed in small letters.
class DemoLookupTest : public ModuleTest {
protected:
    standin::Content content() const override { return standin::Content::Demo; }

    // The order matters: the session is synchronised first, then the window opened, and both calls
    // report success as 0. value(0) gives null when no window was found, which ends the set-up.
    // The window must be active before keys can reach its fields.
    void SetUp() override
    {
        ModuleTest::SetUp();
        ASSERT_EQ(dbSync(host.get()), 0) << module->lastError();
        ASSERT_EQ(module->exRAnaliticoCompra(nullptr, 0), 0) << module->lastError();
        window = windowsNamed(kReportWindow).value(0);
        ASSERT_NE(window, nullptr);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    // Records a failure for a missing widget but still returns null, so callers check the pointer
    // before using it.
    template <class T>
    T *child(const QString &name) const
    {
        auto *found = window->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // Runs `action` inside the modal loop of the next modal window; one that does not come within
    // ten seconds fails, and one that `action` leaves open is closed, so that nothing hangs.
    static void whenModal(std::function<void(QDialog *)> action)
    {
        // The timer has no parent and frees itself once it has fired for the dialog or run out of
        // time. The elapsed time is shared because the lambda outlives this function.
        auto *timer = new QTimer;
        auto waited = std::make_shared<QElapsedTimer>();
        waited->start();
        QObject::connect(timer, &QTimer::timeout, [timer, waited, action = std::move(action)] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog && waited->elapsed() < 10000)
                return;
            // Stopped before action runs, because action waits in event loops of its own, where
            // another tick would start it a second time.
            timer->stop();
            timer->deleteLater();
            if (!dialog) {
                ADD_FAILURE() << "no lookup opened";
                return;
            }
            action(dialog);
            // Reached when action ends early, for instance by an ASSERT. Rejecting the dialog ends
            // its modal loop and lets the blocked key press return.
            if (QApplication::activeModalWidget() == dialog) {
                ADD_FAILURE() << dialog->objectName().toStdString() << " is still open";
                dialog->reject();
            }
        });
        timer->start(10);
    }

    QWidget *window = nullptr;
};

// Names are stored in capitals, so "jo" has to find "CASA SÃO JOÃO LTDA". Its code 6 then lands in
// the field and its name in the label.
TEST_P(DemoLookupTest, APartOfANameInSmallLettersFindsItAndTheChosenRowFillsTheFilter)
{
    const struct {
        const char *field;
        const char *label;
        const char *typed;
        const char *chosen;
        const char *code;
    } cases[] = {
        {"Edit_Fornecedor", "Label_Fornecedor", "alian", "ATACADÃO ALIANÇA S.A.", "15"},
        {"Edit_Fornecedor", "Label_Fornecedor", "jo", "CASA SÃO JOÃO LTDA", "6"},
        {"Edit_Material", "Label_Material", "rolamentos azul", "ROLAMENTOS AZUL REF. 00025", "25"},
        {"Edit_Familia", "Label_Familia", "embala", "EMBALAGENS", "2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        auto *edit = child<QLineEdit>(QString::fromLatin1(c.field));
        auto *label = child<QLabel>(QString::fromLatin1(c.label));
        ASSERT_TRUE(edit && label);
        const QString word = QString::fromUtf8(c.typed).toUpper();
        const QString chosen = QString::fromUtf8(c.chosen);
        QStringList listed;
        // Captures locals by reference, which holds because the steps run inside the F3 key press
        // below, while these variables still exist.
        whenModal([&](QDialog *lookup) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(lookup));
            auto *words = lookup->findChild<QLineEdit *>(QStringLiteral("Word_Search"));
            auto *grid = lookup->findChild<QTableView *>(QStringLiteral("DBGrid1"));
            ASSERT_TRUE(words && grid);
            ASSERT_TRUE(QTest::qWaitFor([&] { return words->hasFocus(); }, 5000));
            QTest::keyClicks(words, QString::fromUtf8(c.typed));
            QTest::keyClick(words, Qt::Key_Return);
            ASSERT_TRUE(grid->hasFocus()) << "the search moves to the grid";
            const QAbstractItemModel *rows = grid->model();
            for (int row = 0; row < rows->rowCount(); ++row)
                listed << rows->index(row, 1).data().toString();
            // The search leaves the first row current, so the row index equals the number of Down
            // presses needed: a name at index 3 takes three.
            const int at = int(listed.indexOf(chosen));
            ASSERT_GE(at, 0) << "listed: " << listed.join(u'|').toStdString();
            for (int row = 0; row < at; ++row)
                QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Return);
        });
        edit->setFocus();
        // Blocks until the lookup has closed, so listed is complete when the loop below reads it.
        QTest::keyClick(edit, Qt::Key_F3);
        for (const QString &name : std::as_const(listed))
            EXPECT_TRUE(name.contains(word)) << name.toStdString();
        EXPECT_EQ(edit->text().trimmed().toStdString(), c.code);
        EXPECT_EQ(label->text().toStdString(), c.chosen);
    }
}

KORVA_HOST_SESSION_ENGINES(DemoLookupTest);

} // namespace
} // namespace korva::test
