#pragma once

#include <QString>
#include <QStringList>

// The statements of the data module and its small routines, as Oracle text, so that the
// grammar check reads the very text the routines send.
namespace korva::data::sql {

// The database role of the module's own logins.
inline QString roleName() { return QStringLiteral("KORVA_USER"); }

// Takes the role of the module's own logins, with its password written into the text (a role
// password cannot be bound); the caller checks the password first.
inline QString setRole(const QString &password)
{
    return QStringLiteral("SET ROLE ") + roleName() + QStringLiteral(" IDENTIFIED BY ") + password;
}

inline QString setNlsParameters() { return QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"); }

// Makes :empresa the session's current company.
inline QString setEmpresa() { return QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"); }

inline QString nomeEmpresa()
{
    return QStringLiteral("select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa");
}

inline QStringList logotipoEmpresa()
{
    return {QStringLiteral("SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA"),
            QStringLiteral(" WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA")};
}

// `field` of `table` where `keyColumn` equals :1, and `extraCondition` when it is not empty.
inline QStringList buscaValor(const QString &table, const QString &field, const QString &keyColumn,
                              const QString &extraCondition)
{
    QStringList sql{QStringLiteral("SELECT ") + field + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") +
                    keyColumn + QStringLiteral(" = :1")};
    if (!extraCondition.isEmpty())
        sql << QStringLiteral("AND (") + extraCondition + QLatin1Char(')');
    return sql;
}

inline QString empresaAtual() { return QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual"); }

inline QString dataHoraServidor() { return QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"); }

// The host's parameter rows of the session table, and their removal.
inline QString parametrosSessao()
{
    return QStringLiteral("select * from korva.korva_session where name like '*BDE*%' order by n_value");
}

inline QString apagarParametrosSessao()
{
    return QStringLiteral("delete korva.korva_session where name like '*BDE*%'");
}

} // namespace korva::data::sql
