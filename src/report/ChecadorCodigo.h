#pragma once

#include "platform/ui/MessageBox.h"

#include <QList>
#include <QString>

#include <utility>

namespace korva::db {
class Query;
}

namespace korva::report {

// What a code field answers: the name to show beside it, or the refusal to show instead. With
// a refusal, `nome` is what the label beside the field shows then (null: it keeps its text).
struct RespostaCodigo {
    QString nome;
    QString recusa;
    ui::MessageIcon icone = ui::MessageIcon::Error;

    bool aceito() const { return recusa.isEmpty(); }
};

// The checks of the report's code fields, for the window and the command line alike. A code
// of 0 is "all" and names itself "< Todos >" ("< Todas >" for the currency); a code that no
// 32-bit key can hold is not found.
class ChecadorCodigo {
public:
    static const QString kTodos;
    static const QString kTodas;

    static RespostaCodigo fornecedor(double codigo);
    static RespostaCodigo familia(double codigo);
    // Within the family when one is given.
    static RespostaCodigo grupo(double codigo, double familia);
    // Within the family and group when given.
    static RespostaCodigo material(double codigo, double familia, double grupo);
    // Also refused when the category asks for a permission that the user lacks.
    static RespostaCodigo categoria(double codigo);
    static RespostaCodigo moeda(double codigo);

    // What a check reads: `campo` of `tabela` where `chave` is the code, and `condicao` too.
    struct Busca {
        QString tabela;
        QString campo;
        QString chave;
        QString condicao;
    };
    // Every read of the checks, named, for the family and group given (the statement list).
    static QList<std::pair<QString, Busca>> buscas(double familia, double grupo);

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
