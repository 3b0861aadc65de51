#pragma once

#include "lookup/PgStyle.h"

#include <QString>
#include <QVariant>

// What the caller of the multi-select lookup fills before each Open; the dialog puts it back
// to these defaults after each use.
struct TParametrosPesquisa {
    // The caller's SELECT without ORDER BY; with multi-selection its first column is SEL.
    QString Sql;
    // 1-based column whose value is returned, not counting SEL.
    QVariant ResultField = 1;
    // 1-based positions of the preselected field and operator.
    QVariant DefaultField = 2;
    QVariant DefaultOperator = 3;
    // The active-flag column (1 active, 0 inactive), in upper case; empty: "ATIVO" when the
    // SELECT mentions that word, else no active filter.
    QString nomeCampoAtivo;
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};
