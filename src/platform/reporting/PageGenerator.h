#pragma once

#include "platform/reporting/Page.h"
#include "platform/reporting/TextMeasurer.h"

#include <QDateTime>
#include <QHash>
#include <QVariant>
#include <deque>
#include <memory>
#include <unordered_map>

namespace korva::db {
class Query;
}
namespace korva::text {
class DisplayFormat;
}

namespace korva::reporting {

class Band;
class Element;
class Group;
class Report;
class Sum;

// Lays a report out page by page. Starting opens the report's query when it is closed, goes
// to its first row and runs the report's start handler; each call of next() then lays out
// one page: page header, as many group headers, details, group footers and the summary as
// fit, page footer. Failures of handlers and of the database pass through.
class PageGenerator {
public:
    PageGenerator(Report &report, TextMeasurer &measurer);
    ~PageGenerator();

    bool atEnd() const { return m_finished; }
    std::unique_ptr<Page> next();

private:
    struct Placed; // a band laid out, before it is put on a page
    enum class Step { Band, Move, Accumulate, Reset, Finish };
    struct Event {
        Step step;
        Band *band = nullptr;
        qsizetype row = 0; // Move
        int level = 0;     // Reset: groups from this level inwards
    };

    void start();
    std::vector<Sum *> sums();
    void saveState();
    void restoreState();
    void queueMore();
    int breakLevel(qsizetype from, qsizetype to);
    void accumulate();
    void resetFrom(int level);
    Placed layOut(Band &band, int pageNumber);
    void put(Page &page, const Placed &placed, double y);
    QString fieldText(const Element &element, const QString &field, const QString &format);
    int fieldIndex(const QString &field);
    const text::DisplayFormat &displayFormat(const QString &format);

    Report &m_report;
    TextMeasurer &m_measurer;
    db::Query *m_query = nullptr;
    bool m_finished = false;
    qsizetype m_rowCount = 0;
    qsizetype m_lastQueued = -1; // the last row whose events are queued
    std::deque<Event> m_events;
    QDateTime m_printTime;
    bool m_freshPage = true;
    int m_pageNumber = 0;
    // Where this output stands between pages: another output of the same report (a print
    // while the preview is open) moves the query and the totals in between.
    qsizetype m_savedRow = -1;
    std::vector<double> m_savedSums;
    std::unordered_map<const Element *, QString> m_lastPrinted; // repeated-value suppression
    std::unordered_map<const Element *, bool> m_printAgain;
    QHash<QString, int> m_fieldIndex;
    std::unordered_map<QString, std::unique_ptr<text::DisplayFormat>> m_formats;
};

} // namespace korva::reporting
