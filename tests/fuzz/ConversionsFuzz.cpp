// libFuzzer target: arbitrary text through the integer and float rules. Every input gets an
// answer; a value read back from its own text must come out the same.
#include "platform/text/Conversions.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace korva::text;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto i = tryParseInteger(text)) {
        if (tryParseInteger(QString::number(*i)) != i)
            std::abort();
    }
    if (const auto f = tryParseFloat(text)) {
        const auto again = tryParseFloat(floatToText(*f));
        if (!again || std::fabs(*again - *f) > std::fabs(*f) * 1e-14)
            std::abort();
    }
    return 0;
}
