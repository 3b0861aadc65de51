#pragma once

#include <QString>

namespace korva::forms {

// Shows a saved workbook to the user, first with the desktop's program for the file, then with
// the office suite. Programs are found on PATH and started with argument lists, never through
// a shell; the program that shows the file is started detached and stays open after the module.
//
// The desktop's program: `xdg-mime query default` names the application the desktop has for
// the file's type; when it names one, `xdg-open` with the path starts it. Asking first matters
// because xdg-open itself cannot be left to run: outside a desktop it knows, it runs the
// program in the foreground until the user closes it.
// The office suite: `soffice` with the file's address.
namespace SpreadsheetOpener {

// False when neither way could show the file.
bool open(const QString &path);

// The address the office suite is given: file:// and the absolute path, percent-encoded.
QString fileAddress(const QString &path);

} // namespace SpreadsheetOpener

} // namespace korva::forms
