#pragma once

#include "platform/core/Error.h"

namespace korva {

// A run stopped by a signal (SIGINT, SIGTERM) that came while an InterruptionScope lived.
class Interrupted : public Error {
public:
    explicit Interrupted(int signal);
    int signal() const noexcept { return m_signal; }

private:
    int m_signal;
};

} // namespace korva
