#pragma once

#include "platform/reporting/Dataset.h"
#include "platform/reporting/PrintJob.h"
#include "platform/reporting/Report.h"

namespace korva::reporting {

// For an output's run: the report's dataset reads its rows ahead of it when the job says so
// (PrintJob::readAhead), until the run ends.
class ReadingAhead {
public:
    ReadingAhead(const Report &report, const PrintJob &job) : m_dataset(job.readAhead ? report.dataset() : nullptr)
    {
        if (m_dataset)
            m_dataset->readAhead(true);
    }
    ~ReadingAhead()
    {
        if (m_dataset)
            m_dataset->readAhead(false);
    }
    ReadingAhead(const ReadingAhead &) = delete;
    ReadingAhead &operator=(const ReadingAhead &) = delete;

private:
    Dataset *m_dataset;
};

} // namespace korva::reporting
