/*
 * Turns a report's rows into pages, one for each call of next(). The work is a queue of small
 * events (move to a row, add it to the sums, reset groups, print a band, finish): queueMore() adds
 * the events of one row at a time and next() takes them from the front. A band is laid out in its
 * own coordinates into one shared buffer, then copied onto the page if it fits; if not, its event
 * stays at the front and opens the next page. Sums, the elements' last texts and waiting outline
 * entries carry over from page to page.
 */
#include "platform/reporting/PageGenerator.h"

#include "platform/core/Error.h"
#include "platform/reporting/DataText.h"
#include "platform/reporting/Dataset.h"
#include "platform/reporting/Label.h"
#include "platform/reporting/Line.h"
#include "platform/reporting/Memo.h"
#include "platform/reporting/Picture.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/Sum.h"
#include "platform/reporting/SystemVariable.h"
#include "platform/text/Conversions.h"
#include "platform/text/DisplayFormat.h"

#include <algorithm>
#include <cmath>

namespace korva::reporting {

namespace {
// Slack in comparisons of lengths, so that a band or text that fills its room exactly is not
// refused for a rounding error.
constexpr double kEpsilon = 1e-6;
constexpr double kSmallestPoints = 1.0; // a text printed whole shrinks no further

// A value summed: null counts as 0, text is read with the module's format settings.
double number(const QVariant &value, const QString &field)
{
    if (value.isNull())
        return 0.0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return value.toDouble();
    case QMetaType::QString:
        return text::parseFloat(value.toString());
    // Other types, a bool or a date for instance, are refused rather than added by some silent
    // conversion.
    default:
        throw ConversionError(QStringLiteral("Field '%1' cannot be read as a number").arg(field));
    }
}
} // namespace

// A band laid out in millimetres from its own top left corner, before it has a place on a page.
// One instance serves every band in turn: clear() empties the vectors but keeps their capacity, so
// laying out row after row seldom allocates for them.
struct PageGenerator::Placed {
    struct Text {
        double x, y, width;
        quint16 font;
        QString text;
    };
    double height = 0;
    bool printed = false; // false: the band was hidden and takes no room
    std::vector<Text> texts;
    std::vector<Page::Rule> rules;
    std::vector<Page::Fill> fills;
    std::vector<Page::Image> images;

    void clear()
    {
        height = 0;
        printed = false;
        texts.clear();
        rules.clear();
        fills.clear();
        images.clear();
    }
};

PageGenerator::PageGenerator(Report &report, TextMeasurer &measurer, Rows rows)
    : m_report(report), m_measurer(measurer), m_rows(rows), m_placed(std::make_unique<Placed>())
{
    start();
}

PageGenerator::~PageGenerator() = default;

// Keeps m_row equal to the row the dataset stands on. The result is not looked at, so the row must
// be one that an earlier move has already reached.
void PageGenerator::moveTo(qsizetype row)
{
    m_dataset->moveTo(row);
    m_row = row;
}

void PageGenerator::start()
{
    // Taken once, so that a date or time printed on several pages reads the same on each.
    m_printTime = text::currentDateTime();
    for (Band *band : m_report.bands())
        for (const auto &element : band->elements()) {
            if (element->kind() == Element::Kind::Sum) {
                m_sums.push_back(static_cast<Sum *>(element.get()));
            } else if (element->kind() == Element::Kind::DataText) {
                if (const Group *group = static_cast<const DataText &>(*element).resetGroup)
                    m_resets.emplace_back(element.get(), group);
            }
        }
    m_sumValues.assign(m_sums.size(), 0.0);
    // Levels count only the groups that have outline fields: of three groups where the middle one
    // has none, the levels are 0, -1 and 1.
    int outlined = 0;
    for (const auto &group : m_report.groups())
        m_outlineLevels.push_back(group->outlineFields.isEmpty() ? -1 : outlined++);
    // Runs before the dataset is fetched, so a dataset that the handler sets is the one printed.
    if (m_report.beforePrint)
        m_report.beforePrint(m_report);
    m_dataset = m_report.dataset();
    if (m_dataset)
        m_hasRows = m_dataset->moveTo(0);
}

// Looks each column up by name once and keeps its index for the whole output, so the dataset's
// columns must not change places while pages are being laid out.
int PageGenerator::fieldIndex(const QString &field)
{
    const auto it = m_fieldIndex.constFind(field);
    if (it != m_fieldIndex.constEnd())
        return it.value();
    if (!m_dataset)
        throw Error(QStringLiteral("Report %1 has no data to read field '%2' from").arg(m_report.name(), field));
    const int index = m_dataset->columnIndex(field);
    m_fieldIndex.insert(field, index);
    return index;
}

// Parses each format once. The map holds the formats through pointers, so one stays at its address
// when others are added; fieldText() relies on that, keeping the address from row to row.
const text::DisplayFormat &PageGenerator::displayFormat(const QString &format)
{
    auto it = m_formats.find(format);
    if (it == m_formats.end())
        it = m_formats.emplace(format, std::make_unique<text::DisplayFormat>(text::DisplayFormat::parse(format))).first;
    return *it->second;
}

// Gives a field's text in the current row. `last` remembers the column, the parsed format and the
// last value with its text: another field drops all of them, another format only the value and its
// text.
QString PageGenerator::fieldText(FieldText &last, const QString &field, const QString &format)
{
    // An element's texts are the same strings from row to row: telling them by their data is
    // enough, and saves a lookup per value.
    auto same = [](const QString &a, const QString &b) {
        return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
    };
    if (last.field < 0 || !same(last.fieldName, field))
        last = FieldText{field, fieldIndex(field)};
    // The column has been looked up by now, so a wrong field name throws even when there is no row
    // to print.
    if (!m_hasRows)
        return QString();
    if (!last.format || !same(last.formatText, format)) {
        // The kept text was written in the old format, so it must go even if the value stays the
        // same.
        last.format = &displayFormat(format);
        last.formatText = format;
        last.value = QVariant();
        last.text.clear();
    }
    // Values repeat down a column (a note's fields, codes, names): format each run once.
    QVariant value = m_dataset->value(last.field);
    // QVariant compares numbers of different types by value, so an int 1 equals a double 1.0;
    // comparing the types as well has each formatted as what it is.
    if (last.value != value || last.value.typeId() != value.typeId()) {
        last.text = last.format->formatValue(value);
        last.value = std::move(value);
    }
    return last.text;
}

// Wraps a memo's text again only when the text, the font or the width has changed. An empty text
// has no lines, so it takes the branch each time, without measuring anything.
const QStringList &PageGenerator::wrapped(Wrapped &last, const Element &element, quint16 font, const QString &text)
{
    const double width = element.geometry.width();
    if (last.lines.isEmpty() || last.text != text || last.font != font || last.width != width) {
        last.lines = text.isEmpty() ? QStringList() : m_measurer.wrap(font, text, width);
        last.text = text;
        last.font = font;
        last.width = width;
    }
    return last.lines;
}

quint16 PageGenerator::fontIndex(ElementState &state, const ReportFont &font)
{
    // A negative index means not looked up yet. The font is compared at each print because a
    // handler may have changed it.
    if (state.fontIndex < 0 || state.font != font) {
        state.fontIndex = m_measurer.fontIndex(font);
        state.font = font;
    }
    return quint16(state.fontIndex);
}

// Returns the index of the outermost group whose value differs from the row before, or -1. It
// overwrites the values it compares with, so it must see each row once and in order: a second call
// for the same row would find no break.
int PageGenerator::breakLevel(qsizetype row)
{
    // Reads the group values of `row`, the current one, keeping them for the row after.
    const auto &groups = m_report.groups();
    m_breakValues.resize(groups.size());
    int level = -1;
    for (size_t i = 0; i < groups.size(); ++i) {
        QVariant value = m_dataset->value(fieldIndex(groups[i]->breakField));
        // Row 0 has nothing before it and never breaks. The loop goes on after a break is found,
        // because the values of the inner groups must be kept too.
        if (level < 0 && row > 0 && value != m_breakValues[i])
            level = int(i);
        m_breakValues[i] = std::move(value);
    }
    return level;
}

// Called when the queue is empty; adds the events of the next row, or those that end the report.
// With two groups and the inner one breaking between rows 4 and 5, it queues footer 1, reset 1,
// move to 5, accumulate, header 1, detail.
void PageGenerator::queueMore()
{
    const auto &groups = m_report.groups();
    const int inner = int(groups.size()) - 1;
    auto footers = [&](int downTo) {
        for (int i = inner; i >= downTo; --i)
            m_events.push_back({Step::Band, &groups[size_t(i)]->footer});
    };
    auto headers = [&](int from) {
        // The event's level is the group's index here, which enterOutline() needs.
        for (int i = from; i <= inner; ++i)
            m_events.push_back({Step::Band, &groups[size_t(i)]->header, 0, i});
    };
    // A row is added to the sums before its headers and detail are laid out, so the sums already
    // include it when they print.
    auto row = [&](qsizetype r) {
        m_events.push_back({Step::Move, nullptr, r});
        m_events.push_back({Step::Accumulate});
    };

    // Without rows no group has a run, so only the summary prints.
    if (m_lastQueued < 0 && !m_hasRows) {
        m_events.push_back({Step::Band, &m_report.summary});
        m_events.push_back({Step::Finish});
        m_lastQueued = 0;
        return;
    }
    if (m_lastQueued < 0) {
        // Called only to store the first row's values, which row 1 is compared with.
        breakLevel(0);
        row(0);
        headers(0);
        m_events.push_back({Step::Band, &m_report.detail});
        m_lastQueued = 0;
        return;
    }
    // The attempt to move is how the end is found, since the number of rows is unknown. On success
    // the dataset already stands on the new row, so m_row has to follow.
    if (m_dataset->moveTo(m_lastQueued + 1)) {
        m_row = m_lastQueued + 1;
        const int level = breakLevel(m_row);
        if (level >= 0) {
            moveTo(m_lastQueued); // the footers read the group's last row
            footers(level);
            // The reset comes after the footers have printed the old totals and before the new row
            // is added; in any other place a total would lose rows or carry some over.
            m_events.push_back({Step::Reset, nullptr, 0, level});
        }
        row(m_lastQueued + 1);
        if (level >= 0)
            headers(level);
        m_events.push_back({Step::Band, &m_report.detail});
        ++m_lastQueued;
        return;
    }
    // The failed move left the dataset on the last row, so the closing footers and the summary
    // still read that one.
    footers(0);
    m_events.push_back({Step::Band, &m_report.summary});
    m_events.push_back({Step::Finish});
}

void PageGenerator::accumulate()
{
    // The columns are looked up at the first row added, and then stay in the order of m_sums.
    if (m_sumFields.size() != m_sums.size())
        for (const Sum *sum : m_sums)
            m_sumFields.push_back(fieldIndex(sum->field));
    for (size_t i = 0; i < m_sums.size(); ++i)
        m_sumValues[i] += number(m_dataset->value(m_sumFields[i]), m_sums[i]->field);
}

// A break at `level` takes in that group and those inside it: with three groups and level 1, sums
// tied to groups 1 and 2 start again from 0, while those of group 0 and those without a group run
// on. Suppressed fields tied to a broken group are marked to print once more.
void PageGenerator::resetFrom(int level)
{
    const auto &groups = m_report.groups();
    auto broken = [&](const Group *g) {
        for (size_t i = size_t(level); i < groups.size(); ++i)
            if (groups[i].get() == g)
                return true;
        return false;
    };
    for (size_t i = 0; i < m_sums.size(); ++i)
        if (m_sums[i]->resetGroup && broken(m_sums[i]->resetGroup))
            m_sumValues[i] = 0;
    for (const auto &[element, group] : m_resets)
        if (broken(group))
            m_elements[element].printAgain = true;
}

// Builds the entry's title from the current row, the first of the run. The entry then waits, its
// `y` unknown until a band prints.
void PageGenerator::enterOutline(int group)
{
    const int level = m_outlineLevels[size_t(group)];
    if (level < 0)
        return;
    QStringList parts;
    for (const QString &field : m_report.groups()[size_t(group)]->outlineFields) {
        const QString part = displayFormat(QString()).formatValue(m_dataset->value(fieldIndex(field)));
        // Empty values leave no stray separator: "A", "" and "B" give "A - B".
        if (!part.isEmpty())
            parts << part;
    }
    m_outlineWaiting.push_back({level, 0, parts.join(QStringLiteral(" - "))});
}

// Gives all waiting entries the top of the band about to be put. Several can wait at once, when an
// outer group's header is hidden and an inner one prints.
void PageGenerator::placeOutline(Page &page, double y)
{
    for (Page::OutlineEntry &entry : m_outlineWaiting) {
        entry.y = float(y);
        page.outline.push_back(std::move(entry));
    }
    m_outlineWaiting.clear();
}

// Lays a band out without touching the page. The result is the shared buffer, good only until the
// next call. A band that does not fit is laid out a second time on the next page, so its handlers
// run again and must bear that.
const PageGenerator::Placed &PageGenerator::layOut(Band &band, int pageNumber)
{
    Placed &placed = *m_placed;
    placed.clear();
    // Runs before the test of visibility, so the handler can show or hide the band for this very
    // print.
    if (band.beforePrint)
        band.beforePrint(band, m_context);
    if (!band.visible || band.isEmpty())
        return placed;
    placed.printed = true;
    placed.height = band.height;

    // Holds indexes into placed.texts, not pointers, as that vector still grows and may move its
    // texts.
    std::vector<Overflowing> overflowing;
    auto line = [&](const Element &e, ElementState &state, QString text) {
        const quint16 font = fontIndex(state, e.font);
        double w = m_measurer.width(font, text);
        const double available = e.geometry.width();
        if (w > available + kEpsilon) {
            if (e.overflow == Element::Overflow::Whole) {
                // Placed once the band's other texts are, since it may take blank room beside
                // them; until then it holds its cell.
                overflowing.push_back({placed.texts.size(), &e});
                placed.texts.push_back({e.geometry.left(), e.geometry.top(), available, font, std::move(text)});
                return;
            }
            text.truncate(m_measurer.fittingLength(font, text, available));
            // Measured again, because right and centred alignment need the width of what is left
            // after the cut.
            w = m_measurer.width(font, text);
        }
        // In a cell from 10 to 40 mm, a text 18 mm wide starts at 10 when left-aligned, at 22
        // right-aligned and at 16 centred.
        double x = e.geometry.left();
        if (e.alignment & Qt::AlignRight)
            x = e.geometry.right() - w;
        else if (e.alignment & Qt::AlignHCenter)
            x = e.geometry.left() + (available - w) / 2;
        if (!text.isEmpty())
            placed.texts.push_back({x, e.geometry.top(), w, font, std::move(text)});
    };

    for (const auto &owned : band.elements()) {
        Element &e = *owned;
        // The handler of a hidden element does not run, so one that hides its own element cannot
        // show it again at a later print.
        if (!e.visible)
            continue;
        if (e.onPrint) {
            e.onPrint(e, m_context);
            if (!e.visible)
                continue;
        }
        // The fill is placed even if the text over it turns out empty or suppressed.
        if (e.background.isValid())
            placed.fills.push_back({e.geometry, e.background});
        ElementState &state = m_elements[&e];
        switch (e.kind()) {
        case Element::Kind::Label:
            line(e, state, static_cast<Label &>(e).text);
            break;
        case Element::Kind::DataText: {
            const auto &d = static_cast<DataText &>(e);
            QString text = fieldText(state.field, d.field, d.displayFormat);
            if (d.suppressRepeated) {
                // An equal text still prints while no detail stands on the page yet, and once
                // after its group breaks. Otherwise A, A, B prints as A, blank, B.
                const bool repeated = !m_freshPage && !state.printAgain && state.lastPrinted == text;
                state.printAgain = false;
                state.lastPrinted = text;
                if (repeated)
                    break;
            }
            line(e, state, std::move(text));
            break;
        }
        case Element::Kind::Memo: {
            const auto &m = static_cast<Memo &>(e);
            const QString text = m.field.isEmpty() ? m.text : fieldText(state.field, m.field, QString());
            const quint16 font = fontIndex(state, e.font);
            const double lineHeight = m_measurer.lineHeight(font);
            const QStringList &lines = wrapped(state.wrapped, e, font, text);
            qsizetype shown = lines.size();
            if (m.stretch) {
                // The band grows but never shrinks: a memo 2 mm down with five lines of 4 mm needs
                // 22 mm, and a band already higher keeps its height.
                placed.height = std::max(placed.height, e.geometry.top() + double(lines.size()) * lineHeight);
            } else {
                // Only whole lines show: a height of 10 mm holds two lines of 4 mm. The epsilon
                // keeps an exact fit, 12 mm for three lines, from rounding down to two.
                shown = std::min(shown, qsizetype(std::floor(e.geometry.height() / lineHeight + kEpsilon)));
            }
            for (qsizetype i = 0; i < shown; ++i) {
                // An empty line places no text but keeps its room, since the position comes from
                // the line's index.
                if (lines[i].isEmpty())
                    continue;
                double x = e.geometry.left();
                const double w = m_measurer.width(font, lines[i]);
                if (e.alignment & Qt::AlignRight)
                    x = e.geometry.right() - w;
                else if (e.alignment & Qt::AlignHCenter)
                    x = e.geometry.left() + (e.geometry.width() - w) / 2;
                placed.texts.push_back({x, e.geometry.top() + double(i) * lineHeight, w, font, lines[i]});
            }
            break;
        }
        case Element::Kind::Sum: {
            const auto &s = static_cast<Sum &>(e);
            line(e, state, displayFormat(s.displayFormat).format(m_context.value(s)));
            break;
        }
        case Element::Kind::Picture: {
            const auto &p = static_cast<Picture &>(e);
            if (!p.image.isNull())
                placed.images.push_back({e.geometry, p.image});
            break;
        }
        case Element::Kind::Line: {
            const auto &l = static_cast<Line &>(e);
            const QRectF g = e.geometry;
            const QLineF segment = l.vertical ? QLineF(g.left(), g.top(), g.left(), g.bottom())
                                              : QLineF(g.left(), g.top(), g.right(), g.top());
            placed.rules.push_back({segment, float(l.weightPoints)});
            break;
        }
        // The number is that of the page being filled, so a band put off to the next page prints
        // the next number.
        case Element::Kind::SystemVariable: {
            const auto &v = static_cast<SystemVariable &>(e);
            line(e, state,
                 v.variable == SystemVariable::Variable::PageNumber ? QString::number(pageNumber)
                                                                    : text::formatDateTime(v.format, m_printTime));
            break;
        }
        }
    }
    if (!overflowing.empty())
        fitWhole(placed, overflowing);
    return placed;
}

// Places the texts that must keep all their characters, in the order of their elements. Each sees
// where those before it ended up, while those after it still hold their cells.
void PageGenerator::fitWhole(Placed &placed, const std::vector<Overflowing> &overflowing)
{
    for (const auto &[index, element] : overflowing) {
        Placed::Text &t = placed.texts[index];
        const QRectF &cell = element->geometry;
        double left = cell.left();
        if (element->alignment & Qt::AlignRight) {
            // The blank room before the cell: up to the nearest text ending before it on the same
            // line, a space apart so that the two still read as two.
            const double top = t.y, bottom = t.y + m_measurer.lineHeight(t.font);
            const double space = m_measurer.width(t.font, u" ");
            // With nothing before it on the line, the text may reach back to the band's left edge.
            left = 0;
            for (size_t i = 0; i < placed.texts.size(); ++i) {
                const Placed::Text &o = placed.texts[i];
                const double end = o.x + o.width;
                if (i == index || end > cell.right() + kEpsilon || o.y >= bottom - kEpsilon ||
                    o.y + m_measurer.lineHeight(o.font) <= top + kEpsilon)
                    continue;
                // With a cell from 60 to 80 mm, a neighbour ending at 45 and a space of 1 mm, the
                // text may start at 46 and has 34 mm.
                left = std::max(left, end + space);
            }
            // A neighbour that ends inside the cell does not narrow it: the text has at least its
            // own cell.
            left = std::min(left, cell.left());
        }
        const double available = cell.right() - left;
        double width = m_measurer.width(t.font, t.text);
        if (width > available + kEpsilon) {
            // Shrinks in quarter points, keeping the line's baseline.
            ReportFont smaller = m_measurer.fonts()[t.font];
            // The first guess scales the size by the room and rounds down to a quarter: 10 points,
            // 36 mm wide with 30 mm of room, give 8.33 and so 8.25.
            smaller.pointSize = std::max(kSmallestPoints, std::floor(smaller.pointSize * available / width * 4) / 4);
            quint16 font = m_measurer.fontIndex(smaller);
            width = m_measurer.width(font, t.text);
            // Widths need not follow the size exactly, so the guess is measured and lowered step
            // by step. At the smallest size the loop ends, whether the text fits or not.
            while (width > available + kEpsilon && smaller.pointSize > kSmallestPoints) {
                smaller.pointSize -= 0.25;
                font = m_measurer.fontIndex(smaller);
                width = m_measurer.width(font, t.text);
            }
            // A smaller font has a smaller ascent, so the top of the line moves down by the
            // difference: from 3.5 to 3.0 mm, 0.5 mm lower.
            t.y += m_measurer.ascent(t.font) - m_measurer.ascent(font);
            t.font = font;
        }
        t.width = width;
        if (element->alignment & Qt::AlignRight)
            t.x = cell.right() - width;
        else if (element->alignment & Qt::AlignHCenter)
            t.x = cell.left() + (cell.width() - width) / 2;
        else
            t.x = cell.left();
    }
}

// Shifts a band's contents to their place on the page, the left edge of the printable area and
// `y`. Positions stay doubles up to here and are narrowed to float only once, after the addition.
void PageGenerator::put(Page &page, const Placed &placed, double y)
{
    const QPointF origin(m_report.pageSetup.printable().left(), y);
    for (const auto &f : placed.fills)
        page.fills.push_back({f.rect.translated(origin), f.color});
    for (const auto &i : placed.images)
        page.images.push_back({i.rect.translated(origin), i.image});
    for (const auto &r : placed.rules)
        page.rules.push_back({r.line.translated(origin), r.weightPoints});
    for (const auto &t : placed.texts)
        page.addText(float(t.x + origin.x()), float(t.y + origin.y()), float(t.width), t.font, t.text);
}

// Fills one page: header, then events until a band does not fit or the report ends, then footer.
// Returns nullptr once the last page has been given out.
std::unique_ptr<Page> PageGenerator::next()
{
    if (m_finished)
        return nullptr;
    if (m_hasRows) {
        m_dataset->moveTo(m_row);
        // Nothing goes back before this row: the queued events read it or later ones, and this
        // page's footer starts from it.
        if (m_rows == Rows::ReleasedBehind)
            m_dataset->releaseBefore(m_row);
    }
    auto page = std::make_unique<Page>();
    page->reserve(m_textsPerPage, m_charsPerPage); // about what the last page took
    page->number = m_pageNumber = m_pageNumber + 1;
    page->size = m_report.pageSetup.pageSize();
    const QRectF area = m_report.pageSetup.printable();
    double y = area.top();
    m_freshPage = true;

    const Placed &header = layOut(m_report.pageHeader, page->number);
    if (header.printed) {
        put(*page, header, y);
        y += header.height;
    }
    const Band &footer = m_report.pageFooter;
    // The footer is laid out last, so its room is set aside beforehand from the height it is
    // given.
    const double bottom = area.bottom() - (footer.visible && !footer.isEmpty() ? footer.height : 0.0);

    bool placedAny = false;
    // Starts at the current row, so the footer has a row to read even if no band prints on the
    // page; -1 stands for no rows.
    qsizetype lastRow = m_hasRows ? m_row : -1;
    while (!m_finished) {
        if (m_events.empty())
            queueMore();
        // Looked at but not yet removed: leaving the loop keeps the event for the next page.
        const Event e = m_events.front();
        if (e.step == Step::Move) {
            moveTo(e.row);
        } else if (e.step == Step::Accumulate) {
            accumulate();
        } else if (e.step == Step::Reset) {
            resetFrom(e.level);
        } else if (e.step == Step::Finish) {
            m_finished = true;
        } else {
            const Placed &placed = layOut(*e.band, page->number);
            // With the bottom at 280 mm, a band of 12 mm at 270 would end at 282 and waits for the
            // next page. The first band is placed whatever its height; otherwise one higher than a
            // page would be put off for ever.
            if (placed.printed && placedAny && y + placed.height > bottom + kEpsilon)
                break; // laid out again at the top of the next page
            // Done only after the header is sure of this page, or a header put off would enter its
            // run twice. A hidden header enters its run as well.
            if (e.band->kind() == Band::Kind::GroupHeader)
                enterOutline(e.level);
            if (placed.printed) {
                placeOutline(*page, y);
                put(*page, placed, y);
                y += placed.height;
                placedAny = true;
                // Headers at the top do not end the fresh page, so the first row below them still
                // prints its repeated fields.
                if (e.band == &m_report.detail)
                    m_freshPage = false;
                if (m_hasRows)
                    lastRow = m_row;
            }
        }
        m_events.pop_front();
    }
    if (m_finished)
        placeOutline(*page, y); // runs that printed nothing at all

    // The footer reads the last row that this page shows.
    const qsizetype current = m_row;
    if (lastRow >= 0)
        moveTo(lastRow);
    const Placed &placed = layOut(m_report.pageFooter, page->number);
    // Stands on the bottom edge of the printable area, however little the page holds above it.
    if (placed.printed)
        put(*page, placed, area.bottom() - placed.height);
    // Back to the row of the waiting event: when the detail of row 8 did not fit, the footer read
    // row 7 and the next page goes on with 8.
    if (lastRow >= 0)
        moveTo(current);
    // Keeps the largest counts so far, so a short page does not reduce the room reserved for the
    // next.
    m_textsPerPage = std::max(m_textsPerPage, page->texts.size());
    m_charsPerPage = std::max(m_charsPerPage, page->charCount());
    return page;
}

} // namespace korva::reporting
