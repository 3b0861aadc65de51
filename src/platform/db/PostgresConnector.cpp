#include "platform/db/PostgresConnector.h"

#include "platform/db/Session.h"

#include <QUrl>
#include <QUrlQuery>
#include <libpq-fe.h>

namespace korva::db {

PostgresConnector::PostgresConnector(QString address, QString user, QString password)
    : Connector(std::move(user)), m_address(std::move(address)), m_password(std::move(password))
{}

QSqlDatabase PostgresConnector::add(const QString &name) const
{
    const QUrl url(m_address);
    if (!url.isValid())
        throw DatabaseError(QStringLiteral("Invalid server address"));
    const QUrlQuery query(url);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    QString host = url.host();
    if (host.isEmpty())
        host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    db.setHostName(host);
    if (url.port() > 0)
        db.setPort(url.port());
    db.setDatabaseName(url.path().mid(1));
    db.setUserName(user());
    db.setPassword(m_password);
    // PGCONNECT_TIMEOUT, when set (a run with a limit of its own), takes the default's place.
    db.setConnectOptions(qEnvironmentVariableIsEmpty("PGCONNECT_TIMEOUT")
                             ? QStringLiteral("connect_timeout=10;application_name=korva")
                             : QStringLiteral("application_name=korva"));
    return db;
}

void PostgresConnector::prepare(Session &session) const
{
    PGconn *connection = session.libpqConnection();
    session.m_cancel = std::shared_ptr<void>(PQgetCancel(connection),
                                             [](void *cancel) { PQfreeCancel(static_cast<PGcancel *>(cancel)); });
    session.m_socket = PQsocket(connection);
    // The server's notices (a WARNING as another backend fails) would go to standard error
    // under no one's name; what matters of them comes back as the statement's failure.
    PQsetNoticeProcessor(
        connection, [](void *, const char *) {}, nullptr);
}

} // namespace korva::db
