/*
 * Builds the message from the signal's abbreviation: SIGINT gives "INT", hence "Interrupted by
 * SIGINT".
 */
#include "platform/core/Interrupted.h"

#include <cstring>

namespace korva {

Interrupted::Interrupted(int signal)
    : Error(QStringLiteral("Interrupted by SIG%1").arg(QString::fromLatin1(sigabbrev_np(signal)))), m_signal(signal)
{}

} // namespace korva
