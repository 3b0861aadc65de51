/*
 * A 5 ms timer looks at the active modal widget and plays the user's part in it from within that
 * dialog's own event loop, so the object must exist before printing starts. The outcome stays in
 * flags that the test reads afterwards.
 */
#include "support/PrintDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace korva::test {

PrintAnswer::PrintAnswer(QString file, int cancelAt) : m_file(std::move(file)), m_cancelAt(cancelAt)
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start(5);
}

void PrintAnswer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    // An answered dialog may still be open at the next poll and must not be handled again. The
    // QPointer clears itself when that dialog is destroyed.
    if (!modal || !modal->isVisible() || modal == m_answered)
        return;
    if (auto *dialog = qobject_cast<QPrintDialog *>(modal)) {
        m_answered = dialog;
        m_dialogShown = true;
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        if (!name || !buttons) {
            ADD_FAILURE() << "the print dialog has no file name or buttons";
            dialog->reject();
            return;
        }
        m_fileOffered = name->text();
        if (m_file.isEmpty()) {
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            return;
        }
        // The offered name is cleared first, or the typed one would be mixed with it.
        name->setFocus();
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Backspace);
        QTest::keyClicks(name, m_file);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    } else if (auto *progress = qobject_cast<QProgressDialog *>(modal)) {
        m_cancelShown = true;
        const auto page = QRegularExpression(QStringLiteral("(\\d+)")).match(progress->labelText());
        // The dialog counts as answered only once the page is reached, so each poll reads the
        // label anew. With m_cancelAt 3, pages 1 and 2 pass; >= still catches page 4 if no poll
        // saw page 3.
        if (m_cancelAt > 0 && page.hasMatch() && page.captured(1).toInt() >= m_cancelAt) {
            m_answered = progress;
            m_cancelled = true;
            QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
        }
    }
}

} // namespace korva::test
