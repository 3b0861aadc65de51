#pragma once

// A table `linha` (id, nome) of ids 1 to kLinhas on either engine, for the cases that read a
// result a run at a time: more rows than a query reads on opening and the run after it together,
// so a walk crosses both.

#include "support/EngineTest.h"

namespace korva::test {

constexpr int kLinhas = 5000;

class LinhaTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        native("CREATE TABLE linha (id INTEGER, nome TEXT)", "CREATE TABLE linha (id integer, nome varchar(20))");
        session->execNative(
            QStringLiteral("INSERT INTO linha (id, nome) "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "SELECT i, 'Linha ' || i FROM n")
                .arg(kLinhas));
    }
};

} // namespace korva::test
