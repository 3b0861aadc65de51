/*
 * Lays out a report's pages one at a time and keeps them in order, so asking for a page runs the
 * layout only as far as that page.
 */
#include "platform/reporting/Document.h"

#include "platform/reporting/PageGenerator.h"

namespace korva::reporting {

Document::Document(Report &report) : m_report(report) {}

Document::~Document() = default;

bool Document::generateOne()
{
    if (m_complete)
        return false;
    // Made at the first request, since constructing a generator already runs the report's handler
    // and moves the dataset to row 0.
    if (!m_generator)
        m_generator = std::make_unique<PageGenerator>(m_report, m_measurer);
    if (auto page = m_generator->next())
        m_pages.push_back(std::move(page));
    m_complete = m_generator->atEnd();
    return true;
}

const Page *Document::page(int index)
{
    while (index >= int(m_pages.size()) && generateOne()) {
    }
    return laidOut(index);
}

const Page *Document::laidOut(int index) const
{
    return index >= 0 && index < int(m_pages.size()) ? m_pages[size_t(index)].get() : nullptr;
}

bool Document::generateAll(const std::function<bool(int)> &progress)
{
    while (generateOne())
        if (progress && !progress(pageCount()))
            return m_complete;
    // After a stop this is still true if the page just counted was the last.
    return m_complete;
}

size_t Document::memoryUsage() const
{
    size_t bytes = 0;
    for (const auto &p : m_pages)
        bytes += p->memoryUsage();
    return bytes;
}

} // namespace korva::reporting
