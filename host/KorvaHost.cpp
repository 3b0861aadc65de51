#include "host/korva_host.h"

#include "platform/core/Error.h"
#include "platform/db/Session.h"
#include "server/StandIn.h"

#include <QString>
#include <exception>
#include <memory>
#include <string>

struct KorvaSession {
    std::unique_ptr<korva::db::Session> session;
};

namespace {

thread_local std::string lastError;

void fail(const std::exception &failure)
{
    // Error's what() is its message; the database layer keeps passwords out of it.
    lastError = failure.what();
}

QString text(const char *utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }

} // namespace

extern "C" {

KorvaSession *korva_session_open(const char *server, const char *user, const char *password, const char *session_name)
{
    lastError.clear();
    try {
        if (!server || !*server)
            throw korva::Error(QStringLiteral("No server address given"));
        const QString name = session_name ? text(session_name) : QStringLiteral("Default");
        // A session on the embedded SQLite stand-in needs its server functions, whichever
        // program opens it (PostgreSQL and Oracle hold theirs).
        korva::standin::install();
        auto opened = std::make_unique<KorvaSession>();
        opened->session = korva::db::Session::open(text(server), text(user), text(password), name);
        return opened.release();
    } catch (const std::exception &failure) {
        fail(failure);
    } catch (...) {
        lastError = "Unknown failure";
    }
    return nullptr;
}

void *korva_session_handle(KorvaSession *session) { return session ? session->session.get() : nullptr; }

int korva_session_exec(KorvaSession *session, const char *sql)
{
    lastError.clear();
    try {
        if (!session)
            throw korva::Error(QStringLiteral("No session"));
        session->session->exec(text(sql));
        return 0;
    } catch (const std::exception &failure) {
        fail(failure);
    } catch (...) {
        lastError = "Unknown failure";
    }
    return -1;
}

void korva_session_close(KorvaSession *session)
{
    // Ownership came to the caller with korva_session_open; it ends here.
    std::unique_ptr<KorvaSession> owned(session);
}

const char *korva_host_last_error(void) { return lastError.c_str(); }

} // extern "C"
