// libFuzzer target: arbitrary text as a display format, applied to values that reach every
// path (zero, rounding to zero, signs, the fixed range's edge, scientific extremes, NaN and
// infinities) and to a date. A refused format (ConversionError) is an answer; a crash, a hang,
// a sanitizer report, an output out of proportion to the format or a one-off call that
// disagrees with the parsed format is a fault.
#include "platform/core/Error.h"
#include "platform/text/Conversions.h"
#include "platform/text/DisplayFormat.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

using namespace korva::text;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    DisplayFormat format;
    try {
        format = DisplayFormat::parse(text);
    } catch (const korva::ConversionError &) {
        return 0;
    }
    constexpr double values[] = {
        0.0,
        -0.0,
        1234.5678,
        -1234.5678,
        2.675,
        -0.001,
        0.5,
        999999999999999872.0,
        1e18,
        -1e300,
        std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::infinity(),
    };
    // Placeholders write at most two characters, an exponent mark at most three per character,
    // and the digits that find no placeholder of their own are bounded by the fixed range.
    const qsizetype bound = 3 * text.size() + 64;
    for (const double value : values) {
        const QString out = format.format(value);
        require(out.size() <= bound);
        require(formatFloat(text, value) == out);
    }
    format.formatValue(dateTime(QDate(2024, 3, 15), QTime(10, 30)));
    return 0;
}
