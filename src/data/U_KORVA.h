#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>
#include <optional>

// Small database routines that the module's windows share. Each opens a query of its own on
// "Data_Base", reads what it needs and releases it; nothing is kept between calls.

// The company's name with a to z in capitals (accented letters stay as they are); "<Todas>"
// for a code of 0 or less, without a query; empty text when no company has the code.
QString NomeEmpresa(double codigoEmpresa);

// The current company's logo when it is stored as a Windows bitmap; nullopt when there is
// none, it is something else, or anything fails on the way. Never throws.
std::optional<QImage> LogotipoEmpresa();

// The value of `field` in the first row of `table` whose `keyColumn` equals `key` (bound as
// text) and that meets `extraCondition` when it is not empty; an invalid QVariant for no row
// or a null value. Table, field, column and condition are SQL text written as they stand:
// callers pass names fixed in their code and conditions built from numbers only.
QVariant BuscaValor(const QString &table, const QString &field, const QString &keyColumn, const QString &extraCondition,
                    const QVariant &key);

// The session's current company on the server.
qint32 EmpresaAtual();

// The server's clock (a wall-clock value carried with the UTC spec, like every date-time of
// the module).
QDateTime DataHoraServidor();

// The host's parameter rows of the session table as lines "NAME=value", each ended by CR LF,
// in their order; the rows are deleted. Only the session hand-over calls it.
QString LerParametrosSessao();
