#pragma once

#include "LookupTest.h"

#include <QLineEdit>

namespace korva::test {

// A lookup test over one dialog of type `Dialog`, made through the application, with access to
// its children by name and to its search box.
template <class Dialog>
class LookupDialogTest : public LookupTest {
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        dialog = application.createForm<Dialog>();
    }

    template <class T = QWidget>
    T *child(const char *name) const
    {
        auto *found = dialog->template findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit *word() const { return child<QLineEdit>("Word_Search"); }

    // Types a word into the search box (replacing what it held) and presses Enter there.
    void search(const QString &text)
    {
        QTest::mouseClick(word(), Qt::LeftButton);
        word()->selectAll();
        type(text);
        press(Qt::Key_Return);
    }

    Dialog *dialog = nullptr;
};

} // namespace korva::test
