/*
 * Stores each message both as a QString and as UTF-8, converted once at construction.
 */
#include "platform/core/Error.h"

namespace korva {

// m_message is declared first, so it is filled before m_utf8 converts it.
Error::Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}

Abort::Abort() : Error(QStringLiteral("Operation aborted")) {}

} // namespace korva
