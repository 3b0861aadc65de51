#pragma once

#include <vector>

namespace korva::reporting {

class Sum;

// What a run of a report has reached, for the handlers that run during it: the running value
// of each sum. The values belong to the run, so two outputs of the same report (a print while
// the preview is open) never see each other's.
class PrintContext {
public:
    // `sums` and `values` are the run's, side by side; the context reads them as they change.
    PrintContext(const std::vector<Sum *> &sums, const std::vector<double> &values) : m_sums(sums), m_values(values) {}
    PrintContext(const PrintContext &) = delete;
    PrintContext &operator=(const PrintContext &) = delete;

    // The sum's value over the rows printed so far; throws Error for a sum the report lacks.
    double value(const Sum &sum) const;

private:
    const std::vector<Sum *> &m_sums;
    const std::vector<double> &m_values;
};

} // namespace korva::reporting
