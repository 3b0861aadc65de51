#pragma once

#include <QDate>
#include <QString>

namespace korva::report {

// Every filter of the report window, as the run takes it. Codes are the fields' values (0:
// all); the texts are what the page header shows for each filter.
struct ReportFilters {
    double empresa = 0; // 0: every company the user may see
    QDate inicio = QDate::currentDate();
    QDate fim = QDate::currentDate();
    double fornecedor = 0;
    double familia = 0;
    double grupo = 0;
    double material = 0;
    double categoria = 0;
    double moeda = 0;
    int compras = 2; // 0 stock, 1 direct application, 2 both
    int quebra = 3;  // AnaliticoLayouts::Quebra; outside 0..3 prints without grouping
    bool suprimir = true;

    QString textoEmpresa;
    QString textoFornecedor = QStringLiteral("< Todos >");
    QString textoFamilia = QStringLiteral("< Todos >");
    QString textoGrupo = QStringLiteral("< Todos >");
    QString textoMaterial = QStringLiteral("< Todos >");
    QString textoCategoria = QStringLiteral("< Todos >");
};

} // namespace korva::report
