#pragma once

#include "platform/core/Error.h"

#include <QSqlError>

namespace korva::db {

// The server's message of a driver error as the layer's DatabaseError. PostgreSQL's
// "LINE n:" excerpt of the statement is dropped: it can quote a secret (a role password)
// and is not part of the server's message.
DatabaseError sqlErrorToException(const QSqlError &error);

} // namespace korva::db
