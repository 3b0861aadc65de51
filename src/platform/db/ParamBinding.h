#pragma once

#include "platform/db/Dialect.h"
#include "platform/db/Param.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QSqlQuery;

namespace korva::db {

struct PositionalText;
class Session;

// How parameter values travel to each engine: through Qt's driver, or as libpq's text values.

// A statement's parameter by name.
using ParamLookup = std::function<const Param &(const QString &name)>;

// The placeholder of a parameter in the text sent: `mark` is the driver's ("?", or "$k" for a
// statement sent through libpq), with a cast on PostgreSQL where the text alone leaves the
// value's type open.
QString placeholderFor(Dialect dialect, Param::Type type, const QString &mark = QStringLiteral("?"));

// Runs `statement` on `q`, binding its parameters' values when it has any (else the text runs
// as it stands). Throws the session's failure.
void bindAndRun(QSqlQuery &q, const PositionalText &statement, const ParamLookup &param, Session &session);

// The values of `names` as libpq's text values (no value: null), for a statement whose values
// travel apart from its text.
std::vector<std::optional<QByteArray>> libpqValues(const QStringList &names, const ParamLookup &param);

} // namespace korva::db
