#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>

class QWidget;

namespace korva::test {

// Answers the dialogs of one print with real events, as a user does: in the print dialog it
// types `file` as the file to print to and presses Print (an empty `file`: presses Cancel); in
// the dialog shown while the pages print, it presses its cancel button once page `cancelAt` is
// printing (0: never).
class PrintAnswer {
public:
    explicit PrintAnswer(QString file, int cancelAt = 0);
    PrintAnswer(const PrintAnswer &) = delete;
    PrintAnswer &operator=(const PrintAnswer &) = delete;

    bool dialogShown() const { return m_dialogShown; }
    // The file the print dialog offered when it opened (the current printer's).
    const QString &fileOffered() const { return m_fileOffered; }
    bool cancelDialogShown() const { return m_cancelShown; }
    bool cancelled() const { return m_cancelled; }

private:
    void poll();

    QString m_file;
    int m_cancelAt;
    QTimer m_timer;
    QPointer<QWidget> m_answered;
    bool m_dialogShown = false;
    QString m_fileOffered;
    bool m_cancelShown = false;
    bool m_cancelled = false;
};

} // namespace korva::test
