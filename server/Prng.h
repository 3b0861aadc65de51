#pragma once

#include <QtGlobal>
#include <cstdint>

namespace korva::standin {

// splitmix64: the same sequence on every machine, compiler and library, which the
// standard distributions do not promise.
class Prng {
public:
    explicit Prng(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next();
    // Uniform in [0, bound); bound > 0.
    qint64 below(qint64 bound);
    // Uniform in [low, high].
    qint64 between(qint64 low, qint64 high);
    // True in `percent` out of a hundred draws.
    bool chance(int percent);

private:
    std::uint64_t m_state;
};

} // namespace korva::standin
