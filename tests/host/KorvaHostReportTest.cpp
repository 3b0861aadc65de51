#include "support/HostSessionTest.h"

#include <QDate>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace korva::test {
namespace {

// korva-host --report-pdf on the demo data, as outside scripts run it.
class KorvaHostReportTest : public HostSessionTest {
protected:
    standin::Content content() const override { return standin::Content::Demo; }

    int runHost(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVA_SETTINGS"), settingsDir.filePath(QStringLiteral("korva.ini")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR")); // as a scheduler runs it
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(KORVA_HOST_BIN), arguments);
        EXPECT_TRUE(process.waitForFinished(300000)) << "korva-host did not finish";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "korva-host crashed";
        err = QString::fromUtf8(process.readAllStandardError());
        return process.exitCode();
    }
    static QString pdfText(const QString &path)
    {
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        EXPECT_TRUE(pdftotext.waitForFinished(60000));
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }

    QString err;
};

TEST_P(KorvaHostReportTest, WritesTheLayoutOfTheFiltersToAPdfFile)
{
    const QString pdf = settingsDir.filePath(QStringLiteral("fornecedor.pdf"));
    ASSERT_EQ(runHost({"--report-pdf", pdf, "--inicio", "01/01/2024", "--fim", "31/12/2024", "--empresa", "1",
                       "--agrupar", "fornecedor"}),
              0)
        << err.toStdString();
    EXPECT_EQ(err.toStdString(), "") << "a successful run says nothing on standard error";
    ASSERT_TRUE(QFileInfo(pdf).size() > 0);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Relatório Analítico de Entradas (Fornecedor)"))) << text.left(400).toStdString();
}

TEST_P(KorvaHostReportTest, TheDemoHasNotesOnTheDayItIsMadeWhichTheDefaultPeriodShows)
{
    // No period given: today to today, as the window opens.
    const QString pdf = settingsDir.filePath(QStringLiteral("hoje.pdf"));
    ASSERT_EQ(runHost({"--report-pdf", pdf}), 0) << err.toStdString();
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(today + QStringLiteral(" a ") + today)) << text.left(600).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("TOTAL")));
    EXPECT_GE(text.count(today), 2) << "rows entered today besides the period";
}

TEST_P(KorvaHostReportTest, ARefusedInputPrintsItsMessageUnderTheProgramsNameAndFails)
{
    const QString pdf = settingsDir.filePath(QStringLiteral("nada.pdf"));
    const QStringList year = {"--report-pdf", pdf, "--inicio", "01/01/2024", "--fim", "31/12/2024"};
    const struct {
        QStringList arguments;
        int status;
        const char *says;
    } cases[] = {
        {{"--report-pdf", pdf, "--inicio", "31/12/2024", "--fim", "01/01/2024"}, 1,
         "Data inicial não pode ser maior que a final!"},
        {year + QStringList{"--fornecedor", "nan"}, 2, "--fornecedor takes a whole number"},
        {year + QStringList{"--moeda", "inf"}, 2, "--moeda takes a whole number"},
        {year + QStringList{"--familia", "1.5"}, 2, "--familia takes a whole number"},
        {year + QStringList{"--empresa", "6"}, 1, "--empresa 6: there is no such company, or the user may not see it"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        EXPECT_EQ(runHost(c.arguments), c.status);
        EXPECT_TRUE(err.contains(QStringLiteral("korva-host: ") + QString::fromUtf8(c.says))) << err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
}

KORVA_HOST_SESSION_ENGINES(KorvaHostReportTest);

} // namespace
} // namespace korva::test
