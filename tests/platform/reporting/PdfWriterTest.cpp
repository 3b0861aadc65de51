#include "platform/reporting/PdfWriter.h"
#include "platform/core/Error.h"
#include "platform/reporting/DataText.h"
#include "platform/reporting/Document.h"
#include "platform/reporting/Label.h"
#include "platform/reporting/PageGenerator.h"
#include "platform/reporting/PageRenderer.h"
#include "platform/reporting/Picture.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/Sum.h"
#include "platform/reporting/SystemVariable.h"
#include "platform/reporting/TextMeasurer.h"
#include "support/MemoryDataset.h"
#include "support/PdfOutline.h"
#include "support/PdfTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace korva;
using namespace korva::reporting;

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// A poppler tool's output as text.
QString poppler(const QString &tool, const QStringList &arguments)
{
    return QString::fromUtf8(test::pdfToolOutput(tool, arguments));
}

// qpdf's check of the file's structure: objects, streams and cross-reference table.
void expectQpdfFindsNothing(const QString &fileName)
{
    QProcess p;
    p.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), fileName});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("No syntax or stream encoding errors found"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("WARNING"), Qt::CaseInsensitive)) << out.toStdString();
}

// The report's pages written to `fileName` with the fonts embedded as `embedding` says.
void writePdf(Report &report, const QString &fileName, FontEmbedding embedding)
{
    PdfWriter writer(fileName, report.pageSetup.pageSize(), report.name(), embedding);
    TextMeasurer measurer;
    PageGenerator generator(report, measurer);
    while (auto page = generator.next())
        writer.write(std::move(*page), measurer.fonts());
    writer.finish();
}

// Right edges of the words of page 1, in points, by word.
QMultiHash<QString, double> rightEdges(const QString &fileName)
{
    const QString boxes = poppler("pdftotext", {"-f", "1", "-l", "1", "-bbox", fileName, "-"});
    const QRegularExpression word(QStringLiteral("xMax=\"([0-9.]+)\"[^>]*>([^<]+)</word>"));
    QMultiHash<QString, double> edges;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        edges.insert(m.captured(2), m.captured(1).toDouble());
    }
    return edges;
}

// Items with Portuguese, Greek and Russian texts, the euro sign and a negative total, under a
// header with a logo whose right half is transparent and a bold title in a larger size, both
// right-aligned; amounts right-aligned in a cell ending 150 mm from the printable area's left.
class PdfWriterTest : public ::testing::Test {
protected:
    static constexpr double kAmountRight = 150;
    static constexpr double kTitleRight = 170;

    void SetUp() override
    {
        report.setDataset(&items);
        report.pageSetup = PageSetup::a4Portrait();

        report.pageHeader.height = 20;
        auto &title = report.pageHeader.add<Label>("titulo", "Relação de itens — Emissão:");
        title.geometry = QRectF(kTitleRight - 130, 0, 130, 8);
        title.font.pointSize = 14;
        title.font.bold = true;
        title.alignment = Qt::AlignRight;
        auto &logo = report.pageHeader.add<Picture>("logo");
        logo.geometry = QRectF(0, 0, 30, 12);
        logo.image = QImage(40, 16, QImage::Format_ARGB32);
        logo.image.fill(Qt::transparent);
        QPainter(&logo.image).fillRect(0, 0, 20, 16, QColor(30, 90, 160));
        auto &caption = report.pageHeader.add<Label>("legenda", "Página:");
        caption.geometry = QRectF(0, 14, 30, 4);
        caption.background = QColor(220, 220, 220);
        report.pageFooter.height = 6;
        auto &page = report.pageFooter.add<SystemVariable>("pagina", SystemVariable::Variable::PageNumber);
        page.geometry = QRectF(150, 0, 40, 4);
        page.alignment = Qt::AlignRight;

        report.detail.height = 5;
        report.detail.add<DataText>("material", "MATERIAL").geometry = QRectF(0, 0, 90, 4);
        auto &total = report.detail.add<DataText>("total", "TOTAL");
        total.geometry = QRectF(kAmountRight - 40, 0, 40, 4);
        total.alignment = Qt::AlignRight;
        total.displayFormat = "#,0.00;-#,0.00";

        report.summary.height = 5;
        auto &sum = report.summary.add<Sum>("soma", "TOTAL");
        sum.geometry = QRectF(kAmountRight - 40, 0, 40, 4);
        sum.alignment = Qt::AlignRight;
        sum.displayFormat = "#,0.00;(#,0.00)";
        sum.font.bold = true;
        sum.font.italic = true;

        job.fileName = dir.filePath("itens.pdf");
    }

    test::MemoryDataset items{{"MATERIAL", "TOTAL"},
                              {{"Descrição: peça de aço ½\"", 1234.5},
                               {"Conexão € importada", -2474.0},
                               {"Arruela", 5.0},
                               {"Ωμέγα Привет", 0.0},
                               {"D'ÁVILA Família", 1.0}}};
    Report report{QStringLiteral("itens")};
    QTemporaryDir dir;
    PrintJob job{.device = PrintJob::Device::PdfFile};
};

TEST_F(PdfWriterTest, TextIsExtractedWithItsAccentsAndAmountsEndAtTheirCellsEdge)
{
    ASSERT_TRUE(report.print(job));
    const QString text = poppler("pdftotext", {"-layout", job.fileName, "-"});
    for (const char *expected :
         {"Relação de itens — Emissão:", "Página:", "Descrição: peça de aço ½\"", "1.234,50", "Conexão € importada",
          "-2.474,00", "Arruela", "5,00", "(1.233,50)", "Ωμέγα Привет", "D'ÁVILA Família"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in\n" << text.toStdString();

    // The texts end where the layout put their right edge: amounts in the small size, the
    // title's last word in the large bold one, where rounded widths would add up the most.
    const QMultiHash<QString, double> edges = rightEdges(job.fileName);
    const double left = report.pageSetup.printable().left();
    const struct {
        const char *word;
        double rightMm;
    } cases[] = {{"1.234,50", kAmountRight},
                 {"-2.474,00", kAmountRight},
                 {"5,00", kAmountRight},
                 {"(1.233,50)", kAmountRight},
                 {"Emissão:", kTitleRight}};
    for (const auto &c : cases) {
        const QList<double> found = edges.values(QString::fromUtf8(c.word));
        ASSERT_EQ(found.size(), 1) << c.word;
        EXPECT_NEAR(found[0], (left + c.rightMm) * kPointsPerMm, 0.05) << c.word;
    }
}

TEST_F(PdfWriterTest, AFontFileIsEmbeddedOnceForAllItsSizesWithItsCharacters)
{
    ASSERT_TRUE(report.print(job));
    // Regular at 8 and 14 points is one font; bold and bold italic are files of their own;
    // each a subset, its name tagged.
    const QString fonts = poppler("pdffonts", {job.fileName});
    for (const char *name : {"LiberationSans ", "LiberationSans-Bold ", "LiberationSans-BoldItalic "}) {
        const QRegularExpression row(
            QStringLiteral("^[A-Z]{6}\\+%1\\s+CID TrueType\\s+Identity-H\\s+yes\\s+yes\\s+yes\\s")
                .arg(QRegularExpression::escape(QString::fromLatin1(name))),
            QRegularExpression::MultilineOption);
        EXPECT_EQ(fonts.count(row), 1) << name << " in\n" << fonts.toStdString();
    }
    EXPECT_EQ(fonts.count(QLatin1Char('\n')), 2 + 3) << fonts.toStdString();
}

// Three pages in four fonts: each font a subset of the glyphs used, named with its tag, and the
// file a small part of what the whole font files made it.
TEST_F(PdfWriterTest, AFewPagesEmbedOnlyTheGlyphsTheyUse)
{
    for (int i = 1; i <= 100; ++i)
        items.rows.push_back({QStringLiteral("Item %1").arg(i), double(i)});
    report.detail.elements().front()->font.italic = true;
    ASSERT_TRUE(report.print(job));
    Document doc(report);
    doc.generateAll();
    ASSERT_EQ(doc.pageCount(), 3);

    EXPECT_LT(QFileInfo(job.fileName).size(), 60 * 1024);
    expectQpdfFindsNothing(job.fileName);
    const QString fonts = poppler("pdffonts", {job.fileName});
    const QRegularExpression subset(
        QStringLiteral("^[A-Z]{6}\\+LiberationSans(-Bold|-Italic|-BoldItalic)?\\s+CID TrueType\\s+"
                       "Identity-H\\s+yes\\s+yes\\s+yes\\s"),
        QRegularExpression::MultilineOption);
    EXPECT_EQ(fonts.count(subset), 4) << fonts.toStdString();
    EXPECT_EQ(fonts.count(QLatin1Char('\n')), 2 + 4) << fonts.toStdString();
}

// Subsets give the same text as the whole files, accents, Greek and Cyrillic alike, and poppler
// draws the same pixels with them.
TEST_F(PdfWriterTest, SubsetsExtractAndDrawAsTheWholeFiles)
{
    items.rows.push_back({QString::fromUtf8("Ação, coração, pão — Ελληνικά γράμματα, Русский язык: ёжик"), 2.0});
    const QString subsetFile = dir.filePath(QStringLiteral("subset.pdf")),
                  wholeFile = dir.filePath(QStringLiteral("whole.pdf"));
    writePdf(report, subsetFile, FontEmbedding::Subset);
    writePdf(report, wholeFile, FontEmbedding::Whole);
    ASSERT_LT(QFileInfo(subsetFile).size() * 3, QFileInfo(wholeFile).size());
    expectQpdfFindsNothing(subsetFile);

    const QString text = poppler("pdftotext", {"-layout", subsetFile, "-"});
    EXPECT_EQ(text, poppler("pdftotext", {"-layout", wholeFile, "-"}));
    for (const char *expected : {"Ação, coração, pão — Ελληνικά γράμματα, Русский язык: ёжик", "Ωμέγα Привет",
                                 "Descrição: peça de aço ½\"", "D'ÁVILA Família"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in\n" << text.toStdString();

    QImage pages[2];
    for (const int i : {0, 1}) {
        const QString stem = dir.filePath(QStringLiteral("page%1").arg(i));
        test::pdfToolOutput("pdftoppm", {"-r", "100", "-f", "1", "-l", "1", "-singlefile", "-png",
                                         i == 0 ? subsetFile : wholeFile, stem});
        pages[i] = QImage(stem + QStringLiteral(".png"));
    }
    ASSERT_FALSE(pages[0].isNull());
    EXPECT_EQ(pages[0], pages[1]);
}

TEST_F(PdfWriterTest, EveryPageIsWrittenAndTheLogoIsEmbeddedOnce)
{
    for (int i = 1; i <= 150; ++i)
        items.rows.push_back({QStringLiteral("Item %1").arg(i), double(i)});
    ASSERT_TRUE(report.print(job));
    Document doc(report);
    doc.generateAll();
    ASSERT_GE(doc.pageCount(), 3);
    const QString info = poppler("pdfinfo", {job.fileName});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(doc.pageCount()))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+itens\\n")))) << info.toStdString();
    // The last page's number in the footer, and the total after the last item.
    const QString last = poppler("pdftotext", {"-f", QString::number(doc.pageCount()), "-layout", job.fileName, "-"});
    EXPECT_TRUE(last.contains(QStringLiteral("10.091,50"))) << last.toStdString();
    EXPECT_TRUE(last.contains(QRegularExpression(QStringLiteral("\\b%1\\s*$").arg(doc.pageCount()))))
        << last.toStdString();

    // The logo on every page is one image with its mask.
    QFile file(job.fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.count("/Subtype /Image"), 2);
    EXPECT_EQ(bytes.count("/SMask"), 1);
}

// Cells of `cell` pixels whose mean colours in `a` and `b` differ by more than `tolerance` in
// a channel, with `b` where it stands and moved up or down by a pixel, whichever is closest.
int differingCells(const QImage &a, const QImage &b, int cell, int tolerance)
{
    auto blurred = [cell](const QImage &image) {
        return image.scaled(image.size() / cell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    auto difference = [](QRgb p, QRgb q) {
        return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
    };
    std::vector<QImage> candidates;
    for (const int dy : {-1, 0, 1}) {
        QImage moved(b.size(), QImage::Format_RGB32);
        moved.fill(Qt::white);
        QPainter(&moved).drawImage(0, dy, b);
        candidates.push_back(blurred(moved));
    }
    const QImage x = blurred(a);
    int differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            int closest = 255;
            for (const QImage &c : candidates)
                closest = std::min(closest, difference(x.pixel(column, row), c.pixel(column, row)));
            differing += closest > tolerance;
        }
    }
    return differing;
}

// The page as poppler draws the file and as the screen draws it (QPainter), at 100 dots per
// inch: text, rules, the fill and the logo with its transparent half in the same places.
// Glyph and fill edges are smoothed differently, so the pictures are compared in cells of
// a millimetre, where poppler's may stand a pixel higher or lower than Qt's at any resolution
// (each rounds glyphs and image edges to its pixel grid in its own way): a text misplaced by
// more than that shows.
TEST_F(PdfWriterTest, ThePageLooksAsTheScreenDrawsIt)
{
    ASSERT_TRUE(report.print(job));
    Document doc(report);
    const Page *page = doc.page(0);
    ASSERT_NE(page, nullptr);
    constexpr int kDpi = 100;
    constexpr int kCell = 4;
    constexpr int kTolerance = 24;
    QImage drawn(QSize(qRound(page->size.width() / 25.4 * kDpi), qRound(page->size.height() / 25.4 * kDpi)),
                 QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        renderPage(painter, *page, doc.fonts(), QRectF(drawn.rect()));
    }
    const QString stem = dir.filePath(QStringLiteral("page"));
    test::pdfToolOutput("pdftoppm",
                        {"-scale-to-x", QString::number(drawn.width()), "-scale-to-y", QString::number(drawn.height()),
                         "-f", "1", "-l", "1", "-singlefile", "-png", job.fileName, stem});
    const QImage printed = QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(printed.size(), drawn.size());

    QImage blank(drawn.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    ASSERT_GT(differingCells(drawn, blank, kCell, kTolerance), 100) << "the page has too little on it to compare";
    const int differing = differingCells(drawn, printed, kCell, kTolerance);
    EXPECT_EQ(differing, 0);
    if (differing > 0) {
        const QString kept = QDir::temp().filePath(QStringLiteral("pdf_page"));
        printed.save(kept + QStringLiteral("-printed.png"));
        drawn.save(kept + QStringLiteral("-screen.png"));
        ADD_FAILURE() << "see " << kept.toStdString() << "-printed.png and -screen.png";
    }
}

TEST_F(PdfWriterTest, AFileThatCannotBeWrittenIsAClearError)
{
    job.fileName = dir.filePath("no-such-folder/itens.pdf");
    try {
        report.print(job);
        FAIL() << "printed";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(job.fileName)) << e.what();
    }
    job.fileName.clear();
    EXPECT_THROW(report.print(job), Error);
}

// A disk that fills up while the file is written: the process's file size limit stands in
// for it. The error names the file, and the half-written file is gone.
TEST_F(PdfWriterTest, AFileCutShortIsAnErrorAndIsRemoved)
{
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = before;
    limited.rlim_cur = 8 * 1024; // less than the embedded fonts
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString message;
    try {
        report.print(job);
    } catch (const Error &e) {
        message = e.message();
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(message.contains(job.fileName)) << message.toStdString();
    EXPECT_FALSE(QFile::exists(job.fileName));
}

// Families, each with its groups and their notes, over several pages: families and groups ask
// for outline entries, titled with characters a PDF string must escape or UTF-16 must pair;
// notes do not. The family's header prints "Família:" and its code; the groups have no header.
class PdfOutlineTest : public ::testing::Test {
protected:
    struct Grupo {
        const char *codigoFamilia;
        const char *familia;
        const char *grupo;
    };
    static constexpr Grupo kGrupos[] = {
        {"F1", "Aço (inox) \\ ferro", "Parafusos (M6)"},
        {"F1", "Aço (inox) \\ ferro", "Porcas \\ arruelas"},
        {"F2", "Ωμέγα Привет", "Ελληνικά"},
        {"F3", "Emoji \U0001F600 e 中文", "Grupo \U0001F600"},
        {"F3", "Emoji \U0001F600 e 中文", "Último)"},
    };
    static constexpr int kRowsPerGroup = 30;

    // The material of a group's row: its text tells the group by its place in kGrupos.
    static QString item(size_t group, int row) { return QStringLiteral("Item %1.%2").arg(group + 1).arg(row); }

    void SetUp() override
    {
        for (size_t g = 0; g < std::size(kGrupos); ++g)
            for (int i = 1; i <= kRowsPerGroup; ++i)
                items.rows.push_back({kGrupos[g].codigoFamilia, QString::fromUtf8(kGrupos[g].familia),
                                      QString::fromUtf8(kGrupos[g].grupo), qlonglong(i / 4), item(g, i)});
        report.setDataset(&items);
        report.pageSetup = PageSetup::a4Portrait();
        report.pageHeader.height = 10;
        report.pageHeader.add<Label>("titulo", "Itens por família").geometry = QRectF(0, 0, 100, 5);
        Group &familia = report.addGroup("grupoFamilia", "FAMILIA");
        familia.outlineFields = {"CODIGO_FAMILIA", "FAMILIA"};
        familia.header.height = 6;
        familia.header.add<Label>("rotulo", "Família:").geometry = QRectF(0, 0, 20, 5);
        familia.header.add<DataText>("codigo", "CODIGO_FAMILIA").geometry = QRectF(22, 0, 20, 5);
        report.addGroup("grupoGrupo", "GRUPO").outlineFields = {"GRUPO"};
        report.addGroup("grupoNota", "NOTA");
        report.detail.height = 5;
        report.detail.add<DataText>("material", "MATERIAL").geometry = QRectF(0, 0, 120, 4);
        job.fileName = dir.filePath("familias.pdf");
    }

    test::MemoryDataset items{{"CODIGO_FAMILIA", "FAMILIA", "GRUPO", "NOTA", "MATERIAL"}};
    Report report{QStringLiteral("familias")};
    QTemporaryDir dir;
    PrintJob job{.device = PrintJob::Device::PdfFile};
};

// Every family once, its groups beneath it, each pointing at the top of the band that starts
// it on the page whose text holds first the family's header or the group's first row.
TEST_F(PdfOutlineTest, FamiliesAndTheirGroupsPointAtTheirFirstPage)
{
    ASSERT_TRUE(report.print(job));
    expectQpdfFindsNothing(job.fileName);
    const QStringList pages = test::pdfPageTexts(job.fileName);
    ASSERT_GE(pages.size(), 3);
    auto firstPage = [&](const QString &pattern) {
        const QRegularExpression line(pattern, QRegularExpression::MultilineOption);
        for (qsizetype i = 0; i < pages.size(); ++i)
            if (pages[i].contains(line))
                return int(i + 1);
        return 0;
    };
    QStringList expected;
    QSet<QString> families;
    for (size_t i = 0; i < std::size(kGrupos); ++i) {
        const Grupo &g = kGrupos[i];
        const QString code = QString::fromLatin1(g.codigoFamilia), group = QString::fromUtf8(g.grupo);
        if (!families.contains(code)) {
            families.insert(code);
            expected << QStringLiteral("0 %1 %2 - %3")
                            .arg(firstPage(QStringLiteral("^Família:\\s+%1$").arg(code)))
                            .arg(code, QString::fromUtf8(g.familia));
        }
        expected << QStringLiteral("1 %1 %2").arg(firstPage(QRegularExpression::escape(item(i, 1)) + "$")).arg(group);
    }
    const std::vector<test::PdfOutlineEntry> outline = test::pdfOutline(job.fileName);
    EXPECT_EQ(test::outlineLines(outline).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    QSet<int> pagesPointedAt;
    for (const test::PdfOutlineEntry &e : outline)
        pagesPointedAt.insert(e.page);
    EXPECT_GE(pagesPointedAt.size(), 3) << "the entries are spread over the pages";

    // The destination is the top of the family's header: its words' box starts there.
    const QString boxes = poppler("pdftotext", {"-bbox", job.fileName, "-"});
    const QRegularExpression word(QStringLiteral("<page width=\"[0-9.]+\" height=\"([0-9.]+)\">|"
                                                 "yMin=\"([0-9.]+)\"[^>]*>(F[0-9])</word>"));
    double height = 0;
    QHash<QString, double> tops;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedLength(1) > 0)
            height = m.captured(1).toDouble();
        else if (!tops.contains(m.captured(3)))
            tops.insert(m.captured(3), height - m.captured(2).toDouble());
    }
    for (const test::PdfOutlineEntry &e : outline) {
        if (e.level == 0) {
            EXPECT_NEAR(e.top, tops.value(e.title.left(2)), 2.0) << e.title.toStdString();
        }
    }
}

// A file written in turn is the same, outline and all; a report whose groups ask for no entry
// has no outline, and opens as any other.
TEST_F(PdfOutlineTest, WrittenInTurnItIsTheSameAndWithoutEntriesThereIsNone)
{
    ASSERT_TRUE(report.print(job));
    QFile alongside(job.fileName);
    ASSERT_TRUE(alongside.open(QIODevice::ReadOnly));
    const QByteArray withOutline = alongside.readAll();
    EXPECT_TRUE(withOutline.contains("/PageMode /UseOutlines"));
    job.pdfWriting = PdfWriting::InTurn;
    job.fileName = dir.filePath("em-turno.pdf");
    ASSERT_TRUE(report.print(job));
    QFile inTurn(job.fileName);
    ASSERT_TRUE(inTurn.open(QIODevice::ReadOnly));
    EXPECT_TRUE(inTurn.readAll() == withOutline);

    for (const auto &group : report.groups())
        group->outlineFields.clear();
    job.fileName = dir.filePath("sem-indice.pdf");
    ASSERT_TRUE(report.print(job));
    expectQpdfFindsNothing(job.fileName);
    EXPECT_TRUE(test::pdfOutline(job.fileName).empty());
    QFile without(job.fileName);
    ASSERT_TRUE(without.open(QIODevice::ReadOnly));
    const QByteArray bytes = without.readAll();
    EXPECT_FALSE(bytes.contains("/Outlines"));
    EXPECT_FALSE(bytes.contains("/PageMode"));
}

// A page written straight to the writer: characters the face lacks (an emoji, Chinese) draw
// as its empty glyph and take nothing from the texts around them; a complete file takes no
// more pages.
TEST(PdfWriterPageTest, MissingCharactersAndAFinishedFile)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("página.pdf"));
    TextMeasurer measurer;
    const quint16 font = measurer.fontIndex(ReportFont());
    Page page;
    page.size = QSizeF(100, 50);
    const QString before = QStringLiteral("Antes"), missing = QString::fromUtf8("\U0001F600\u4E2D"),
                  after = QStringLiteral("depois");
    page.addText(10, 10, float(measurer.width(font, before)), font, before);
    page.addText(30, 10, float(measurer.width(font, missing)), font, missing);
    page.addText(50, 10, float(measurer.width(font, after)), font, after);

    PdfWriter writer(fileName, page.size, QStringLiteral("Página única"));
    writer.write(page, measurer.fonts());
    writer.finish();
    EXPECT_THROW(writer.write(page, measurer.fonts()), Error);

    const QString text = poppler("pdftotext", {"-layout", fileName, "-"});
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("^Antes\\s+depois\\s*$"), QRegularExpression::MultilineOption)))
        << text.toStdString();
    const QString info = poppler("pdfinfo", {fileName});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QString::fromUtf8("Title:           Página única"))) << info.toStdString();
}

} // namespace
