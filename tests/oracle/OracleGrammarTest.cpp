// Reads every Oracle statement of the module through the PL/SQL grammar of
// tools/oracle-grammar (installed and bundled by scripts/setup), before any dialect adapts it.
#include "OracleTexts.h"

#include "report/AnaliticoSql.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace korva::test {
namespace {

struct CheckResult {
    int exitCode = -1;
    QString output; // one line per syntax error: NAME:LINE:COLUMN: message
};

// Writes each text to NAME.sql and runs the grammar checker over all of them.
CheckResult checkGrammar(const std::vector<OracleText> &texts)
{
    const QString checker = QDir(QStringLiteral(KORVA_TEST_SOURCE_DIR "/../../tools/oracle-grammar/dist"))
                                .absoluteFilePath(QStringLiteral("check.cjs"));
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty() || !QFile::exists(checker)) {
        ADD_FAILURE() << "node or " << checker.toStdString() << " is missing: run scripts/setup";
        return {};
    }
    QTemporaryDir dir;
    QStringList files;
    for (const OracleText &t : texts) {
        QFile file(dir.filePath(t.name + QStringLiteral(".sql")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << t.name.toStdString();
        file.write(t.text.toUtf8());
        files << file.fileName();
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(node, QStringList{checker} + files);
    EXPECT_TRUE(process.waitForFinished(300000)) << "the grammar checker did not finish";
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput())};
}

TEST(OracleGrammar, EveryStatementOfTheModuleParses)
{
    const std::vector<OracleText> texts = moduleOracleTexts();
    // The list holds the statements that matter most, as the module sends them.
    const struct {
        const char *name;
        const char *holds;
    } named[] = {
        {"QSQL-order0", "m.codigo_familia = g.codigo_familia"},
        {"QSQL-order3", "m.codigo_familia = g.codigo_familia"},
        {"LerParametrosSessao", "from korva.korva_session"},
        {"ApagarParametrosSessao", "delete korva.korva_session"},
        {"setRole", "SET ROLE KORVA_USER IDENTIFIED BY SENHA1"},
    };
    for (const auto &n : named) {
        const auto found = std::find_if(texts.begin(), texts.end(),
                                        [&](const OracleText &t) { return t.name == QLatin1String(n.name); });
        ASSERT_NE(found, texts.end()) << n.name;
        EXPECT_TRUE(found->text.contains(QLatin1String(n.holds))) << n.name << ": " << found->text.toStdString();
    }
    const CheckResult result = checkGrammar(texts);
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_EQ(result.output, QString());
    std::cout << texts.size() << " Oracle statements checked\n";
}

// A fault planted in the report query, which parses as it stands, is found and named with its place.
TEST(OracleGrammar, PlantedFaultsAreFound)
{
    const QString report = QStringList(report::sql::relatorio() << report::sql::ordenacao(0)).join(u'\n');
    ASSERT_EQ(checkGrammar({{QStringLiteral("report"), report}}).exitCode, 0);
    // Each reported at its own line, a nested query's too; a missing parenthesis where the text that
    // needed it has ended, at the first word after the nested query (`after`: lines from the fault
    // to there).
    const struct {
        const char *name;
        QString from;
        QString to;
        int after;
    } faults[] = {
        {"doubled-equals", QStringLiteral("m.codigo_familia = g.codigo_familia"),
         QStringLiteral("m.codigo_familia = = g.codigo_familia"), 0},
        {"missing-paren", QStringLiteral("ceu.USUARIO = USER)))"), QStringLiteral("ceu.USUARIO = USER))"), 2},
        {"missing-by", QStringLiteral("over (partition by X.codigo_material)"),
         QStringLiteral("over (partition X.codigo_material)"), 0},
        {"trailing-comma", QStringLiteral("v_moeda_estrangeira2\n"), QStringLiteral("v_moeda_estrangeira2,\n"), 0},
    };
    for (const auto &fault : faults) {
        SCOPED_TRACE(fault.name);
        ASSERT_EQ(report.count(fault.from), 1);
        QString planted = report;
        planted.replace(fault.from, fault.to);
        const qsizetype line = planted.left(planted.indexOf(fault.to)).count(u'\n') + 1 + fault.after;
        const CheckResult result = checkGrammar({{QLatin1String(fault.name), planted}});
        std::cout << result.output.toStdString();
        EXPECT_EQ(result.exitCode, 1);
        const QString place = QStringLiteral("%1.sql:").arg(QLatin1String(fault.name));
        EXPECT_TRUE(result.output.startsWith(place + QString::number(line) + u':')) << result.output.toStdString();
        EXPECT_TRUE(result.output.contains(QRegularExpression(QStringLiteral("^[^:]+:\\d+:\\d+: \\S"))))
            << result.output.toStdString();
    }
}

} // namespace
} // namespace korva::test
