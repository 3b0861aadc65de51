#pragma once

#include <QString>
#include <vector>

namespace korva::db {
class Session;
}

namespace korva::standin {

// The users of the demo data and what each may see: companies (korva.usuario_empresa) and
// receipt categories that need a per-user permission (korva_mat.categoria_entrada_usuario).
class DemoUsers {
public:
    struct User {
        const char *name;
        std::vector<int> companies;
        std::vector<int> categories;
    };

    static const std::vector<User> &all();

    // Replaces the permissions of `name` by those the demo gives it (none for a name the
    // demo does not know). The name is taken in upper case, as the suite's users are.
    static void grant(db::Session &session, const QString &name);
};

} // namespace korva::standin
