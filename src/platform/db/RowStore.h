#pragma once

#include "platform/db/FieldType.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

namespace korva::db {

// The rows of an open query, held compactly: each row is a run of bytes in one buffer
// (a tag per cell, integers as varints, amounts in cents when exact, repeated texts of a
// column as an index into that column's dictionary), so a million rows cost no heap
// object per value. Rows before a point may be released: the rest keep their indexes. Rows
// appended to another store (on another thread, say) may be moved in whole (absorb).
class RowStore {
public:
    struct Column {
        QString name;
        FieldType type = FieldType::Unknown;
    };

    // Rows live in chunks of `chunkBytes` (more for a longer row).
    explicit RowStore(size_t chunkBytes = size_t(4) << 20) : m_chunkSize(chunkBytes) {}

    void reset(std::vector<Column> columns);
    const std::vector<Column> &columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    // Rows appended so far, released ones included: the index the next row gets.
    qsizetype rowCount() const { return m_base + qsizetype(m_rowStart.size()); }
    // The first row still held; those before it were released.
    qsizetype firstHeldRow() const { return m_first; }
    // Drops the rows before `row` (at most every row appended), freeing the chunks that held
    // only them. Reading a released row is the caller's to prevent.
    void releaseBefore(qsizetype row);

    // Appends a row cell by cell: beginRow, one append per column, endRow.
    void beginRow();
    void append(const QVariant &value);
    void endRow();

    // Refines a column's type from its values where the driver could not tell.
    void setColumnType(int column, FieldType type) { m_columns[size_t(column)].type = type; }

    // Moves every row of `rows` (same columns, none released) after these, without copying
    // them, and takes its column types, which its values may have refined. `rows` is left empty.
    void absorb(RowStore &&rows);

    QVariant value(qsizetype row, int column) const;
    bool isNull(qsizetype row, int column) const;

    // Bytes held by the rows and dictionaries (for measurements).
    size_t memoryUsage() const;

private:
    enum Tag : uint8_t { Null, Int, Double, Cents, DictText, InlineText, DateTime, Bytes };
    struct Dictionary {
        QHash<QString, uint32_t> index;
        std::vector<QString> texts;
        bool open = true;
    };
    using Dictionaries = std::vector<Dictionary>; // a column's each
    // Rows live in chunks that never move, so growth costs no copy of what is held. A chunk's
    // shared texts are in the dictionaries of the store its rows were appended to.
    struct Chunk {
        std::unique_ptr<uint8_t[]> bytes;
        size_t capacity;
        std::shared_ptr<const Dictionaries> dicts;
    };

    const Chunk &chunkOf(qsizetype row) const;
    const uint8_t *rowData(qsizetype row) const;
    const uint8_t *cell(qsizetype row, int column) const;
    void appendText(const QString &text, Dictionary &dict);
    void putVarint(uint64_t v);

    size_t m_chunkSize;
    std::vector<Column> m_columns;
    std::shared_ptr<Dictionaries> m_dicts = std::make_shared<Dictionaries>();
    std::vector<Chunk> m_chunks;
    uint64_t m_chunkBase = 0; // number of m_chunks[0]: those before it were freed
    size_t m_chunkCapacity = 0;
    size_t m_chunkUsed = 0;
    size_t m_chunkBytes = 0;
    std::vector<uint8_t> m_row;       // the row being appended
    std::vector<uint64_t> m_rowStart; // chunk number << 40 | offset, from row m_base on
    qsizetype m_base = 0;             // row of m_rowStart[0]
    qsizetype m_first = 0;            // first row held (m_base or after it)
    int m_appendColumn = 0;
    // Cell offsets of the last row read, found as far as the columns asked for, so reading a
    // whole row is linear and reading one early cell of many rows is short.
    mutable qsizetype m_cachedRow = -1;
    mutable std::vector<uint32_t> m_cachedOffsets; // one per column, the first m_cachedCount found
    mutable size_t m_cachedCount = 0;
};

} // namespace korva::db
