#pragma once

#include "platform/core/ReplacingFile.h"
#include "report/AnaliticoLayouts.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace korva::db {
class Field;
class Query;
} // namespace korva::db

namespace korva::report {

// The report's item rows as CSV (RFC 4180): UTF-8 without a byte-order mark, lines ended by
// CR LF, a header line with the layout's column titles, then one line per item row of the
// report query in the layout's column order, and no group or total lines. Amounts and
// quantities are numbers with a decimal point and the decimals they print with (2 and 3),
// codes whole numbers where they are digits, dates ISO 8601 (yyyy-mm-dd). A field holding a
// comma, a quote or a line break is quoted, its quotes doubled. The file replaces its target
// only when whole (ReplacingFile; "-" is standard output).
class ReportCsv {
public:
    ReportCsv(const QString &arquivo, QList<AnaliticoLayouts::Coluna> colunas);

    // The current row of `relatorio`; `contas` is its note's account text.
    void linha(db::Query &relatorio, const QString &contas);
    // Writes what is left and puts the file in place.
    void concluir();

    // A code held as a whole number (digits, in a number or a text); nullopt for one held as
    // text that is no such number. The workbook reads codes the same way.
    static std::optional<qint64> codigo(const db::Field &field);

    // One value as a field of the file.
    static QString texto(const AnaliticoLayouts::Coluna &coluna, db::Query &relatorio, int indice,
                         const QString &contas);

private:
    void campo(const QString &text, bool primeiro);
    void escrever();

    ReplacingFile m_arquivo;
    QList<AnaliticoLayouts::Coluna> m_colunas;
    QList<int> m_indices; // of each column's field in the query; -1 for the accounts
    QByteArray m_buffer;
};

} // namespace korva::report
