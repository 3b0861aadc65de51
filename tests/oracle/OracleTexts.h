#pragma once

#include <QString>
#include <vector>

namespace korva::test {

struct OracleText {
    QString name; // a file name: letters, digits, '-' and '_'
    QString text; // as the module hands it to the database layer, before any dialect
};

// Every statement the module sends, with each WHERE and ORDER BY line its lookups put in.
std::vector<OracleText> moduleOracleTexts();

} // namespace korva::test
