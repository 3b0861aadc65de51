#pragma once

#include "platform/db/Session.h"
#include "server/StandIn.h"
#include "support/TestServers.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace korva::test {

// A stand-in on each engine with what a host has: installation settings (a fresh role password
// and the login of the ordinary user MARIA, in a file named by KORVA_SETTINGS) and sessions of
// that user, which is what a host hands over. PostgreSQL superusers would see every session's
// rows, so the host's sessions never use the administrator.
class HostSessionTest : public ::testing::TestWithParam<Engine> {
protected:
    static constexpr const char *kUser = "MARIA";

    void SetUp() override
    {
        server = freshServer(GetParam());
        admin = db::Session::open(server.address, server.adminUser, server.adminPassword, QStringLiteral("admin"));
        ASSERT_TRUE(settingsDir.isValid());
        rolePassword = randomRolePassword();
        writeSettings(rolePassword);
        standin::create(*admin, content(), scaleRows());
        standin::createUser(*admin, QString::fromLatin1(kUser), userPassword());
    }
    void TearDown() override
    {
        qunsetenv("KORVA_SETTINGS");
        admin.reset();
    }

    // What the stand-in holds besides its objects: nothing, unless a test needs the demo data.
    virtual standin::Content content() const { return standin::Content::Empty; }
    // The item rows of Content::Scale.
    virtual qint64 scaleRows() const { return 0; }

    bool isSqlite() const { return GetParam() == Engine::SQLite; }
    QString userPassword() const { return isSqlite() ? QString() : qEnvironmentVariable("KORVA_TEST_PG_PASSWORD"); }

    // A session as the host opens it.
    std::unique_ptr<db::Session> openHostSession(const QString &name = QStringLiteral("Default")) const
    {
        return db::Session::open(server.address, QString::fromLatin1(kUser), userPassword(), name);
    }

    // The installation settings: this server, the user MARIA and the given role password.
    void writeSettings(const QString &role)
    {
        const QString path = settingsDir.filePath(QStringLiteral("korva.ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("[database]\nserver=%1\nuser=%2\npassword=%3\nrole_password=%4\n")
                       .arg(server.address, QString::fromLatin1(kUser), userPassword(), role)
                       .toUtf8());
        file.close();
        qputenv("KORVA_SETTINGS", path.toLocal8Bit());
    }

    static QString randomRolePassword()
    {
        static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        QString password;
        for (int i = 0; i < 29; ++i)
            password += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]);
        return password;
    }

    // Engine text with positional values on `session`.
    static void exec(db::Session &session, const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(session.connection());
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    static QVariant value(db::Session &session, const QString &sql)
    {
        QSqlQuery q(session.connection());
        if (!q.exec(sql) || !q.next())
            return QVariant();
        return q.value(0);
    }

    // A row of the session table as the host writes it; a null QVariant writes a null value.
    static void writeSessionRow(db::Session &session, const QString &name, const QVariant &cValue, int order)
    {
        exec(session, QStringLiteral("insert into korva.korva_session (name, c_value, n_value) values (?, ?, ?)"),
             {name, cValue.isNull() ? QVariant(QMetaType(QMetaType::QString)) : cValue, order});
    }
    static qint64 sessionRowCount(db::Session &session)
    {
        return value(session, QStringLiteral("select count(*) from korva.korva_session")).toLongLong();
    }

    TestServer server;
    std::unique_ptr<db::Session> admin;
    QTemporaryDir settingsDir;
    QString rolePassword;
};

#define KORVA_HOST_SESSION_ENGINES(Suite)                                                                              \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                                           \
                             ::testing::Values(::korva::test::Engine::SQLite, ::korva::test::Engine::PostgreSQL),      \
                             [](const auto &info) { return ::korva::test::engineName(info.param); })

} // namespace korva::test
