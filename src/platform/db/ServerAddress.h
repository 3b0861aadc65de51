#pragma once

#include <QString>

namespace korva::db {

// A server address with the login it may carry taken out of it, so that what is stored,
// shown or logged never holds a password:
//   postgresql://user:pw@host/db?password=...  ->  postgresql://host/db, "user", "pw"
//   odbc:DSN=x;UID=user;PWD=pw                 ->  odbc:DSN=x, "user", "pw"
// Any other address comes back as it is, with no login.
struct ServerAddress {
    QString address;
    QString user;
    QString password;

    static ServerAddress split(const QString &text);
};

} // namespace korva::db
