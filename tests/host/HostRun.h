#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace korva::test {

// korva-host run as a process, and what it left.
struct HostRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// `settings` empty: no KORVA_SETTINGS (korva.ini beside the program, which the build has not);
// `password` set: KORVA_PASSWORD; `input`: what korva-host reads on standard input; `unset`:
// variables the run does without.
inline HostRun runHost(const QStringList &arguments, const QString &settings, const QString &password = QString(),
                       const QByteArray &input = QByteArray(), const QStringList &unset = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("KORVA_SETTINGS"));
    if (!settings.isEmpty())
        env.insert(QStringLiteral("KORVA_SETTINGS"), settings);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("KORVA_PASSWORD"));
    env.remove(QStringLiteral("KORVA_USER"));
    for (const QString &name : unset)
        env.remove(name);
    if (!password.isNull())
        env.insert(QStringLiteral("KORVA_PASSWORD"), password);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(KORVA_HOST_BIN), arguments);
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120000)) << "korva-host did not finish";
    if (process.state() != QProcess::NotRunning)
        process.kill();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "korva-host crashed";
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace korva::test
