#pragma once

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace korva::test {

// The log of the test server (KORVA_TEST_PG_LOG) from where it ended when this was made: what
// earlier tests had the server write never counts. Each line starts with the time and the
// writing backend's pid in brackets, which tells a test's own sessions from others running
// at the same time.
class ServerLog {
public:
    ServerLog() : m_file(qEnvironmentVariable("KORVA_TEST_PG_LOG"))
    {
        EXPECT_TRUE(m_file.open(QIODevice::ReadOnly)) << "KORVA_TEST_PG_LOG names no readable server log";
        m_start = m_file.size();
    }

    // Everything written since.
    QString written()
    {
        if (!m_file.isOpen() || !m_file.seek(m_start))
            return QString();
        return QString::fromUtf8(m_file.readAll());
    }

    // How a line of the backend `pid` that says `what` ("STATEMENT:  SELECT 1") reads.
    static QString line(qint64 pid, const QString &what) { return QStringLiteral("[%1] %2").arg(pid).arg(what); }

private:
    QFile m_file;
    qint64 m_start = 0;
};

} // namespace korva::test
