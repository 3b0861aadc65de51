#pragma once

#include "platform/reporting/Page.h"
#include "platform/reporting/PrintContext.h"
#include "platform/reporting/TextMeasurer.h"

#include <QDateTime>
#include <QHash>
#include <QVariant>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>

namespace korva::text {
class DisplayFormat;
}

namespace korva::reporting {

class Band;
class Dataset;
class Element;
class Group;
class Report;
class Sum;

// Lays a report out page by page. Starting runs the report's start handler and goes to the
// first row of its dataset; each call of next() then lays out one page: page header, as many
// group headers, details, group footers and the summary as fit, page footer. It reads the rows
// in order and never asks how many there are, so the first page costs the same whatever the
// report's size. The row it stands on and the running sums are this run's own: each page
// starts by putting the dataset back on its row, since another output of the same report (a
// print while the preview is open) moves it in between. Band and element handlers get the
// run's PrintContext. Failures of handlers and of the dataset pass through. Releasing the rows
// behind, each page tells the dataset the first row it may still read: the row the page
// starts on, since the queued events, a footer's move back to its group's last row and the
// page footer's row all come after it (repeated-value suppression keeps texts, not rows).
// Each run of a group with outline fields puts an entry on the page where its first band
// that prints goes: its header's, or the next one's when the header is empty or hidden.
class PageGenerator {
public:
    // What the run does with the rows of pages laid out: an output that pages back (the
    // screen) keeps them; one that reads each page once releases them.
    enum class Rows { Kept, ReleasedBehind };
    PageGenerator(Report &report, TextMeasurer &measurer, Rows rows = Rows::Kept);
    ~PageGenerator();

    bool atEnd() const { return m_finished; }
    std::unique_ptr<Page> next();
    // Rows read from the dataset so far: those of the pages laid out and a few ahead.
    qsizetype rowsRead() const { return m_hasRows && m_lastQueued >= 0 ? m_lastQueued + 1 : 0; }

private:
    struct Placed; // a band laid out, before it is put on a page
    enum class Step { Band, Move, Accumulate, Reset, Finish };
    struct Event {
        Step step;
        Band *band = nullptr;
        qsizetype row = 0; // Move
        int level = 0;     // Reset: groups from this level inwards; Band: a group header's group
    };

    // A field's text as an element printed it last, kept while the value repeats; with the
    // field's index and the format, looked up again only when the element names others.
    struct FieldText {
        QString fieldName;
        int field = -1;
        QString formatText;
        const text::DisplayFormat *format = nullptr;
        QVariant value;
        QString text;
    };
    // A memo's lines for the text, font and width they were wrapped for.
    struct Wrapped {
        QString text;
        quint16 font = 0;
        double width = 0;
        QStringList lines;
    };
    // What the generator keeps of an element from one printing to the next, found once each time.
    struct ElementState {
        FieldText field;
        Wrapped wrapped;
        // The font's index, looked up again when a handler has changed the font.
        ReportFont font;
        int fontIndex = -1;
        // Repeated-value suppression: the text printed last, and whether a group broke since.
        std::optional<QString> lastPrinted;
        bool printAgain = false;
    };

    void start();
    void moveTo(qsizetype row);
    void queueMore();
    int breakLevel(qsizetype row);
    void accumulate();
    void resetFrom(int level);
    // A group's header event done: the run it starts gets its outline entry, if the group asks.
    void enterOutline(int group);
    // The entries waiting go on the page, at `y`.
    void placeOutline(Page &page, double y);
    const Placed &layOut(Band &band, int pageNumber);
    // Texts of the band that are wider than their cells and print whole.
    struct Overflowing {
        size_t text; // in the band's placed texts
        const Element *element;
    };
    void fitWhole(Placed &placed, const std::vector<Overflowing> &overflowing);
    void put(Page &page, const Placed &placed, double y);
    QString fieldText(FieldText &last, const QString &field, const QString &format);
    const QStringList &wrapped(Wrapped &last, const Element &element, quint16 font, const QString &text);
    quint16 fontIndex(ElementState &state, const ReportFont &font);
    int fieldIndex(const QString &field);
    const text::DisplayFormat &displayFormat(const QString &format);

    Report &m_report;
    TextMeasurer &m_measurer;
    Rows m_rows;
    Dataset *m_dataset = nullptr;
    bool m_finished = false;
    bool m_hasRows = false;
    qsizetype m_row = 0;         // where the dataset stands for this run
    qsizetype m_lastQueued = -1; // the last row whose events are queued
    std::deque<Event> m_events;
    QDateTime m_printTime;
    bool m_freshPage = true;
    int m_pageNumber = 0;
    QHash<QString, int> m_fieldIndex;
    // Found once: the report's layout does not change while it prints.
    std::vector<Sum *> m_sums;
    std::vector<double> m_sumValues; // running, beside m_sums
    PrintContext m_context{m_sums, m_sumValues};
    std::vector<int> m_sumFields;                              // field of each sum, once the rows are read
    std::vector<std::pair<Element *, const Group *>> m_resets; // texts that print again after a group breaks
    std::vector<QVariant> m_breakValues;                       // of the last row queued, per group
    std::vector<int> m_outlineLevels;                          // per group; -1 for a group without entries
    // Entries of runs started whose first band has not printed yet: they go on the page that
    // takes it, which may be the next one.
    std::vector<Page::OutlineEntry> m_outlineWaiting;
    std::unique_ptr<Placed> m_placed; // the band being laid out, its room reused
    std::unordered_map<const Element *, ElementState> m_elements;
    size_t m_textsPerPage = 0;
    qsizetype m_charsPerPage = 0;
    std::unordered_map<QString, std::unique_ptr<text::DisplayFormat>> m_formats;
};

} // namespace korva::reporting
