/*
 * Builds an xlsx workbook by writing flat OpenDocument XML and having LibreOffice convert it.
 * Cells gather in m_pending until flush turns them into row elements in a temporary file; rows
 * already flushed can't be changed. writeDocument puts the head, styles and columns around those
 * rows, and saveAs converts the result and copies it to the target. Rows and columns count from 1.
 * Saving closes the rows file, so it comes last, after the final cell.
 */
#include "forms/CalcTable.h"

#include "platform/core/Error.h"
#include "platform/core/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <QXmlStreamWriter>

namespace korva::forms {

namespace {

// The width of "0" in Liberation Sans (1139 of 2048 units) at 10 pt, in inches.
constexpr double kDigitWidthInches = 1139.0 / 2048.0 * 10.0 / 72.0;
// In milliseconds, as waitForFinished takes it: 30 minutes are 1,800,000.
constexpr int kConversionLimitMs = 30 * 60 * 1000;

// A bare name, so the system's search path decides which program runs.
const QString kProgram = QStringLiteral("soffice");

// Text of a paragraph: runs of blanks, tabs and line breaks are elements of their own, and
// characters XML cannot carry are left out.
void writeParagraph(QXmlStreamWriter &xml, const QString &text)
{
    xml.writeStartElement(QStringLiteral("text:p"));
    QString run;
    qsizetype i = 0;
    // Plain characters gather in run and must be written before any element that follows them, or
    // text and elements would change places.
    auto flushRun = [&] {
        if (!run.isEmpty())
            xml.writeCharacters(run);
        run.clear();
    };
    while (i < text.size()) {
        const QChar c = text[i];
        // OpenDocument readers collapse repeated blanks and drop those at a paragraph's ends, so
        // these become a counted element. "a b" keeps its blank as plain text, while "a  b"
        // becomes "a", an element with count 2, and "b".
        if (c == QLatin1Char(' ') && (i == 0 || i + 1 == text.size() || text[i + 1] == QLatin1Char(' '))) {
            qsizetype blanks = 0;
            while (i < text.size() && text[i] == QLatin1Char(' ')) {
                ++blanks;
                ++i;
            }
            flushRun();
            xml.writeEmptyElement(QStringLiteral("text:s"));
            xml.writeAttribute(QStringLiteral("text:c"), QString::number(blanks));
            // The inner loop already stands on the next character; the increment at the end would
            // skip it.
            continue;
        }
        if (c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
            flushRun();
            xml.writeEmptyElement(c == QLatin1Char('\n') ? QStringLiteral("text:line-break")
                                                         : QStringLiteral("text:tab"));
        } else if (c.unicode() >= 0x20) {
            // Other control characters fall through unwritten, so a carriage return before a line
            // feed vanishes and the pair gives one line break.
            run += c;
        }
        ++i;
    }
    flushRun();
    xml.writeEndElement();
}

// Fixed notation with a decimal point whatever the locale: a width of 10 characters is 10 *
// 0.07724 and becomes "0.7724in".
QString inches(double value) { return QString::number(value, 'f', 4) + QStringLiteral("in"); }

} // namespace

// Opens the rows file for the table's whole filling phase. The writer on it starts no document,
// because the file holds bare row elements that are valid only once writeDocument wraps them.
CalcTable::CalcTable()
{
    if (!m_folder.isValid())
        throw Error(QStringLiteral("No temporary folder for the spreadsheet: %1").arg(m_folder.errorString()));
    m_rowsFile = std::make_unique<QFile>(m_folder.filePath(QStringLiteral("rows.xml")));
    if (!m_rowsFile->open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("%1: %2").arg(m_rowsFile->fileName(), m_rowsFile->errorString()));
    m_rows = std::make_unique<QXmlStreamWriter>(m_rowsFile.get());
}

CalcTable::~CalcTable() = default;

// Columns that were never sized or used, and numbers below 1, report the standard width instead of
// failing.
double CalcTable::columnWidth(int column) const
{
    return column >= 1 && size_t(column) <= m_widths.size() ? m_widths[size_t(column - 1)] : kStandardWidth;
}

void CalcTable::setColumnWidth(int column, double characters)
{
    if (column < 1)
        throw Error(QStringLiteral("Column %1 is outside the sheet").arg(column));
    // Columns skipped on the way get the standard width: sizing column 5 first also creates
    // entries for 1 to 4.
    if (m_widths.size() < size_t(column))
        m_widths.resize(size_t(column), kStandardWidth);
    m_widths[size_t(column - 1)] = characters;
}

// Accepts a cell only below the last flushed row, as earlier rows are already in the file. Setting
// the same cell again before a flush replaces it. The width list grows along, so that each used
// column gets a style and a column element in the document.
void CalcTable::set(int row, int column, Cell cell)
{
    if (row <= m_rowsWritten || column < 1)
        throw Error(QStringLiteral("Cell (%1, %2) is outside the rows still open").arg(row).arg(column));
    if (m_widths.size() < size_t(column))
        m_widths.resize(size_t(column), kStandardWidth);
    m_pending[row][column] = std::move(cell);
}

void CalcTable::setText(int row, int column, const QString &text) { set(row, column, {Kind::Text, text}); }

// 17 significant digits are enough to read back the very same double; 0.1 is therefore written as
// 0.10000000000000001.
void CalcTable::setNumber(int row, int column, double value)
{
    set(row, column, {Kind::Number, QString::number(value, 'g', 17)});
}

// The ISO form, yyyy-MM-dd, is what the date attribute requires; the display order comes from the
// cell's style.
void CalcTable::setDate(int row, int column, QDate value)
{
    set(row, column, {Kind::Date, value.toString(Qt::ISODate)});
}

// The attributes must come before the paragraph, because the writer accepts them only straight
// after the start of an element.
void CalcTable::writeCell(const Cell &cell)
{
    QXmlStreamWriter &xml = *m_rows;
    xml.writeStartElement(QStringLiteral("table:table-cell"));
    switch (cell.kind) {
    case Kind::Number:
        xml.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("float"));
        xml.writeAttribute(QStringLiteral("office:value"), cell.value);
        break;
    case Kind::Date:
        xml.writeAttribute(QStringLiteral("table:style-name"), QStringLiteral("ceDate"));
        xml.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("date"));
        xml.writeAttribute(QStringLiteral("office:date-value"), cell.value);
        break;
    case Kind::Text:
        xml.writeAttribute(QStringLiteral("office:value-type"), QStringLiteral("string"));
        break;
    }
    // A date's paragraph stays empty, leaving its display to the ceDate style; numbers and texts
    // repeat their value here.
    writeParagraph(xml, cell.kind == Kind::Date ? QString() : cell.value);
    xml.writeEndElement();
}

// Moves the gathered rows to the file and so closes them to further changes. Rows and cells have
// to come in ascending order, since the file gives no positions, just a sequence with counted
// gaps.
void CalcTable::flush()
{
    QXmlStreamWriter &xml = *m_rows;
    for (const auto &[row, cells] : m_pending) {
        // Skipped rows shrink to one element with a count: after row 3, a first cell in row 7
        // gives 7 - 3 - 1 = 3 empty rows. That element still needs a cell inside it.
        if (row > m_rowsWritten + 1) {
            xml.writeStartElement(QStringLiteral("table:table-row"));
            xml.writeAttribute(QStringLiteral("table:number-rows-repeated"), QString::number(row - m_rowsWritten - 1));
            xml.writeEmptyElement(QStringLiteral("table:table-cell"));
            xml.writeEndElement();
        }
        xml.writeStartElement(QStringLiteral("table:table-row"));
        int column = 1;
        for (const auto &[at, cell] : cells) {
            // column is the next position not yet written. With cells in 2 and 5, one empty cell
            // goes before the first, then column is 3 and 5 - 3 = 2 empty cells go before the
            // second.
            if (at > column) {
                xml.writeEmptyElement(QStringLiteral("table:table-cell"));
                xml.writeAttribute(QStringLiteral("table:number-columns-repeated"), QString::number(at - column));
            }
            writeCell(cell);
            column = at + 1;
        }
        xml.writeEndElement();
        m_rowsWritten = row;
    }
    m_pending.clear();
    // The XML calls above return nothing, so a failed write is noticed through the file's error
    // state.
    if (m_rowsFile->error() != QFileDevice::NoError)
        throw Error(QStringLiteral("%1: %2").arg(m_rowsFile->fileName(), m_rowsFile->errorString()));
}

// Writes the complete flat document. Since the rows are copied in as raw bytes, the elements
// around them must leave the table open at exactly that point.
void CalcTable::writeDocument(const QString &fileName)
{
    // Pending rows go out first, then closing empties the file's buffer, so that reading it back
    // by name below finds the rows complete.
    flush();
    m_rowsFile->close();
    QFile document(fileName);
    if (!document.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("%1: %2").arg(fileName, document.errorString()));
    QXmlStreamWriter xml(&document);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("office:document"));
    // Element names are written with their prefixes as plain text, so the prefixes are declared by
    // hand. The rows file uses office, table and text without declaring them and depends on this
    // root element for their meaning.
    for (const auto &[prefix, uri] : std::initializer_list<std::pair<const char *, const char *>>{
             {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
             {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
             {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
             {"table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
             {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
             {"number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"}})
        xml.writeAttribute(QStringLiteral("xmlns:") + QLatin1String(prefix), QLatin1String(uri));
    xml.writeAttribute(QStringLiteral("office:version"), QStringLiteral("1.2"));
    xml.writeAttribute(QStringLiteral("office:mimetype"),
                       QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"));

    // The sheet's font, whose "0" measures the widths.
    xml.writeStartElement(QStringLiteral("office:styles"));
    xml.writeStartElement(QStringLiteral("style:default-style"));
    xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-cell"));
    xml.writeEmptyElement(QStringLiteral("style:text-properties"));
    xml.writeAttribute(QStringLiteral("style:font-name"), QStringLiteral("Liberation Sans"));
    xml.writeAttribute(QStringLiteral("fo:font-family"), QStringLiteral("'Liberation Sans'"));
    xml.writeAttribute(QStringLiteral("fo:font-size"), QStringLiteral("10pt"));
    xml.writeEndElement();
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("office:automatic-styles"));
    // Dates as the module's short date, dd/mm/yyyy.
    xml.writeStartElement(QStringLiteral("number:date-style"));
    xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("NDate"));
    // The long style gives two digits for day and month and four for the year.
    auto part = [&xml](const char *name) {
        xml.writeEmptyElement(QStringLiteral("number:") + QLatin1String(name));
        xml.writeAttribute(QStringLiteral("number:style"), QStringLiteral("long"));
    };
    auto slash = [&xml] { xml.writeTextElement(QStringLiteral("number:text"), QStringLiteral("/")); };
    part("day");
    slash();
    part("month");
    slash();
    part("year");
    xml.writeEndElement();
    xml.writeEmptyElement(QStringLiteral("style:style"));
    xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("ceDate"));
    xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-cell"));
    xml.writeAttribute(QStringLiteral("style:data-style-name"), QStringLiteral("NDate"));
    // Column styles are named co1, co2 and so on from the position in m_widths; the column
    // elements further down build the same names, so both loops must stay in step.
    for (size_t column = 0; column < m_widths.size(); ++column) {
        xml.writeStartElement(QStringLiteral("style:style"));
        xml.writeAttribute(QStringLiteral("style:name"), QStringLiteral("co%1").arg(column + 1));
        xml.writeAttribute(QStringLiteral("style:family"), QStringLiteral("table-column"));
        xml.writeEmptyElement(QStringLiteral("style:table-column-properties"));
        xml.writeAttribute(QStringLiteral("style:column-width"), inches(m_widths[column] * kDigitWidthInches));
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("office:body"));
    xml.writeStartElement(QStringLiteral("office:spreadsheet"));
    xml.writeStartElement(QStringLiteral("table:table"));
    xml.writeAttribute(QStringLiteral("table:name"), QStringLiteral("Sheet1"));
    for (size_t column = 0; column < m_widths.size(); ++column) {
        xml.writeEmptyElement(QStringLiteral("table:table-column"));
        xml.writeAttribute(QStringLiteral("table:style-name"), QStringLiteral("co%1").arg(column + 1));
    }
    // The rows written so far, as they stand.
    xml.writeCharacters(QString());
    // The call above ends the tag the writer still holds open; bytes sent straight to the device
    // would otherwise land inside it.
    QFile rows(m_rowsFile->fileName());
    if (!rows.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1: %2").arg(rows.fileName(), rows.errorString()));
    // Copied in pieces of 1 MiB, so memory use does not grow with the number of rows.
    while (!rows.atEnd())
        document.write(rows.read(1 << 20));
    // Closes table, spreadsheet and body; the end of the document closes the root.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // Flushing pushes out buffered bytes, so a full disk shows up here and not as a cut-off
    // document in the conversion.
    if (!document.flush() || document.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("%1: %2").arg(fileName, document.errorString()));
}

// Blocks the calling thread while the conversion runs. The target is not opened until a converted
// workbook exists, so a failed conversion leaves a file already at path as it was.
void CalcTable::saveAs(const QString &path)
{
    // The converter names its result after this file, hence tabela.xlsx below; the two names must
    // change together.
    const QString document = m_folder.filePath(QStringLiteral("tabela.fods"));
    writeDocument(document);
    const QString output = m_folder.filePath(QStringLiteral("saida"));
    const QString profile = m_folder.filePath(QStringLiteral("perfil"));
    if (!QDir().mkpath(output) || !QDir().mkpath(profile))
        throw Error(QStringLiteral("No temporary folder for the spreadsheet application"));

    QProcess calc;
    // With no input to read, the program can't sit waiting for an answer; merging the channels
    // puts its error output into the messages read below.
    calc.setStandardInputFile(QProcess::nullDevice());
    calc.setProcessChannelMode(QProcess::MergedChannels);
    // A profile of its own makes it a new instance, never one the user has open.
    calc.start(kProgram,
               {QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                QStringLiteral("--nolockcheck"),
                QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
                QStringLiteral("--convert-to"), QStringLiteral("xlsx:Calc MS Excel 2007 XML"),
                QStringLiteral("--outdir"), output, document});
    if (!calc.waitForStarted())
        throw Error(QStringLiteral("The spreadsheet application (%1) could not be started: %2")
                        .arg(kProgram, calc.errorString()));
    // After the time limit the process is killed and waited for, so it has ended before the
    // exception unwinds calc and the folder's files.
    if (!calc.waitForFinished(kConversionLimitMs)) {
        calc.kill();
        calc.waitForFinished();
        throw Error(QStringLiteral("The spreadsheet application (%1) did not finish the workbook").arg(kProgram));
    }
    const QString messages = QString::fromLocal8Bit(calc.readAll()).trimmed();
    QFile written(QDir(output).filePath(QStringLiteral("tabela.xlsx")));
    // A clean exit alone does not prove a workbook was written, so the result must also open; the
    // output read before goes into the message.
    if (calc.exitStatus() != QProcess::NormalExit || calc.exitCode() != 0 || !written.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("The spreadsheet application (%1) did not save the workbook: %2").arg(kProgram, messages));

    ReplacingFile target(path);
    QFile copy;
    // The descriptor belongs to target, so copy must not close it when it goes out of scope.
    if (!copy.open(target.descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        target.fail(copy.errorString());
    while (!written.atEnd()) {
        if (copy.write(written.read(1 << 20)) < 0)
            target.fail(copy.errorString());
    }
    // copy has its own buffer; without this flush the last bytes could still be in it when target
    // commits.
    if (!copy.flush())
        target.fail(copy.errorString());
    target.commit();
}

} // namespace korva::forms
