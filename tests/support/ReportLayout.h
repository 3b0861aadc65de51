#pragma once

// Layout building for tests of reports: elements placed in one call, and the sample report of
// items grouped by supplier that several tests print.

#include "platform/reporting/DataText.h"
#include "platform/reporting/Label.h"
#include "platform/reporting/Placing.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/Sum.h"
#include "platform/reporting/SystemVariable.h"

#include <QColor>
#include <QRectF>

namespace korva::test {

inline reporting::ReportFont font(const QString &family, double size, bool bold = false, bool italic = false,
                                  QColor color = Qt::black)
{
    reporting::ReportFont f;
    f.family = family;
    f.pointSize = size;
    f.bold = bold;
    f.italic = italic;
    f.color = color;
    return f;
}

using reporting::place;

inline reporting::DataText &dataText(reporting::Band &band, const QString &name, const QString &field,
                                     const QRectF &geometry, Qt::Alignment alignment = Qt::AlignLeft,
                                     const QString &format = QString())
{
    auto &text = place<reporting::DataText>(band, geometry, alignment, name, field);
    text.displayFormat = format;
    return text;
}

// Right-aligned, as amounts are.
inline reporting::Sum &sum(reporting::Band &band, const QString &name, const QString &field, const QRectF &geometry,
                           const QString &format, const reporting::Group *resetGroup = nullptr)
{
    auto &s = place<reporting::Sum>(band, geometry, Qt::AlignRight, name, field);
    s.displayFormat = format;
    s.resetGroup = resetGroup;
    return s;
}

// Items of suppliers: the title "Relação de itens" in the page header, a group per FORNECEDOR
// with the supplier in its header (`supplierName`) and the total of TOTAL in its footer
// ("totalFornecedor"), the report's total in the summary ("totalGeral"), both "#,0.00;(#,0.00)",
// and the page number in the page footer. The detail band is 4 mm high and left to the test.
inline reporting::Group &itemsBySupplier(reporting::Report &report, const QString &supplierName)
{
    using namespace reporting;
    const QString format = QStringLiteral("#,0.00;(#,0.00)");
    report.pageHeader.height = 10;
    report.pageHeader.add<Label>(QStringLiteral("titulo"), QStringLiteral("Relação de itens")).geometry =
        QRectF(0, 0, 100, 5);
    report.pageFooter.height = 6;
    place<SystemVariable>(report.pageFooter, QRectF(150, 0, 40, 4), Qt::AlignRight, QStringLiteral("pagina"),
                          SystemVariable::Variable::PageNumber);

    Group &g = report.addGroup(QStringLiteral("grupoFornecedor"), QStringLiteral("FORNECEDOR"));
    g.header.height = 5;
    dataText(g.header, supplierName, QStringLiteral("FORNECEDOR"), QRectF(0, 0, 60, 4));
    g.footer.height = 5;
    sum(g.footer, QStringLiteral("totalFornecedor"), QStringLiteral("TOTAL"), QRectF(100, 0, 40, 4), format, &g);

    report.detail.height = 4;
    report.summary.height = 5;
    sum(report.summary, QStringLiteral("totalGeral"), QStringLiteral("TOTAL"), QRectF(100, 0, 40, 4), format);
    return g;
}

} // namespace korva::test
