#pragma once

#include <QString>
#include <functional>

namespace korva::module {

// One line of the check's report: no line break in it, never a password.
using CheckLine = std::function<void(const QString &line)>;

// What an installer runs against the suite's server (korva-host --check). Logs in as the
// module's own login does (an empty server, user or password is the installation settings')
// and takes the role with the role password of the installation settings; then has the server
// look at every statement of the module without running it, and calls the server objects that
// have no effect with harmless arguments. Lines, in this order:
//   role KORVA_USER: ok                   or the server's refusal; the check stops there
//   statement <name>: ok                  one per statement (moduleStatements), or the server's text
//   object <name>: ok                     one per object called, or the server's text
// A login that fails gives one line only, its reason (the server's text, or "the QOCI driver is
// not installed: see docs/ORACLE.md"). True when every line is "ok".
bool checkModule(const QString &server, const QString &user, const QString &password, const CheckLine &line);

} // namespace korva::module
