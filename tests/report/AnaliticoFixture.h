#pragma once

#include "report/ReportFilters.h"
#include "support/EngineTest.h"

#include <QString>

class TF_RAnaliticoCompra;

namespace korva::test {

// A small receipt-note database whose totals the tests work out by hand.
//
// The user may see companies 1 and 2 (not 3) and, of the per-user categories, 2 but not 3;
// category 4 has the flag 2. Currencies: 1 "R$" national, 2 "US$" and 3 "EUR" foreign; notes
// also use index 99, which has no row, and no index at all. The session's company is 1.
//
// Items of March 2024 that the report lists with every filter at "all" (note, material):
//   1: note 1 (company 1, supplier 10 ACME, 01/03, R$, model 55), material 100, stock, total 26
//   2: note 1, material 101, direct application, freight 2, total 22
//   3: note 2 (company 1, supplier 20 BRAVO, 02/03, US$, no model, category 2), material 200,
//      the discount rule's case: goods 100 + 5, ICMS ST 3, item discount 5, total 103
//   4: note 2, material 100, total 20
//   5: note 3 (company 2, supplier 10, 02/03, EUR, number 1001 like note 1), material 101,
//      accessory 1, share of the note's discount 4, total 47
//   6: note 6 (company 1, supplier 30 CHARLIE, 03/03, EUR), material 200, item discount 30,
//      total -20
//   7: note 9 (company 2, supplier 20, 04/03, index 99 without a row), material 200, total 3
// Never listed: note 4 (company 3), 5 (category 3), 7 (category 4), 8 (no index), 10 (April).
// Accounts: note 1 "3.3.90.30.07", "3.3.90.39.01"; note 3 "4.4.90.52.00" (company 2).
class AnaliticoTest : public EngineTest {
protected:
    void SetUp() override;

    // Engine text run as it stands (both engines take it).
    void run(const QString &sql) const;
    // The user the session runs as (USER on the server).
    QString user;
};

// The report window's filters on the fixture's month, March 2024, every company.
void filtrarMarco(TF_RAnaliticoCompra &form);
// The same filters as the run takes them, with the header texts the window would give.
report::ReportFilters filtrosMarco();

} // namespace korva::test
