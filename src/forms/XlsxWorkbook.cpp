/*
 * Turns cell calls into libxlsxwriter calls on a temporary file that save() puts in place of the
 * target. The cell writers build a Cell for put, which either applies it at once or collects it in
 * m_batch for the worker thread; apply makes the library call on both paths. The two threads share
 * the library's workbook without a lock here, so public methods that touch it directly call
 * settle() first. Worksheets and formats are referred to by their index in m_sheets and m_formats.
 */
#include "forms/XlsxWorkbook.h"

#include "platform/core/Error.h"

#include <QFile>
#include <memory>
#include <utility>
#include <xlsxwriter.h>

namespace korva::forms {

namespace {

// Counting from this day gives 1 March 1900 the serial 61 (2 + 31 + 28), the number spreadsheets
// use, because they count a 29 February 1900 that did not exist.
const QDate kEpoch(1899, 12, 30);

void check(lxw_error error, const QString &fileName)
{
    if (error != LXW_NO_ERROR)
        throw Error(QStringLiteral("%1: %2").arg(fileName, QString::fromUtf8(lxw_strerror(error))));
}

} // namespace

void XlsxWorkbook::Free::operator()(lxw_workbook *workbook) const { lxw_workbook_free(workbook); }

XlsxWorkbook::XlsxWorkbook(const QString &fileName, Writing writing) : m_file(fileName)
{
    // The writer opens its file by name, when the workbook is closed: it cannot stream.
    if (m_file.temporaryName().isEmpty())
        m_file.fail(QStringLiteral("a workbook is written to a file, not to standard output"));
    const QByteArray name = QFile::encodeName(m_file.temporaryName());
    lxw_workbook_options options{};
    // Strings then go into the cells themselves rather than into a shared table that would grow in
    // memory.
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE; // a sheet of a million wide rows can pass plain zip's 4 GB
    m_workbook.reset(workbook_new_opt(name.constData(), &options));
    if (!m_workbook)
        check(LXW_ERROR_MEMORY_MALLOC_FAILED, fileName);
    m_dateFormat = builtInFormat(14);
    m_timeFormat = builtInFormat(20);
    m_dateTimeFormat = builtInFormat(22);
    // A few batches waiting bound what is held.
    if (writing == Writing::Alongside)
        m_worker = std::make_unique<SerialWorker>(4);
}

void XlsxWorkbook::put(Cell cell)
{
    if (!m_worker) {
        apply(cell);
        return;
    }
    m_batch.push_back(std::move(cell));
    if (m_batch.size() >= kBatch)
        handOver();
}

void XlsxWorkbook::handOver()
{
    // std::exchange empties m_batch for the caller's next cells, and the task owns the full batch
    // until its cells are applied.
    m_worker->post([this, batch = std::make_shared<Batch>(std::exchange(m_batch, Batch()))] {
        for (const Cell &c : *batch)
            apply(c);
    });
    m_batch.reserve(kBatch);
}

void XlsxWorkbook::settle()
{
    if (!m_worker)
        return;
    // The last batch is usually short: of 5000 cells, put has handed over 4096 and the other 904
    // go here.
    if (!m_batch.empty())
        handOver();
    m_worker->wait();
}

void XlsxWorkbook::apply(const Cell &cell)
{
    // Indexes are resolved here, possibly on the worker; addWorksheet and addFormat settle before
    // growing the vectors, so no lookup overlaps a change.
    lxw_worksheet *s = sheet(cell.sheet);
    const auto row = lxw_row_t(cell.row);
    const auto column = lxw_col_t(cell.column);
    switch (cell.kind) {
    case Cell::Kind::Text:
        check(worksheet_write_string(s, row, column, cell.text.toUtf8().constData(), format(cell.format)),
              m_file.target());
        break;
    case Cell::Kind::Number:
        check(worksheet_write_number(s, row, column, cell.value, format(cell.format)), m_file.target());
        break;
    case Cell::Kind::Formula:
        check(worksheet_write_formula_num(s, row, column, cell.text.toUtf8().constData(), format(cell.format),
                                          cell.value),
              m_file.target());
        break;
    case Cell::Kind::RowLevel: {
        lxw_row_col_options options{};
        // setRowLevel carried the level as a double in value, so 2 arrives as 2.0 and is narrowed
        // back.
        options.level = uint8_t(cell.value);
        check(worksheet_set_row_opt(s, row, LXW_DEF_ROW_HEIGHT, nullptr, &options), m_file.target());
        break;
    }
    }
}

// Without save(), cells left in m_batch are dropped, and Free releases the writer without
// producing a workbook.
XlsxWorkbook::~XlsxWorkbook() = default;

lxw_format *XlsxWorkbook::builtInFormat(int index)
{
    lxw_format *format = workbook_add_format(m_workbook.get());
    if (!format)
        check(LXW_ERROR_MEMORY_MALLOC_FAILED, m_file.target());
    format_set_num_format_index(format, uint8_t(index));
    return format;
}

int XlsxWorkbook::addWorksheet(const QString &name)
{
    settle();
    const QByteArray utf8 = name.toUtf8();
    // An empty name is passed as null below, so only a given name is checked against the writer's
    // naming rules.
    if (!name.isEmpty())
        check(workbook_validate_sheet_name(m_workbook.get(), utf8.constData()), m_file.target());
    lxw_worksheet *sheet = workbook_add_worksheet(m_workbook.get(), name.isEmpty() ? nullptr : utf8.constData());
    // Each worksheet streams its rows to a temporary file of its own.
    if (!sheet)
        check(LXW_ERROR_CREATING_TMPFILE, m_file.target());
    m_sheets.push_back(sheet);
    return int(m_sheets.size()) - 1;
}

lxw_worksheet *XlsxWorkbook::sheet(int index) const
{
    if (index < 0 || size_t(index) >= m_sheets.size())
        check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, m_file.target());
    return m_sheets[size_t(index)];
}

int XlsxWorkbook::addFormat(const Format &format)
{
    settle();
    lxw_format *added = workbook_add_format(m_workbook.get());
    if (!added)
        check(LXW_ERROR_MEMORY_MALLOC_FAILED, m_file.target());
    if (!format.numberFormat.isEmpty())
        format_set_num_format(added, format.numberFormat.toUtf8().constData());
    if (format.bold)
        format_set_bold(added);
    if (format.fontSize > 0)
        format_set_font_size(added, format.fontSize);
    if (format.lineBelow)
        format_set_bottom(added, LXW_BORDER_THIN);
    m_formats.push_back(added);
    return int(m_formats.size()) - 1;
}

// Unlike sheet(), an index out of range is no error: -1, or anything past the end, gives null, the
// writer's default format.
lxw_format *XlsxWorkbook::format(int index) const
{
    return index < 0 || size_t(index) >= m_formats.size() ? nullptr : m_formats[size_t(index)];
}

void XlsxWorkbook::writeText(int sheet, int row, int column, const QString &text, int format)
{
    put({Cell::Kind::Text, sheet, row, column, format, 0, text});
}

void XlsxWorkbook::writeNumber(int sheet, int row, int column, double value, int format)
{
    put({Cell::Kind::Number, sheet, row, column, format, value, {}});
}

void XlsxWorkbook::writeFormula(int sheet, int row, int column, const QString &formula, double value, int format)
{
    put({Cell::Kind::Formula, sheet, row, column, format, value, formula});
}

void XlsxWorkbook::setRowLevel(int sheet, int row, int level)
{
    put({Cell::Kind::RowLevel, sheet, row, 0, -1, double(level), {}});
}

void XlsxWorkbook::setColumnWidth(int sheet, int column, double characters)
{
    settle();
    check(worksheet_set_column(this->sheet(sheet), lxw_col_t(column), lxw_col_t(column), characters, nullptr),
          m_file.target());
}

void XlsxWorkbook::freezeRowsAbove(int sheet, int row)
{
    settle();
    // Column 0 freezes no columns; row 1 keeps just row 0 in view.
    worksheet_freeze_panes(this->sheet(sheet), lxw_row_t(row), 0);
}

void XlsxWorkbook::setAutoFilter(int sheet, int firstRow, int lastRow, int lastColumn)
{
    settle();
    check(worksheet_autofilter(this->sheet(sheet), lxw_row_t(firstRow), 0, lxw_row_t(lastRow), lxw_col_t(lastColumn)),
          m_file.target());
}

void XlsxWorkbook::setLandscapePrint(int sheet, int titles)
{
    settle();
    constexpr uint8_t kA4 = 9;
    lxw_worksheet *s = this->sheet(sheet);
    worksheet_set_landscape(s);
    worksheet_set_paper(s, kA4);
    // One page wide; 0 leaves the number of pages down unlimited.
    worksheet_fit_to_pages(s, 1, 0);
    check(worksheet_repeat_rows(s, lxw_row_t(titles), lxw_row_t(titles)), m_file.target());
    worksheet_outline_settings(s, LXW_TRUE, LXW_TRUE, LXW_FALSE, LXW_FALSE);
}

void XlsxWorkbook::writeDateTime(int sheet, int row, int column, const QDateTime &value)
{
    settle();
    const double number = serial(value);
    // A date equal to kEpoch counts as no date: 30/12/1899 08:30 gets the time format, 05/03/2024
    // 00:00 the date format, and 05/03/2024 08:30 the combined one.
    const bool hasDate = value.isValid() && value.date() != kEpoch;
    const bool hasTime = value.isValid() && value.time() != QTime(0, 0);
    lxw_format *format = hasTime ? (hasDate ? m_dateTimeFormat : m_timeFormat) : m_dateFormat;
    check(worksheet_write_number(this->sheet(sheet), lxw_row_t(row), lxw_col_t(column), number, format),
          m_file.target());
}

void XlsxWorkbook::save()
{
    // Applies the last cells before the workbook is closed. release() then gives up ownership, so
    // the destructor does not free the writer a second time.
    settle();
    // The writer frees itself whether or not the file could be written.
    check(workbook_close(m_workbook.release()), m_file.target());
    // Reached only when closing raised no error, so a failed write leaves the target alone.
    m_file.commit();
}

double XlsxWorkbook::serial(QDate value) { return value.isValid() ? double(kEpoch.daysTo(value)) : 0; }

double XlsxWorkbook::serial(const QDateTime &value)
{
    if (!value.isValid())
        return 0;
    // Noon on 31/12/1899 gives 1 + 43,200,000 / 86,400,000 = 1.5.
    return double(kEpoch.daysTo(value.date())) + value.time().msecsSinceStartOfDay() / 86'400'000.0;
}

} // namespace korva::forms
