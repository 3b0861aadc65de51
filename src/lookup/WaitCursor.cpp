/*
 * Pushes the wait pointer on Qt's override stack and pops it on destruction.
 */
#include "lookup/WaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace korva::lookup {

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }

WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

} // namespace korva::lookup
