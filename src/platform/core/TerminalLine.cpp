#include "platform/core/TerminalLine.h"

#include <unistd.h>

namespace korva {

namespace {
constexpr qint64 kIntervalMs = 100;
}

TerminalLine::TerminalLine(int fd) : m_fd(fd), m_active(isatty(fd) == 1) {}

TerminalLine::~TerminalLine()
{
    if (!m_started)
        return;
    if (!m_shown)
        write();
    (void)!::write(m_fd, "\n", 1);
}

void TerminalLine::show(const QString &text)
{
    if (!m_active)
        return;
    m_text = text;
    m_shown = false;
    if (!m_started || m_sinceWrite.hasExpired(kIntervalMs))
        write();
}

void TerminalLine::write()
{
    // Back to the line's start, the text, and whatever a longer text left after it erased.
    const QByteArray bytes = "\r" + m_text.toUtf8() + "\x1b[K";
    (void)!::write(m_fd, bytes.constData(), size_t(bytes.size()));
    m_started = true;
    m_shown = true;
    m_sinceWrite.start();
}

} // namespace korva
