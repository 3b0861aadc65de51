#pragma once

#include "platform/reporting/Dataset.h"

namespace korva::db {
class Query;
}

namespace korva::forms {

// A query as the rows of a report. The report moves the query itself, so handlers that read
// the query while a layout prints (the current note's accounts) see the row being printed,
// and after output the query stands where the report left it. A closed query is opened when
// the report first reads it, after the report's start handler, which may still set its
// parameters. An output that reads each row once has the query release the rows behind it:
// the query then moves back to none of them, and the next output, starting at the first row,
// opens it again.
class QueryDataset : public reporting::Dataset {
public:
    explicit QueryDataset(db::Query &query) : m_query(query) {}

    db::Query &query() const { return m_query; }

    bool moveTo(qsizetype row) override;
    int columnIndex(const QString &name) override;
    QVariant value(int column) override;
    void releaseBefore(qsizetype row) override;
    void readAhead(bool on) override;

private:
    db::Query &active();

    db::Query &m_query;
};

} // namespace korva::forms
