#pragma once

#include "report/CodeAnswer.h"

#include <QList>
#include <QString>

#include <utility>

namespace korva::db {
class Query;
}

namespace korva::report {

// The checks of the report's code fields, for the window and the command line alike. A code
// of 0 is "all" and names itself "< Todos >" ("< Todas >" for the currency); a code that no
// 32-bit key can hold is not found.
class CodeChecker {
public:
    static const QString kTodos;
    static const QString kTodas;

    static CodeAnswer fornecedor(double codigo);
    static CodeAnswer familia(double codigo);
    // Within the family when one is given.
    static CodeAnswer grupo(double codigo, double familia);
    // Within the family and group when given.
    static CodeAnswer material(double codigo, double familia, double grupo);
    // Also refused when the category asks for a permission that the user lacks.
    static CodeAnswer categoria(double codigo);
    static CodeAnswer moeda(double codigo);

    // What a check reads: `campo` of `tabela` where `chave` is the code, and `condicao` too.
    struct Lookup {
        QString tabela;
        QString campo;
        QString chave;
        QString condicao;
    };
    // Every read of the checks, named, for the family and group given (the statement list).
    static QList<std::pair<QString, Lookup>> buscas(double familia, double grupo);

    // The companies the user may choose, in the order of the company query (`empresas`, which
    // is opened anew); a company outside them is not offered.
    struct Empresa {
        double codigo;
        QString nome;
    };
    static QList<Empresa> empresas(db::Query &empresas);

    // Whether a field's value means "all" (its whole part is 0).
    static bool vazio(double codigo);

    // The field's whole value as decimal text, for conditions built from numbers only.
    static QString numero(double codigo);
};

} // namespace korva::report
