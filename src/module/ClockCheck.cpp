#include "module/ClockCheck.h"

#include <cstdlib>

namespace korva::module {

bool ClockCheck::differsTooMuch(const QDateTime &server, const QDateTime &local)
{
    // Whole milliseconds, so that exactly three hours is never lost to rounding of day fractions.
    return std::llabs(local.msecsTo(server)) > kToleranceMs;
}

} // namespace korva::module
