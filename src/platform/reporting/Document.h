#pragma once

#include "platform/reporting/Page.h"
#include "platform/reporting/TextMeasurer.h"

#include <functional>
#include <memory>
#include <vector>

namespace korva::reporting {

class PageGenerator;
class Report;

// The pages of one output of a report, laid out on demand and kept (the screen moves back
// and forth over them). Nothing is laid out until a page is asked for.
class Document {
public:
    explicit Document(Report &report);
    ~Document();

    Report &report() const { return m_report; }
    // Pages laid out so far, and whether that is all of them.
    int pageCount() const { return int(m_pages.size()); }
    bool isComplete() const { return m_complete; }

    // The page with that 0-based index, laid out first when needed; nullptr past the end.
    // A failure of the layout passes through and leaves the pages laid out before it.
    const Page *page(int index);
    // The page with that 0-based index if it is laid out already; nullptr otherwise.
    const Page *laidOut(int index) const;
    // Lays out every page. `progress` hears the count after each page and may return false
    // to stop; the result says whether the document is complete.
    bool generateAll(const std::function<bool(int pages)> &progress = {});

    const std::vector<ReportFont> &fonts() const { return m_measurer.fonts(); }
    size_t memoryUsage() const;

private:
    bool generateOne();

    Report &m_report;
    TextMeasurer m_measurer;
    std::unique_ptr<PageGenerator> m_generator;
    std::vector<std::unique_ptr<Page>> m_pages;
    bool m_complete = false;
};

} // namespace korva::reporting
