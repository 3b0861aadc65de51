/*
 * Unpacks a workbook's XML parts with unzip and turns them into sheet names, cells and column
 * widths that a test can compare. The constructor loads what the sheets share: their names and
 * part paths, the shared strings and the number format of each style. Cell and column queries then
 * read the sheet's part afresh on every call, and cells resolve their indexes against those lists.
 * Each parsing loop stops at the end of the document or at the first XML error, so an empty or
 * broken part gives an empty or partial result.
 */
#include "XlsxReader.h"

#include <QProcess>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace korva::test {

namespace {

// The text of an element and its descendants, at the reader's start element.
QString elementText(QXmlStreamReader &xml) { return xml.readElementText(QXmlStreamReader::IncludeChildElements); }

} // namespace

XlsxReader::XlsxReader(const QString &fileName) : m_fileName(fileName)
{
    // Relationship ids to their parts, then the sheets in workbook order.
    QMap<QString, QString> targets;
    QXmlStreamReader rels(part(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == QLatin1String("Relationship"))
            targets.insert(rels.attributes().value(QLatin1String("Id")).toString(),
                           rels.attributes().value(QLatin1String("Target")).toString());
    }
    QXmlStreamReader workbook(part(QStringLiteral("xl/workbook.xml")));
    while (!workbook.atEnd()) {
        workbook.readNext();
        if (workbook.isStartElement() && workbook.name() == QLatin1String("sheet")) {
            m_sheetNames << workbook.attributes().value(QLatin1String("name")).toString();
            // A target with a leading slash counts from the root of the package, any other from
            // xl/. Both /xl/worksheets/sheet1.xml and worksheets/sheet1.xml become
            // xl/worksheets/sheet1.xml, the name unzip needs.
            QString target = targets.value(workbook.attributes().value(QLatin1String("r:id")).toString());
            if (target.startsWith(QLatin1Char('/')))
                target.remove(0, 1);
            else
                target.prepend(QStringLiteral("xl/"));
            // Added in step with m_sheetNames, so one sheet index serves both lists.
            m_sheetParts << target;
        }
    }
    EXPECT_FALSE(m_sheetNames.isEmpty()) << "no worksheets in " << fileName.toStdString();

    const QByteArray shared = part(QStringLiteral("xl/sharedStrings.xml"));
    QXmlStreamReader strings(shared);
    while (!strings.atEnd()) {
        strings.readNext();
        if (strings.isStartElement() && strings.name() == QLatin1String("si"))
            m_sharedStrings << elementText(strings);
    }

    QXmlStreamReader styles(part(QStringLiteral("xl/styles.xml")));
    bool inCellXfs = false;
    while (!styles.atEnd()) {
        styles.readNext();
        // Other style lists hold xf elements too, but a cell's style number counts only those in
        // cellXfs. The flag is set at its start tag and cleared at its end tag.
        if (styles.name() == QLatin1String("cellXfs"))
            inCellXfs = styles.isStartElement();
        else if (inCellXfs && styles.isStartElement() && styles.name() == QLatin1String("xf"))
            m_styleFormats << styles.attributes().value(QLatin1String("numFmtId")).toInt();
    }
}

QByteArray XlsxReader::part(const QString &name) const
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), m_fileName, name});
    // Reports only a process that did not start or finish in time. The exit code is not looked at.
    EXPECT_TRUE(unzip.waitForFinished()) << "unzip did not run";
    return unzip.readAllStandardOutput();
}

QString XlsxReader::sheetPart(int sheet) const
{
    return sheet >= 0 && sheet < m_sheetParts.size() ? m_sheetParts[sheet] : QString();
}

QMap<QString, XlsxReader::Cell> XlsxReader::cells(int sheet) const
{
    QMap<QString, Cell> found;
    QXmlStreamReader xml(part(sheetPart(sheet)));
    QString reference;
    Cell cell;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("c")) {
            reference = xml.attributes().value(QLatin1String("r")).toString();
            cell = Cell{};
            cell.kind = xml.attributes().value(QLatin1String("t")).toString();
            if (cell.kind.isEmpty())
                cell.kind = QStringLiteral("n");
            const int style = xml.attributes().value(QLatin1String("s")).toInt();
            // A cell without a style attribute reads as style 0, the first entry. A style past the
            // end of the list gives format 0.
            cell.numberFormat = style < m_styleFormats.size() ? m_styleFormats[style] : 0;
            found.insert(reference, cell);
        } else if (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("is")) {
            QString text = elementText(xml);
            // For kind "s" the value is an index into the shared strings: 2 stands for the third
            // one. An index outside the list gives an empty text.
            if (found[reference].kind == QLatin1String("s"))
                text = m_sharedStrings.value(text.toInt());
            found[reference].text = text;
        }
    }
    return found;
}

QList<XlsxReader::Column> XlsxReader::columns(int sheet) const
{
    QList<Column> found;
    QXmlStreamReader xml(part(sheetPart(sheet)));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("col"))
            found << Column{xml.attributes().value(QLatin1String("min")).toInt(),
                            xml.attributes().value(QLatin1String("max")).toInt(),
                            xml.attributes().value(QLatin1String("width")).toDouble()};
    }
    return found;
}

double XlsxReader::columnWidth(int sheet, int column) const
{
    // One entry can cover a run of columns: with min 2, max 4 and width 12, column 3 gives 12. The
    // first entry that matches wins.
    for (const Column &c : columns(sheet))
        if (c.min <= column && column <= c.max)
            return c.width;
    return 0;
}

} // namespace korva::test
