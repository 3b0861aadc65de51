#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace korva::test {

// Reads an Office Open XML workbook the way another program would: `unzip` takes the parts
// out of the file, and their XML is parsed here. Fails the running test (and stays empty) when
// the file is no workbook.
class XlsxReader {
public:
    struct Cell {
        QString kind; // "n" number, "s" shared text, "inlineStr", "str", ...
        QString text; // the value as written: the number's text or the string
        int numberFormat = 0;
    };
    struct Column {
        int min = 0;
        int max = 0;
        double width = 0;
    };

    explicit XlsxReader(const QString &fileName);

    // Worksheet names in workbook order.
    const QStringList &sheetNames() const { return m_sheetNames; }
    // The cells of a worksheet by reference ("A1", "B2", ...).
    QMap<QString, Cell> cells(int sheet) const;
    // Column widths set on a worksheet.
    QList<Column> columns(int sheet) const;
    // Width of the 1-based column; 0 when none is set.
    double columnWidth(int sheet, int column) const;

private:
    QByteArray part(const QString &name) const;
    QString sheetPart(int sheet) const;

    QString m_fileName;
    QStringList m_sheetNames;
    QStringList m_sheetParts;
    QStringList m_sharedStrings;
    QList<int> m_styleFormats; // number format of each cell style
};

} // namespace korva::test
