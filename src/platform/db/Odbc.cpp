/*
 * Builds the connection text for Qt's QODBC driver, asks the ODBC driver directly about a
 * connection or a statement, and reshapes error texts. The query functions take raw handles as
 * void pointers and cast them, so the caller must pass a connection handle or a statement handle
 * as the parameter name says. When a query fails they return a neutral answer instead of throwing;
 * only a login or an address that cannot be used throws.
 */
#include "platform/db/Odbc.h"

#include "platform/core/Error.h"

#include <QRegularExpression>
#include <QStringList>
#include <sql.h>
#include <sqlext.h>

namespace korva::db::odbc {

namespace {

// psqlODBC reads braces around a password only: a user name goes bare, and may hold nothing
// that ends its value.
QString userItem(const QString &user)
{
    if (user.contains(u';') || user.contains(u'{') || user.contains(u'}'))
        throw DatabaseError(QStringLiteral("An ODBC user name cannot hold \";\", \"{\" or \"}\""));
    return QStringLiteral("UID=") + user;
}

QString passwordItem(const QString &password)
{
    if (password.contains(u'}'))
        throw DatabaseError(QStringLiteral("An ODBC password cannot hold the character \"}\""));
    return QStringLiteral("PWD={%1}").arg(password);
}

} // namespace

// With rest "sales", user "MARIA" and password "a;b" the text becomes
// "DSN=sales;UID=MARIA;PWD={a;b}". The result is "sales;UID=MARIA;PWD={a;b}", because QODBC puts
// the "DSN=" back.
QString connectionText(const QString &rest, const QString &user, const QString &password)
{
    QString text = rest.contains(u'=') ? rest : QStringLiteral("DSN=") + rest;
    if (!user.isEmpty())
        text += u';' + userItem(user);
    if (!password.isEmpty())
        text += u';' + passwordItem(password);
    // QODBC takes a text holding DRIVER= or SERVER= as it stands and puts "DSN=" before any
    // other.
    if (text.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("SERVER="), Qt::CaseInsensitive))
        return text;
    if (!text.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive))
        throw DatabaseError(
            QStringLiteral("An ODBC address names its data source first (DSN=) or its driver (DRIVER=)"));
    return text.mid(4);
}

QString serverProduct(void *connection)
{
    SQLCHAR name[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(
            SQLGetInfo(static_cast<SQLHDBC>(connection), SQL_DBMS_NAME, name, SQLSMALLINT(sizeof name), &length)))
        return QStringLiteral("unknown");
    return QString::fromUtf8(reinterpret_cast<const char *>(name));
}

int concurrentStatements(void *connection)
{
    // One is the cautious answer, kept when the driver cannot tell.
    SQLUSMALLINT count = 1;
    if (!SQL_SUCCEEDED(SQLGetInfo(static_cast<SQLHDBC>(connection), SQL_MAX_CONCURRENT_ACTIVITIES, &count,
                                  SQLSMALLINT(sizeof count), nullptr)))
        return 1;
    return count;
}

bool connectionDead(void *connection)
{
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(
               SQLGetConnectAttr(static_cast<SQLHDBC>(connection), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
           dead == SQL_CD_TRUE;
}

QString sqlState(void *statement)
{
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Reads record 1 only and asks for no message text, hence the null buffer of length 0.
    if (!SQL_SUCCEEDED(
            SQLGetDiagRec(SQL_HANDLE_STMT, static_cast<SQLHSTMT>(statement), 1, state, &native, nullptr, 0, &length)))
        return QString();
    return QString::fromLatin1(reinterpret_cast<const char *>(state));
}

QString postgresText(const QString &odbcText, const QString &sqlState)
{
    QString text = odbcText.trimmed();
    const qsizetype driverLine = text.lastIndexOf(QLatin1String(";\n"));
    if (driverLine >= 0)
        text.truncate(driverLine);
    // The lookahead passes over a label that already has two spaces. "ERROR: no table;\nError
    // while executing the query" with state 42P01 ends as "ERROR:  no table\n(42P01)".
    static const QRegularExpression label(QStringLiteral("^([A-Z]+): (?! )"), QRegularExpression::MultilineOption);
    text.replace(label, QStringLiteral("\\1:  "));
    if (!sqlState.isEmpty())
        text += QStringLiteral("\n(%1)").arg(sqlState);
    return text;
}

void cancel(void *statement) { SQLCancel(static_cast<SQLHSTMT>(statement)); }

} // namespace korva::db::odbc
