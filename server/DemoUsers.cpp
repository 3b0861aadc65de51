/*
 * Keeps a fixed list of demo users and rewrites one user's company and category permissions from
 * it. Old rows are deleted before new ones go in, so granting twice leaves the same rows. No
 * transaction is opened here: only one held by the caller makes the deletes and inserts a unit.
 */
#include "server/DemoUsers.h"

#include "platform/db/Session.h"
#include "platform/db/SqlError.h"

#include <QSqlQuery>
#include <QVariant>

namespace korva::standin {

namespace {

void run(db::Session &session, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(session.connection());
    if (!query.prepare(sql))
        throw db::sqlErrorToException(query.lastError());
    // Values bind by position, so their order must follow the question marks in the statement.
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw db::sqlErrorToException(query.lastError());
}

} // namespace

const std::vector<DemoUsers::User> &DemoUsers::all()
{
    // Categories 3 and 4 ask for a per-user permission (see the generator).
    static const std::vector<User> users{
        {"ADMIN", {1, 2, 3, 4, 5}, {3, 4}},
        {"MARIA", {1, 2, 4}, {3}},
        {"JOAO", {1}, {}},
    };
    return users;
}

void DemoUsers::grant(db::Session &session, const QString &name)
{
    const QString user = name.toUpper();
    run(session, QStringLiteral("DELETE FROM korva.usuario_empresa WHERE usuario = ?"), {user});
    run(session, QStringLiteral("DELETE FROM korva_mat.categoria_entrada_usuario WHERE usuario = ?"), {user});
    // MARIA, for example, gets three company rows (1, 2, 4) and one category row (3); JOAO gets
    // one company row and no category.
    for (const User &demo : all()) {
        if (user != QLatin1String(demo.name))
            continue;
        for (int company : demo.companies)
            run(session, QStringLiteral("INSERT INTO korva.usuario_empresa (usuario, codigo_empresa) VALUES (?, ?)"),
                {user, company});
        for (int category : demo.categories)
            run(session,
                QStringLiteral("INSERT INTO korva_mat.categoria_entrada_usuario (sequencial_categoria_entrada, usuario)"
                               " VALUES (?, ?)"),
                {category, user});
    }
}

} // namespace korva::standin
