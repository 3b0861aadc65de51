#pragma once

#include <QStringList>

// The report run for scheduled use: korva-host's report options fill the window's filters as
// a user would (each code checked by the window's own check), and the chosen layout goes to a
// PDF file without any window showing.
//
//   --report-pdf FILE --inicio dd/mm/yyyy --fim dd/mm/yyyy --empresa N --fornecedor N
//   --familia N --grupo N --material N --categoria N --moeda N
//   --compras estoque|aplicacao|ambas --agrupar fornecedor|material|familia|nenhum
//   --nao-suprimir
//
// A code is decimal digits, 0 to 2147483647; an absent code is 0 (all); absent dates are
// today's. Needs the database alias "Data_Base".
class ReportCommandLine {
public:
    // 0 when the file was written. A refused input (a code not found, a company the window
    // does not offer, a bad date range, no rows) prints its message on standard error and
    // gives 1; a failure gives 1 with its text; options that cannot be read give 2. Messages
    // start with the program's name ("korva-host: "). The file replaces one at that name only
    // when whole. While it runs, SIGINT and SIGTERM stop it at the next page: no file is left
    // and it gives 128 + the signal's number (130, 143).
    static int run(const QStringList &arguments);
};
