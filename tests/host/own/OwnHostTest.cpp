// A host program of its own, as an outside host is written: it links nothing of the project,
// takes the host API from korva_host.h and both libraries with dlopen, and walks the module's
// whole journey on each engine: session, DBSync, the report window, a report in the preview,
// LibExit.
#include "korva_host.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// A library loaded by name and its functions found by name; a missing one fails the test.
class Library {
public:
    explicit Library(const char *path) : m_handle(dlopen(path, RTLD_NOW | RTLD_LOCAL))
    {
        EXPECT_TRUE(m_handle) << dlerror();
    }
    ~Library()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    template <class F>
    F get(const char *name) const
    {
        void *found = m_handle ? dlsym(m_handle, name) : nullptr;
        EXPECT_TRUE(found) << name;
        return reinterpret_cast<F>(found);
    }

private:
    void *m_handle;
};

// The host API, found in the host library.
struct HostApi {
    explicit HostApi(const Library &l)
        : open(l.get<decltype(&korva_session_open)>("korva_session_open")),
          handle(l.get<decltype(&korva_session_handle)>("korva_session_handle")),
          exec(l.get<decltype(&korva_session_exec)>("korva_session_exec")),
          close(l.get<decltype(&korva_session_close)>("korva_session_close")),
          lastError(l.get<decltype(&korva_host_last_error)>("korva_host_last_error"))
    {}
    decltype(&korva_session_open) open;
    decltype(&korva_session_handle) handle;
    decltype(&korva_session_exec) exec;
    decltype(&korva_session_close) close;
    decltype(&korva_host_last_error) lastError;
};

enum class Engine { SQLite, PostgreSQL };

class OwnHostTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Installation settings with a role password of this run, for the stand-in and the module.
        QString rolePassword;
        for (int i = 0; i < 29; ++i)
            rolePassword +=
                QLatin1Char("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[QRandomGenerator::global()->bounded(36)]);
        settings = dir.filePath(QStringLiteral("korva.ini"));
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[database]\nrole_password=%1\n").arg(rolePassword).toUtf8());
        file.close();
        qputenv("KORVA_SETTINGS", settings.toLocal8Bit());
    }
    void TearDown() override { qunsetenv("KORVA_SETTINGS"); }

    // A new stand-in with the demo data made by korva-standin, and an ordinary user of it (a
    // PostgreSQL superuser would pass over grants and row-level security) who may see every
    // company; the address a host opens. Every supplier is called kSupplier.
    QString demoServer()
    {
        QString address;
        QString adminUser = QStringLiteral("ADMIN");
        QString adminPassword;
        QStringList extra;
        user = QStringLiteral("OWN_HOST_%1").arg(QRandomGenerator::global()->generate());
        if (GetParam() == Engine::SQLite) {
            address = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("demo"));
        } else {
            // A fresh database on the test server, made through the host API itself.
            const QString server = qEnvironmentVariable("KORVA_TEST_PG");
            EXPECT_FALSE(server.isEmpty()) << "KORVA_TEST_PG names the test server";
            QUrl url(server);
            adminUser = url.userName();
            adminPassword = qEnvironmentVariable("KORVA_TEST_PG_PASSWORD");
            const QString name = QStringLiteral("own_host_%1").arg(QRandomGenerator::global()->generate());
            adminExec(server, adminUser, adminPassword, {"CREATE DATABASE " + name});
            url.setPath(QLatin1Char('/') + name);
            address = url.toString();
            extra = {QStringLiteral("--password"), adminPassword};
        }
        QProcess standin;
        standin.start(QStringLiteral(KORVA_STANDIN_BIN),
                      QStringList({QStringLiteral("create"), address, QStringLiteral("--demo")}) + extra);
        EXPECT_TRUE(standin.waitForFinished(300000));
        EXPECT_EQ(standin.exitCode(), 0) << standin.readAllStandardError().toStdString();

        QStringList setUp;
        if (GetParam() == Engine::PostgreSQL) {
            for (int i = 0; i < 24; ++i)
                password +=
                    QLatin1Char("abcdefghijklmnopqrstuvwxyz0123456789"[QRandomGenerator::global()->bounded(36)]);
            // A member of the stand-in's group role of this database.
            setUp << QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2' IN ROLE korva_usuario_%3")
                         .arg(user, password, QUrl(address).path().mid(1));
        }
        setUp << QStringLiteral(
                     "INSERT INTO korva.usuario_empresa (usuario, codigo_empresa) SELECT '%1', codigo_empresa"
                     " FROM korva_fis.empresa")
                     .arg(user)
              << QStringLiteral("UPDATE korva_mat.fornecedor SET razao_social = '%1'").arg(QLatin1String(kSupplier));
        adminExec(address, adminUser, adminPassword, setUp);
        return address;
    }

    // Statements on a session of the stand-in's administrator.
    void adminExec(const QString &address, const QString &adminUser, const QString &adminPassword,
                   const QStringList &statements)
    {
        KorvaSession *admin = api->open(address.toUtf8().constData(), adminUser.toUtf8().constData(),
                                        adminPassword.toUtf8().constData(), "admin");
        ASSERT_TRUE(admin) << api->lastError();
        for (const QString &sql : statements)
            EXPECT_EQ(api->exec(admin, sql.toUtf8().constData()), 0) << sql.toStdString() << ": " << api->lastError();
        api->close(admin);
    }

    static constexpr const char *kSupplier = "Casa Conhecida";

    QTemporaryDir dir;
    QString settings;
    QString user;
    QString password;
    std::unique_ptr<Library> hostLibrary = std::make_unique<Library>(KORVA_HOST_LIBRARY);
    std::unique_ptr<HostApi> api = std::make_unique<HostApi>(*hostLibrary);
};

template <class T>
T *child(QWidget *window, const char *name)
{
    return window ? window->findChild<T *>(QLatin1String(name)) : nullptr;
}

QWidget *topLevel(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

TEST_P(OwnHostTest, OpensTheWindowShowsAReportAndLeaves)
{
    const QString address = demoServer();
    KorvaSession *session =
        api->open(address.toUtf8().constData(), user.toUtf8().constData(), password.toUtf8().constData(), nullptr);
    ASSERT_TRUE(session) << api->lastError();
    // What a host leaves the module: its rows in the session table, its current company, and
    // companies the user may see.
    const char *rows[] = {
        "INSERT INTO korva.korva_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '1', 1)",
        "INSERT INTO korva.korva_session (name, c_value, n_value) VALUES ('*BDE*DEFAULT COMPANY', '1', 2)",
        "INSERT INTO korva.korva_session (name, c_value, n_value) VALUES ('*BDE*USER NAME', USER, 3)",
        "BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;",
    };
    for (const char *sql : rows)
        ASSERT_EQ(api->exec(session, sql), 0) << sql << ": " << api->lastError();

    {
        Library module(KORVA_MODULE_LIBRARY);
        const auto dbSync = module.get<int (*)(void *, void *, void *)>("DBSync");
        const auto window = module.get<int (*)(void *, unsigned char)>("Ex_F_RAnaliticoCompra");
        const auto libExit = module.get<int (*)()>("LibExit");
        const auto lastError = module.get<const char *(*)()>("KorvaLastError");
        ASSERT_TRUE(dbSync && window && libExit && lastError);

        ASSERT_EQ(dbSync(nullptr, api->handle(session), nullptr), 0) << lastError();
        ASSERT_EQ(window(nullptr, 0), 0) << lastError();
        QWidget *form = topLevel("F_RAnaliticoCompra");
        ASSERT_TRUE(form) << "no report window";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        // The demo's notes are of 2024 and 2025.
        child<QDateEdit>(form, "AdrockDateTimeEdit1")->setDate(QDate(2024, 1, 1));
        child<QDateEdit>(form, "AdrockDateTimeEdit2")->setDate(QDate(2025, 12, 31));

        std::optional<QString> status;
        QString shown;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget *preview = QApplication::activeModalWidget();
            if (!preview || preview->objectName() != QLatin1String("F_Preview"))
                return;
            watch.stop();
            auto *label = child<QLabel>(preview, "L_Status");
            // "Página 1 de N" once page 1 is drawn.
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return label && label->text().startsWith(QStringLiteral("Página 1")); }, 30000));
            status = label ? label->text() : QString();
            // The page's text, as a screen reader gets it.
            if (auto *viewer = child<QWidget>(preview, "ppViewer1"))
                shown = viewer->accessibleDescription();
            preview->close();
        });
        watch.start(20);
        QTest::mouseClick(child<QToolButton>(form, "B_Visualiza"), Qt::LeftButton);
        ASSERT_TRUE(status.has_value()) << "no preview";
        EXPECT_TRUE(status->startsWith(QStringLiteral("Página 1"))) << status->toStdString();
        EXPECT_TRUE(shown.contains(QLatin1String(kSupplier))) << "no rows on the page: " << shown.toStdString();

        form->close();
        EXPECT_EQ(libExit(), 0) << lastError();
    }
    api->close(session);
}

INSTANTIATE_TEST_SUITE_P(Engines, OwnHostTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const auto &info) { return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL"; });

} // namespace

int main(int argc, char **argv)
{
    // The host makes its application before it loads the module; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
