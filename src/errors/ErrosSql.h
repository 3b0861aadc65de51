#pragma once

#include <QString>
#include <QStringList>

// The statements of the error window and of the accounting inconsistencies, as Oracle text, so
// that the grammar check reads the very text the windows send.
namespace korva::errors::sql {

// The user's message for the technical message :1.
inline QString mensagemErro() { return QStringLiteral("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual"); }

// Keeps the accounting inconsistencies of the failed operation for the window that lists them.
inline QString gravaInconsistencia()
{
    return QStringLiteral("BEGIN") + QStringLiteral("  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
           QStringLiteral("END;");
}

// Clears them once the window is closed.
inline QString zeraInconsistencia()
{
    return QStringLiteral("BEGIN") + QStringLiteral("  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
           QStringLiteral("  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;") + QStringLiteral("END;");
}

// The inconsistencies the window lists.
inline QStringList inconsistencias()
{
    return {
        QStringLiteral("select i.*,"),
        QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
        QStringLiteral("  from korva_fis.inconsistencia_contabilizacao i"),
        QStringLiteral("order by i.data,"),
        QStringLiteral("         i.especie"),
        QStringLiteral(" "),
    };
}

} // namespace korva::errors::sql
