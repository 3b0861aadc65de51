/*
 * Gives handlers a sum's running value by its position in the run's list of sums.
 */
#include "platform/reporting/PrintContext.h"

#include "platform/core/Error.h"
#include "platform/reporting/Sum.h"

#include <algorithm>

namespace korva::reporting {

double PrintContext::value(const Sum &sum) const
{
    // Compared by address: a same-named sum of another report is not found and throws.
    const auto it = std::find(m_sums.begin(), m_sums.end(), &sum);
    if (it == m_sums.end())
        throw Error(QStringLiteral("Sum '%1' is not one of the report being printed").arg(sum.name()));
    return m_values[size_t(it - m_sums.begin())];
}

} // namespace korva::reporting
