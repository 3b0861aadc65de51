/*
 * Packs result rows into bytes and decodes single cells on demand. A row is built in m_row between
 * beginRow() and endRow(), which copies it into the current chunk and notes where it starts.
 * value() and isNull() go back through that start and walk over the cells before the one asked
 * for. Chunks keep alive the dictionaries their texts are in, so they can move to another store.
 * Reads fill a cache although they are const, so two threads must not read one store at once.
 */
#include "platform/db/RowStore.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace korva::db {

namespace {

constexpr qsizetype kLongText = 256;          // longer texts are never shared
constexpr size_t kDictionaryFloor = 1024;     // below this a dictionary always grows
constexpr double kExact = 9007199254740992.0; // 2^53

// Folds the sign into the lowest bit, so that small negative numbers also make short varints: 3
// becomes 6 and -3 becomes 5.
uint64_t zigzag(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }
int64_t unzigzag(uint64_t v) { return int64_t(v >> 1) ^ -int64_t(v & 1); }

// Leaves `p` just after the number, where the payload or the next cell begins. It must point at a
// number written by putVarint().
uint64_t readVarint(const uint8_t *&p)
{
    uint64_t v = 0;
    int shift = 0;
    while (true) {
        const uint8_t b = *p++;
        v |= uint64_t(b & 0x7f) << shift;
        if (!(b & 0x80))
            return v;
        shift += 7;
    }
}

} // namespace

void RowStore::reset(std::vector<Column> columns)
{
    m_columns = std::move(columns);
    // New dictionaries rather than emptied ones: chunks that absorb() moved to another store still
    // read their texts from the old ones.
    m_dicts = std::make_shared<Dictionaries>(m_columns.size());
    m_chunks.clear();
    m_chunkBase = 0;
    m_chunkCapacity = m_chunkUsed = m_chunkBytes = 0;
    m_row.clear();
    m_rowStart.clear();
    m_rowStart.shrink_to_fit();
    m_base = m_first = 0;
    m_appendColumn = 0;
    m_cachedRow = -1;
}

// Seven bits to a byte, lowest first, with the top bit set while more follow: 1000 gives 0xE8,
// 0x07.
void RowStore::putVarint(uint64_t v)
{
    while (v >= 0x80) {
        m_row.push_back(uint8_t(v) | 0x80);
        v >>= 7;
    }
    m_row.push_back(uint8_t(v));
}

void RowStore::beginRow()
{
    m_appendColumn = 0;
    m_row.clear();
}

void RowStore::endRow()
{
    if (m_chunks.empty() || m_chunkUsed + m_row.size() > m_chunkCapacity) {
        // A row is never split over two chunks: one that does not fit leaves the rest of the
        // current chunk unused, and one longer than m_chunkSize gets a chunk of exactly its size.
        m_chunkCapacity = std::max(m_chunkSize, m_row.size());
        m_chunks.push_back({std::make_unique_for_overwrite<uint8_t[]>(m_chunkCapacity), m_chunkCapacity, m_dicts});
        m_chunkBytes += m_chunkCapacity;
        m_chunkUsed = 0;
    }
    std::memcpy(m_chunks.back().bytes.get() + m_chunkUsed, m_row.data(), m_row.size());
    // Holds the chunk's running number, not its place in m_chunks, so the starts stay right when
    // chunks in front are freed and m_chunkBase rises.
    m_rowStart.push_back((m_chunkBase + m_chunks.size() - 1) << 40 | m_chunkUsed);
    m_chunkUsed += m_row.size();
    m_appendColumn = 0;
}

const RowStore::Chunk &RowStore::chunkOf(qsizetype row) const
{
    return m_chunks[size_t((m_rowStart[size_t(row - m_base)] >> 40) - m_chunkBase)];
}

const uint8_t *RowStore::rowData(qsizetype row) const
{
    return chunkOf(row).bytes.get() + (m_rowStart[size_t(row - m_base)] & ((uint64_t(1) << 40) - 1));
}

void RowStore::absorb(RowStore &&rows)
{
    Q_ASSERT(rows.m_columns.size() == m_columns.size() && rows.m_first == 0);
    for (size_t c = 0; c < m_columns.size(); ++c)
        m_columns[c].type = rows.m_columns[c].type;
    // Its chunk numbers start at 0: they follow ours.
    const uint64_t shift = (m_chunkBase + m_chunks.size()) << 40;
    m_rowStart.reserve(m_rowStart.size() + rows.m_rowStart.size());
    // Adding `shift` raises the chunk number and leaves the offset in the low 40 bits alone: where
    // two chunks were held and none freed, the other store's chunk 0 becomes chunk 2.
    for (const uint64_t start : rows.m_rowStart)
        m_rowStart.push_back(start + shift);
    for (Chunk &chunk : rows.m_chunks) {
        m_chunkBytes += chunk.capacity;
        m_chunks.push_back(std::move(chunk));
    }
    // A row appended here goes to a chunk of its own, whose texts are in our dictionaries.
    m_chunkCapacity = m_chunkUsed = 0;
    rows.reset({});
}

void RowStore::releaseBefore(qsizetype row)
{
    row = std::min(row, rowCount());
    if (row <= m_first)
        return;
    m_first = row;
    if (m_cachedRow < m_first)
        m_cachedRow = -1;
    // Every chunk before the first row held goes; the one being filled stays.
    const uint64_t keep =
        m_first < rowCount() ? m_rowStart[size_t(m_first - m_base)] >> 40 : m_chunkBase + m_chunks.size() - 1;
    const auto freed = std::min<size_t>(size_t(keep - m_chunkBase), m_chunks.size());
    for (size_t i = 0; i < freed; ++i)
        m_chunkBytes -= m_chunks[i].capacity;
    m_chunks.erase(m_chunks.begin(), m_chunks.begin() + qsizetype(freed));
    m_chunkBase += freed;
    // The row starts released are dropped once they are half of them, so each costs one move.
    const auto dropped = size_t(m_first - m_base);
    if (dropped * 2 >= m_rowStart.size()) {
        m_rowStart.erase(m_rowStart.begin(), m_rowStart.begin() + qsizetype(dropped));
        m_base = m_first;
    }
}

void RowStore::appendText(const QString &text, Dictionary &dict)
{
    // Once closed, a dictionary is not searched either: even a text it knows is written inline,
    // while cells written earlier still find theirs in `texts`.
    if (dict.open && text.size() <= kLongText) {
        const auto it = dict.index.constFind(text);
        if (it != dict.index.constEnd()) {
            m_row.push_back(DictText);
            putVarint(it.value());
            return;
        }
        // A column of mostly distinct texts gains nothing from sharing; stop indexing it.
        if (dict.texts.size() >= kDictionaryFloor && dict.texts.size() * 2 > size_t(rowCount())) {
            // With 1024 distinct texts held, a new one closes the dictionary when 2000 rows are
            // stored (2048 > 2000), but is still added when 2048 are.
            dict.open = false;
        } else {
            const auto id = uint32_t(dict.texts.size());
            dict.texts.push_back(text);
            dict.index.insert(text, id);
            m_row.push_back(DictText);
            putVarint(id);
            return;
        }
    }
    const QByteArray utf8 = text.toUtf8();
    m_row.push_back(InlineText);
    putVarint(uint64_t(utf8.size()));
    m_row.insert(m_row.end(), utf8.begin(), utf8.end());
}

void RowStore::append(const QVariant &value)
{
    // The counter picks the column's dictionary, so every column needs its append(), nulls
    // included, in column order.
    Dictionary &dict = (*m_dicts)[size_t(m_appendColumn++)];
    if (value.isNull()) {
        m_row.push_back(Null);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
        m_row.push_back(Int);
        putVarint(zigzag(value.toLongLong()));
        return;
    case QMetaType::ULongLong:
        if (value.toULongLong() <= uint64_t(INT64_MAX)) {
            m_row.push_back(Int);
            putVarint(zigzag(value.toLongLong()));
            return;
        }
        // A number above INT64_MAX does not fit the signed form, so it is stored as text and read
        // back as its digits.
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        // 12.34 gives 1234 cents, and 1234 / 100.0 is the same double again, so a two-byte varint
        // holds it. 0.125 gives 12, which would come back as 0.12, so its eight bytes are kept
        // instead. Below 2^53 the cents are exact as a double.
        const double cents = std::nearbyint(v * 100.0);
        if (std::isfinite(v) && std::fabs(cents) < kExact && cents / 100.0 == v) {
            m_row.push_back(Cents);
            putVarint(zigzag(int64_t(cents)));
        } else {
            m_row.push_back(Double);
            const size_t at = m_row.size();
            m_row.resize(at + sizeof v);
            std::memcpy(m_row.data() + at, &v, sizeof v);
        }
        return;
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDateTime dt = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        m_row.push_back(DateTime);
        // Date and clock time are stored as they read, without their zone; value() gives them back
        // marked as UTC, not converted to it.
        putVarint(zigzag(dt.date().toJulianDay() * 86400000LL + dt.time().msecsSinceStartOfDay()));
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        m_row.push_back(Bytes);
        putVarint(uint64_t(bytes.size()));
        m_row.insert(m_row.end(), bytes.begin(), bytes.end());
        return;
    }
    default:
        break;
    }
    appendText(value.toString(), dict);
}

const uint8_t *RowStore::cell(qsizetype row, int column) const
{
    const uint8_t *base = rowData(row);
    if (row != m_cachedRow) {
        m_cachedOffsets.resize(m_columns.size());
        m_cachedOffsets[0] = 0;
        m_cachedCount = 1;
        m_cachedRow = row;
    }
    // Each cell starts where the one before it ends.
    for (; m_cachedCount <= size_t(column); ++m_cachedCount) {
        const uint8_t *p = base + m_cachedOffsets[m_cachedCount - 1];
        switch (*p++) {
        case Null:
            break;
        case Double:
            p += sizeof(double);
            break;
        case InlineText:
        case Bytes: {
            const uint64_t len = readVarint(p);
            p += len;
            break;
        }
        // The remaining tags are each followed by one varint. A new tag with another payload needs
        // its own case here, or every later cell of the row is misread.
        default:
            readVarint(p);
            break;
        }
        m_cachedOffsets[m_cachedCount] = uint32_t(p - base);
    }
    return base + m_cachedOffsets[size_t(column)];
}

bool RowStore::isNull(qsizetype row, int column) const { return *cell(row, column) == Null; }

QVariant RowStore::value(qsizetype row, int column) const
{
    const uint8_t *p = cell(row, column);
    switch (*p++) {
    case Int:
        return QVariant(qlonglong(unzigzag(readVarint(p))));
    case Cents:
        return QVariant(double(unzigzag(readVarint(p))) / 100.0);
    case Double: {
        double v;
        std::memcpy(&v, p, sizeof v);
        return QVariant(v);
    }
    case DictText:
        // The dictionaries come from the row's chunk: m_dicts would be the wrong ones for rows
        // that absorb() brought in.
        return QVariant((*chunkOf(row).dicts)[size_t(column)].texts[size_t(readVarint(p))]);
    case InlineText: {
        const auto len = qsizetype(readVarint(p));
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(p), len));
    }
    case DateTime: {
        const int64_t v = unzigzag(readVarint(p));
        // Rounds down for negative values, where plain division rounds toward zero: -1 gives day
        // -1 and 86399999 ms, not a negative time of day.
        const int64_t day = v >= 0 ? v / 86400000LL : (v - 86399999LL) / 86400000LL;
        return QVariant(
            QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(v - day * 86400000LL)), Qt::UTC));
    }
    case Bytes: {
        const auto len = qsizetype(readVarint(p));
        return QVariant(QByteArray(reinterpret_cast<const char *>(p), len));
    }
    default:
        return QVariant();
    }
}

size_t RowStore::memoryUsage() const
{
    size_t bytes = m_chunkBytes + m_rowStart.capacity() * sizeof(uint64_t);
    // Chunks filled by one store share its dictionaries, so each set is counted once however many
    // chunks point to it.
    std::vector<const Dictionaries *> counted{m_dicts.get()};
    for (const Chunk &chunk : m_chunks)
        if (std::find(counted.begin(), counted.end(), chunk.dicts.get()) == counted.end())
            counted.push_back(chunk.dicts.get());
    for (const Dictionaries *dicts : counted)
        for (const Dictionary &d : *dicts)
            for (const QString &t : d.texts)
                bytes += size_t(t.capacity()) * 2 + 64; // text, hash node and slot
    return bytes;
}

} // namespace korva::db
