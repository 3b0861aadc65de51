#pragma once

#include <QString>
#include <vector>

namespace korva::test {

struct OracleText {
    QString name; // a file name: letters, digits, '-' and '_'
    QString text; // as the module hands it to the database layer, before any dialect
};

// Every statement the module sends, built by the module's own functions.
std::vector<OracleText> moduleOracleTexts();

} // namespace korva::test
