#pragma once

#include "platform/core/ReplacingFile.h"
#include "platform/core/SerialWorker.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace korva::forms {

// One Office Open XML workbook written by libxlsxwriter. The writer owns its worksheets and
// formats; this object owns the writer until save() hands the file over. The writer writes a
// temporary file beside the target, which replaces the target only once saved whole: a
// workbook that is dropped unsaved, or that fails, leaves the target as it was.
//
// Rows go to temporary files as soon as a later row is started, so memory stays bounded
// whatever the row count: each worksheet takes its cells row by row, top to bottom. Every
// error code of the writer becomes an Error with the writer's own text.
//
// Written alongside, the cells (writeText, writeNumber, writeFormula, setRowLevel) are handed in
// batches to a thread of its own that puts them in the file while the caller makes the next
// ones; every other call first waits for the cells handed over. A failure there reaches the
// caller at a later call. The file is the same either way.
class XlsxWorkbook {
public:
    enum class Writing { InTurn, Alongside };

    // Throws an Error when the target is not a file that can be written (ReplacingFile).
    explicit XlsxWorkbook(const QString &fileName, Writing writing = Writing::InTurn);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook &) = delete;
    XlsxWorkbook &operator=(const XlsxWorkbook &) = delete;

    // Appends a worksheet; an empty name takes the writer's default, "Sheet" and its number.
    // Returns its index.
    int addWorksheet(const QString &name = {});

    // A cell format: a number format in the file's own notation ("#,##0.00"), bold, a font
    // size (0: the default), a thin line below. Returns its index for the writers below.
    struct Format {
        QString numberFormat;
        bool bold = false;
        double fontSize = 0;
        bool lineBelow = false;
    };
    int addFormat(const Format &format);

    // Cells by zero-based row and column; `format` -1 is the default.
    void writeText(int sheet, int row, int column, const QString &text, int format = -1);
    void writeNumber(int sheet, int row, int column, double value, int format = -1);
    // A formula ("=SUBTOTAL(9,B2:B9)") with the value it gives, which readers that do not
    // calculate show.
    void writeFormula(int sheet, int row, int column, const QString &formula, double value, int format = -1);
    // The row's outline level (0: none), set before its cells are written.
    void setRowLevel(int sheet, int row, int level);
    void setColumnWidth(int sheet, int column, double characters);
    // Rows above `row` stay in view; the rows from `firstRow` to `lastRow` have a filter
    // button on `firstRow` over columns 0 to `lastColumn`.
    void freezeRowsAbove(int sheet, int row);
    void setAutoFilter(int sheet, int firstRow, int lastRow, int lastColumn);
    // Printed landscape on A4, the columns fitted to the page's width, the row `titles` on every
    // page; outline buttons on the rows below each group.
    void setLandscapePrint(int sheet, int titles);
    // With the built-in number format 14 (date alone), 20 (time alone) or 22 (both); an
    // invalid value is the date-time 0 with format 14.
    void writeDateTime(int sheet, int row, int column, const QDateTime &value);

    // Writes the file, replacing one that exists.
    void save();

    // The serial number of a date-time: days since 30/12/1899, the time as the fraction.
    static double serial(const QDateTime &value);
    static double serial(QDate value);

private:
    struct Free {
        void operator()(lxw_workbook *workbook) const;
    };
    // A cell call, kept to be made on the writing thread.
    struct Cell {
        enum class Kind : quint8 { Text, Number, Formula, RowLevel };
        Kind kind;
        int sheet;
        int row;
        int column;
        int format;
        double value;
        QString text;
    };
    using Batch = std::vector<Cell>;
    static constexpr size_t kBatch = 4096;

    void put(Cell cell);
    // The batch to the writing thread.
    void handOver();
    void apply(const Cell &cell);
    // Every cell handed over is in the file: the writer is this thread's again.
    void settle();

    lxw_worksheet *sheet(int index) const;
    lxw_format *format(int index) const;
    lxw_format *builtInFormat(int index);

    ReplacingFile m_file;
    std::unique_ptr<lxw_workbook, Free> m_workbook;
    std::vector<lxw_worksheet *> m_sheets;
    lxw_format *m_dateFormat = nullptr;
    lxw_format *m_timeFormat = nullptr;
    lxw_format *m_dateTimeFormat = nullptr;
    std::vector<lxw_format *> m_formats; // by addFormat's index
    Batch m_batch;
    // Last, so that it ends before the writer goes.
    std::unique_ptr<SerialWorker> m_worker;
};

} // namespace korva::forms
