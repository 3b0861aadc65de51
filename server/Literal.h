#pragma once

#include "platform/db/Dialect.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace korva::standin {

// SQL literals of the generated values, the same text on both engines except for blobs.
class Literal {
public:
    static QString null();
    static QString integer(qint64 value);
    // A fixed-point value: `units` of 10^-scale (cents with scale 2).
    static QString decimal(qint64 units, int scale);
    static QString text(const QString &value);
    // 'YYYY-MM-DD HH:MM:SS', the one date form of the stand-in.
    static QString date(const QDateTime &value);
    static QString blob(const QByteArray &bytes, db::Dialect dialect);
};

} // namespace korva::standin
