#pragma once

#include <QDate>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <vector>

class QFile;
class QXmlStreamWriter;

namespace korva::forms {

// A table of typed cells built for a spreadsheet application and saved by it: the cells go
// into an OpenDocument spreadsheet, which a newly started LibreOffice, running headless with
// a profile of its own, saves as an Office Open XML workbook. Rows, columns and widths are
// numbered from 1 as the spreadsheet does, and widths are in characters (the width of "0" in
// the sheet's font, Liberation Sans 10 pt); a column starts 8.43 characters wide.
//
// Finished rows are written to a temporary file by flush(), so the table holds only the rows
// still being filled; rows flushed later must come below those flushed before.
class CalcTable {
public:
    CalcTable();
    ~CalcTable();
    CalcTable(const CalcTable &) = delete;
    CalcTable &operator=(const CalcTable &) = delete;

    static constexpr double kStandardWidth = 8.43;

    double columnWidth(int column) const;
    void setColumnWidth(int column, double characters);

    void setText(int row, int column, const QString &text);
    void setNumber(int row, int column, double value);
    void setDate(int row, int column, QDate value);

    // Writes the rows held so far.
    void flush();

    // The workbook at `path` (replaced when it exists): the program is started with an
    // argument list, and its workbook replaces the path only once copied whole beside it
    // (ReplacingFile).
    void saveAs(const QString &path);

private:
    enum class Kind { Text, Number, Date };
    struct Cell {
        Kind kind;
        QString value;
    };

    void set(int row, int column, Cell cell);
    void writeCell(const Cell &cell);
    void writeDocument(const QString &fileName);

    QTemporaryDir m_folder;
    std::unique_ptr<QFile> m_rowsFile;
    std::unique_ptr<QXmlStreamWriter> m_rows;
    int m_rowsWritten = 0;
    std::map<int, std::map<int, Cell>> m_pending;
    std::vector<double> m_widths;
};

} // namespace korva::forms
