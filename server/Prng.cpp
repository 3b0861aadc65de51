#include "server/Prng.h"

namespace korva::standin {

std::uint64_t Prng::next()
{
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

qint64 Prng::below(qint64 bound)
{
    // The modulo bias is far below anything the data could show.
    return qint64(next() % std::uint64_t(bound));
}

qint64 Prng::between(qint64 low, qint64 high) { return low + below(high - low + 1); }

bool Prng::chance(int percent) { return below(100) < percent; }

} // namespace korva::standin
