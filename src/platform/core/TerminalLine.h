#pragma once

#include <QElapsedTimer>
#include <QString>

namespace korva {

// One line of a terminal, rewritten in place as long work goes on. It writes only when the file
// descriptor is a terminal, and at most every 100 ms, so that a fast run spends nothing on it;
// the last text stays, ended by a line break, when it goes (before any message that follows).
class TerminalLine {
public:
    explicit TerminalLine(int fd);
    ~TerminalLine();
    TerminalLine(const TerminalLine &) = delete;
    TerminalLine &operator=(const TerminalLine &) = delete;

    bool active() const { return m_active; }
    void show(const QString &text);

private:
    void write();

    int m_fd;
    bool m_active;
    QString m_text;      // the latest text
    bool m_shown = true; // whether the latest text is on the terminal
    bool m_started = false;
    QElapsedTimer m_sinceWrite;
};

} // namespace korva
