// The printer and PDF outputs of the run read the report query forward only, releasing the rows
// behind the page being laid out, while other threads read the rows ahead and deflate and write
// the pages: the PDF of every layout is the same file with and without any of them, the rows
// held stay bounded however long the run, the screen keeps every row, and a failure on either
// side ends the run once, leaving no file.

#include "platform/db/Query.h"
#include "platform/reporting/Document.h"
#include "platform/reporting/Report.h"
#include "report/AnaliticoLayouts.h"
#include "report/AnaliticoRun.h"
#include "server/StandIn.h"
#include "support/EngineTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>

namespace korva::test {
namespace {

using report::AnaliticoLayouts;

// Enough item rows that most are released behind the pages, and more than a query reads ahead.
constexpr qint64 kItens = 12000;

class AnaliticoForwardTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        standin::create(*session, standin::Content::Scale, kItens);
        // The session's user sees what the stand-in's ADMIN sees.
        for (const char *sql :
             {"insert into korva.usuario_empresa (usuario, codigo_empresa) select USER, codigo_empresa"
              " from korva.usuario_empresa where usuario = 'ADMIN' and USER <> 'ADMIN'",
              "insert into korva_mat.categoria_entrada_usuario (sequencial_categoria_entrada, usuario)"
              " select sequencial_categoria_entrada, USER from korva_mat.categoria_entrada_usuario"
              " where usuario = 'ADMIN' and USER <> 'ADMIN'"}) {
            db::Query q;
            q.setSql({QString::fromUtf8(sql)});
            q.execSql();
        }
        session->exec(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;"));
        filtros.inicio = QDate(2000, 1, 1);
        filtros.fim = QDate(2099, 12, 31);
        ASSERT_TRUE(dir.isValid());
    }

    // The run's PDF file, the print time hidden so that two runs give the same bytes.
    QByteArray pdf(const QString &name)
    {
        reporting::Report &layout = run.layouts().layout(filtros.quebra);
        layout.findElement(QStringLiteral("ppSystemVariableData"))->visible = false;
        const QString file = dir.filePath(name);
        const bool written = run.executar(
            filtros, report::Destination::PdfFile,
            [](const QString &text, ui::MessageIcon) { ADD_FAILURE() << "refused: " << text.toStdString(); }, file);
        layout.findElement(QStringLiteral("ppSystemVariableData"))->visible = true;
        EXPECT_TRUE(written);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // The text of each page as pdftotext lays it out.
    QStringList pages(const QString &name)
    {
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"),
                        {QStringLiteral("-layout"), dir.filePath(name), QStringLiteral("-")});
        EXPECT_TRUE(pdftotext.waitForFinished(60000) && pdftotext.exitCode() == 0);
        return QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\f'));
    }

    report::ReportFilters filtros;
    report::AnaliticoRun run;
    QTemporaryDir dir;
};

TEST_P(AnaliticoForwardTest, EveryLayoutPrintsTheSamePagesWhenTheRowsBehindAreReleasedReadAheadAndWrittenAlongside)
{
    const struct {
        int quebra;
        bool suprimir;
    } cases[] = {
        {AnaliticoLayouts::Nenhum, true},       {AnaliticoLayouts::Fornecedor, true},
        {AnaliticoLayouts::FamiliaGrupo, true}, {AnaliticoLayouts::Material, true},
        {AnaliticoLayouts::Fornecedor, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.quebra << (c.suprimir ? "" : ", repeated values shown"));
        filtros.quebra = c.quebra;
        filtros.suprimir = c.suprimir;
        run.releaseRowsBehind = false;
        run.pdfWriting = reporting::PdfWriting::InTurn;
        run.readAhead = false;
        const QByteArray held = pdf(QStringLiteral("held.pdf"));
        EXPECT_EQ(run.Q_Relatorio().firstHeldRow(), 0);
        const QStringList heldPages = pages(QStringLiteral("held.pdf"));
        ASSERT_GT(heldPages.size(), 100);
        const struct {
            bool alongside;
            bool ahead;
        } threads[] = {{false, false}, {true, false}, {true, true}};
        for (const auto &t : threads) {
            SCOPED_TRACE(testing::Message() << (t.alongside ? "written on a second thread" : "written in turn")
                                            << (t.ahead ? ", read ahead on another" : ", read in turn"));
            run.releaseRowsBehind = true;
            run.pdfWriting = t.alongside ? reporting::PdfWriting::Alongside : reporting::PdfWriting::InTurn;
            run.readAhead = t.ahead;
            const QByteArray released = pdf(QStringLiteral("released.pdf"));
            EXPECT_GT(run.Q_Relatorio().firstHeldRow(), kItens / 2) << "the rows behind were released";
            const QStringList releasedPages = pages(QStringLiteral("released.pdf"));
            ASSERT_EQ(releasedPages.size(), heldPages.size());
            for (qsizetype p = 0; p < heldPages.size(); ++p)
                ASSERT_EQ(releasedPages[p].toStdString(), heldPages[p].toStdString()) << "page " << p + 1;
            // Texts, rules, fills and pictures: the same file.
            EXPECT_TRUE(released == held);
        }
    }
}

TEST_P(AnaliticoForwardTest, TheRowsHeldStayBoundedWhileALongPdfIsWritten)
{
    filtros.quebra = AnaliticoLayouts::Fornecedor;
    qsizetype mostHeld = 0;
    qsizetype mostOnAPage = 0; // a page's first row is the first held while it is laid out
    qsizetype pageStart = 0;
    int pagesSeen = 0;
    run.pdfProgress = [&](const reporting::PdfProgress &) {
        const db::Query &q = run.Q_Relatorio();
        mostHeld = std::max(mostHeld, q.heldRowCount() - q.firstHeldRow());
        mostOnAPage = std::max(mostOnAPage, q.firstHeldRow() - pageStart);
        pageStart = q.firstHeldRow();
        ++pagesSeen;
    };
    pdf(QStringLiteral("r.pdf"));
    ASSERT_GT(pagesSeen, 400);
    const qsizetype listed = run.Q_Relatorio().recordCount();
    ASSERT_GT(listed, kItens * 3 / 4);
    // The rows of the page laid out, the one that ends it, and a run read beyond.
    EXPECT_LE(mostHeld, mostOnAPage + 1 + db::Query::kRunRows);

    // The screen pages back: it keeps every row, however far it has laid out.
    run.pdfProgress = {};
    ASSERT_TRUE(run.executar(
        filtros, report::Destination::Screen, [](const QString &, ui::MessageIcon) {}, {},
        [](reporting::Report &layout) { reporting::Document(layout).generateAll(); }));
    EXPECT_EQ(run.Q_Relatorio().firstHeldRow(), 0);
    EXPECT_EQ(run.Q_Relatorio().heldRowCount(), listed);
}

// A larger file than this fails to be written: the process's file size limit, with the
// signal that would end it ignored, so that the write itself fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// A write that fails on the thread that writes the pages, and a failure of the server while this
// thread reads the rows: the run ends with that one failure and leaves no file.
TEST_P(AnaliticoForwardTest, AFailureOnEitherThreadEndsTheRunOnceAndLeavesNoFile)
{
    filtros.quebra = AnaliticoLayouts::Fornecedor;
    const QString file = dir.filePath(QStringLiteral("falha.pdf"));
    int messages = 0;
    const auto mensagens = [&](const QString &, ui::MessageIcon) { ++messages; };
    auto failingRun = [&](const QStringList &says) {
        try {
            run.executar(filtros, report::Destination::PdfFile, mensagens, file);
            ADD_FAILURE() << "the run went on";
        } catch (const Error &e) {
            const QString text = QString::fromUtf8(e.what());
            EXPECT_TRUE(std::any_of(says.begin(), says.end(), [&](const QString &s) { return text.contains(s); }))
                << e.what();
        }
        EXPECT_EQ(messages, 0);
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{}) << "no temporary file either";
    };

    {
        SCOPED_TRACE("the file cannot be written");
        // Once the query has run, which may write files of its own; the file is written a
        // megabyte at a time, so the write that fails is the writing thread's.
        std::optional<FileSizeLimit> limit;
        run.pdfProgress = [&](const reporting::PdfProgress &) {
            if (!limit)
                limit.emplace(200 * 1024);
        };
        failingRun({QStringLiteral("File too large")});
    }

    // A session of its own each time: interrupted or ended, a session stays so.
    for (const bool ahead : {true, false}) {
        SCOPED_TRACE(ahead ? "the server fails, the rows read ahead" : "the server fails, the rows read in turn");
        auto own = db::Session::open(server.address, server.adminUser, server.adminPassword);
        database->setHandle(own.get());
        const auto restore = qScopeGuard([this] { database->setHandle(session.get()); });
        own->exec(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;"));
        qint64 backend = 0;
        if (!isSqlite()) {
            db::Query pid;
            pid.setSql({"select pg_backend_pid()"});
            pid.open();
            backend = pid.field(0).asInteger();
        }
        run.readAhead = ahead;
        run.pdfProgress = [&](const reporting::PdfProgress &progress) {
            if (progress.pagesWritten != 20)
                return;
            // SQLite has no server to lose: the engine stops the statement running instead.
            if (isSqlite())
                own->interrupt(QStringLiteral("Leitura interrompida"));
            else
                session->execNative(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
        };
        // The server's word, or ours when the connection is found gone first.
        failingRun(isSqlite() ? QStringList{QStringLiteral("Leitura interrompida")}
                              : QStringList{QStringLiteral("terminating connection due to administrator command"),
                                            QStringLiteral("The connection to the database server was lost")});
    }
}

KORVA_INSTANTIATE_ENGINES(AnaliticoForwardTest);

} // namespace
} // namespace korva::test
