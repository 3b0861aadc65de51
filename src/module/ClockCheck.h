#pragma once

#include <QDateTime>

namespace korva::module {

// The guard before a modal report window: the server's clock and the local one may differ by
// at most three hours either way (exactly three hours passes).
class ClockCheck {
public:
    static constexpr qint64 kToleranceMs = 3 * 60 * 60 * 1000;
    static constexpr const char *kWarning = "Data/hora do servidor é muito diferente do computador local.";

    static bool differsTooMuch(const QDateTime &server, const QDateTime &local);
};

} // namespace korva::module
