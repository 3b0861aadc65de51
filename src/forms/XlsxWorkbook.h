#pragma once

#include "platform/core/ReplacingFile.h"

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
class XlsxWorkbook {
public:
    // Throws an Error when the target is not a file that can be written (ReplacingFile).
    explicit XlsxWorkbook(const QString &fileName);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook &) = delete;
    XlsxWorkbook &operator=(const XlsxWorkbook &) = delete;

    // Appends a worksheet; an empty name takes the writer's default, "Sheet" and its number.
    // Returns its index.
    int addWorksheet(const QString &name = {});

    // Cells by zero-based row and column.
    void writeText(int sheet, int row, int column, const QString &text);
    void writeNumber(int sheet, int row, int column, double value);
    // With the built-in number format 14 (date alone), 20 (time alone) or 22 (both); an
    // invalid value is the date-time 0 with format 14.
    void writeDateTime(int sheet, int row, int column, const QDateTime &value);

    // Writes the file, replacing one that exists.
    void save();

    // The serial number of a date-time: days since 30/12/1899, the time as the fraction.
    static double serial(const QDateTime &value);

private:
    struct Free {
        void operator()(lxw_workbook *workbook) const;
    };

    lxw_worksheet *sheet(int index) const;
    lxw_format *builtInFormat(int index);

    ReplacingFile m_file;
    std::unique_ptr<lxw_workbook, Free> m_workbook;
    std::vector<lxw_worksheet *> m_sheets;
    lxw_format *m_dateFormat = nullptr;
    lxw_format *m_timeFormat = nullptr;
    lxw_format *m_dateTimeFormat = nullptr;
};

} // namespace korva::forms
