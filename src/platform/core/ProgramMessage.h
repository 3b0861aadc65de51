#pragma once

#include <QString>

namespace korva {

// A message of a command-line program on standard error, every line of it under the program's
// name ("korva-host: ..."), as command-line tools say theirs: a scheduler's log then shows whose
// each line is, a server's multi-line error included.
void printProgramMessage(const QString &text);

} // namespace korva
