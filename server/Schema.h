#pragma once

#include "platform/db/Dialect.h"

#include <QStringList>
#include <vector>

namespace korva::standin {

// The tables of the stand-in, described once and spelt for each engine.
class Schema {
public:
    enum class Type {
        Code,    // integer key or code
        BigCode, // integer that may outgrow 32 bits
        Amount,  // money and quantities: exact on PostgreSQL so that ROUND(x, 2) works
        Text,
        Date, // SQLite: text in exactly YYYY-MM-DD HH:MM:SS
        Blob,
    };

    struct Column {
        const char *name;
        Type type;
        int length = 0; // Text only
        bool notNull = false;
    };

    struct Table {
        const char *schema;
        const char *name;
        std::vector<Column> columns;
        std::vector<const char *> primaryKey;

        QString qualifiedName() const;
        QStringList columnNames() const;
    };

    static const QStringList &schemaNames();
    // Every table in creation order, korva.korva_session excepted (its shape differs
    // between engines; see sessionStatements).
    static const std::vector<Table> &tables();
    static const Table &table(const char *qualifiedName);

    // Schemas (PostgreSQL) and tables, without secondary indexes.
    static QStringList createStatements(db::Dialect dialect);
    // korva.korva_session, whose rows only the session that wrote them sees.
    static QStringList sessionStatements(db::Dialect dialect);
    // The indexes the report needs; built after the bulk load.
    static QStringList indexStatements(db::Dialect dialect);
};

} // namespace korva::standin
