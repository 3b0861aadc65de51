#include "platform/reporting/PdfFontFile.h"
#include "platform/core/Error.h"
#include "platform/reporting/Deflater.h"
#include "platform/reporting/FontHandles.h"
#include "platform/reporting/PdfFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>
#include FT_OUTLINE_H

using namespace korva;
using namespace korva::reporting;

namespace {

class PdfFontFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FT_Library library = nullptr;
        ASSERT_EQ(FT_Init_FreeType(&library), 0);
        freetype.reset(library);
        regular = PdfFontFile::pathFor(ReportFont());
        ASSERT_TRUE(regular.endsWith("LiberationSans-Regular.ttf")) << regular.toStdString();
    }

    QByteArray write(const char *name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return QFile::encodeName(path);
    }

    QByteArray regularBytes()
    {
        QFile f(QFile::decodeName(regular));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // The regular face wrapped in a font collection of one: the same tables, moved behind the
    // collection's header.
    QByteArray collection()
    {
        QByteArray font = regularBytes();
        constexpr quint32 kHeader = 16;
        const int tables = qFromBigEndian<quint16>(font.constData() + 4);
        for (int i = 0; i < tables; ++i) {
            char *offset = font.data() + 12 + 16 * i + 8;
            qToBigEndian<quint32>(qFromBigEndian<quint32>(offset) + kHeader, offset);
        }
        QByteArray header("ttcf", 4);
        for (const quint32 v : {0x00010000u, 1u, kHeader}) {
            char word[4];
            qToBigEndian(v, word);
            header.append(word, 4);
        }
        return write("collection.ttc", header + font);
    }

    // The regular face with its 'post' table of a version no one knows: FreeType reads the
    // face (it needs the table only for glyph names), HarfBuzz's subsetter refuses it.
    QByteArray unknownPostVersion()
    {
        QByteArray font = regularBytes();
        const int tables = qFromBigEndian<quint16>(font.constData() + 4);
        for (int i = 0; i < tables; ++i) {
            const char *entry = font.constData() + 12 + 16 * i;
            if (QByteArray(entry, 4) == "post")
                qToBigEndian<quint32>(0x00090000u, font.data() + qFromBigEndian<quint32>(entry + 8));
        }
        return write("unknown-post.ttf", font);
    }

    // What write() puts in a PDF for `font`: the font's name and its program, inflated.
    struct Embedded {
        QByteArray name;
        QByteArray program;
        qint64 length1 = 0; // as the stream's dictionary gives it
    };
    Embedded embed(const PdfFontFile &font, FontEmbedding embedding)
    {
        const QString fileName = dir.filePath(QStringLiteral("font.pdf"));
        {
            PdfFile file(fileName);
            Deflater deflater(1);
            font.write(file, file.reserve(), deflater, embedding);
            const int catalog = file.reserve();
            file.writeObject(catalog, "<< /Type /Catalog >>\n");
            const int info = file.reserve();
            file.writeObject(info, "<< >>\n");
            file.finish(catalog, info);
        }
        QFile f(fileName);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        Embedded e;
        const auto name = QRegularExpression(QStringLiteral("/FontName /(\\S+)")).match(QString::fromLatin1(pdf));
        const auto stream =
            QRegularExpression(QStringLiteral("/Length1 (\\d+) /Filter /FlateDecode /Length (\\d+) >>\nstream\n"))
                .match(QString::fromLatin1(pdf));
        EXPECT_TRUE(name.hasMatch() && stream.hasMatch()) << pdf.left(2000).toStdString();
        if (!name.hasMatch() || !stream.hasMatch())
            return e;
        e.name = name.captured(1).toLatin1();
        e.length1 = stream.captured(1).toLongLong();
        e.program.resize(qsizetype(e.length1));
        uLongf length = uLongf(e.length1);
        EXPECT_EQ(uncompress(reinterpret_cast<Bytef *>(e.program.data()), &length,
                             reinterpret_cast<const Bytef *>(pdf.constData() + stream.capturedEnd()),
                             uLong(stream.captured(2).toLongLong())),
                  Z_OK);
        EXPECT_EQ(qint64(length), e.length1);
        return e;
    }

    // Points of the outline of `glyph` in a face read from `bytes`, or -1 when FreeType cannot
    // read the face or load the glyph.
    int outlinePoints(const QByteArray &bytes, FT_UInt glyph)
    {
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(freetype.get(), reinterpret_cast<const FT_Byte *>(bytes.constData()),
                               FT_Long(bytes.size()), 0, &face) != 0)
            return -1;
        const handles::Face owner(face);
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
            return -1;
        return face->glyph->outline.n_points;
    }

    handles::Library freetype;
    QByteArray regular;
    QTemporaryDir dir;
};

TEST_F(PdfFontFileTest, CharactersBecomeTheFontsGlyphsAndMissingOnesGlyphZero)
{
    PdfFontFile font(freetype.get(), regular);
    const quint16 a = font.use(U'A');
    EXPECT_NE(a, 0);
    EXPECT_EQ(font.use(U'A'), a);
    EXPECT_NE(font.use(U'ç'), 0);
    EXPECT_NE(font.use(U'Ω'), 0);
    EXPECT_NE(font.use(U'Ж'), 0);
    EXPECT_NE(font.use(U'ç'), a);
    EXPECT_EQ(font.use(U'\U0001F600'), 0); // no emoji in the face
    EXPECT_EQ(font.use(U'\u4E2D'), 0);     // nor Chinese
    // The ascender of Liberation Sans is 1854 of 2048 units per em.
    EXPECT_NEAR(font.ascent(10), 10 * 1854.0 / 2048, 1e-9);
}

TEST_F(PdfFontFileTest, FilesThatCannotBeEmbeddedAreClearErrors)
{
    // A bitmap font in the text format that FreeType reads.
    const QByteArray bitmap =
        write("bitmap.bdf", "STARTFONT 2.1\nFONT -x-test-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
                            "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nCHARS 1\nSTARTCHAR A\n"
                            "ENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n"
                            "18\n24\n42\n42\n7E\n42\n42\n00\nENDCHAR\nENDFONT\n");
    const struct {
        QByteArray path;
        const char *message;
    } cases[] = {
        {collection(), "holds several fonts"},
        {bitmap, "neither TrueType nor OpenType"},
        {write("empty.ttf", QByteArray()), "Cannot read the font file"},
        {QFile::encodeName(dir.filePath("missing.ttf")), "Cannot read the font file"},
    };
    for (const auto &c : cases) {
        try {
            PdfFontFile font(freetype.get(), c.path);
            ADD_FAILURE() << "opened " << c.path.toStdString();
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << e.what();
            EXPECT_TRUE(e.message().contains(QFile::decodeName(c.path))) << e.what();
        }
    }
}

// A subset keeps the used glyphs' outlines at their own ids, so the page's glyph ids and
// widths stand as they are, and leaves out the others; its tag follows from the glyphs alone.
TEST_F(PdfFontFileTest, ASubsetKeepsTheUsedGlyphsAtTheirIdsAndNoOthers)
{
    const QByteArray whole = regularBytes();
    PdfFontFile font(freetype.get(), regular);
    const std::vector<quint16> used = {font.use(U'A'), font.use(U'ç'), font.use(U'Ω'), font.use(U'Ж')};
    PdfFontFile other(freetype.get(), regular);
    const quint16 unused = other.use(U'B');

    const Embedded subset = embed(font, FontEmbedding::Subset);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+LiberationSans$"))
                    .match(QString::fromLatin1(subset.name))
                    .hasMatch())
        << subset.name.toStdString();
    EXPECT_EQ(subset.length1, subset.program.size());
    EXPECT_LT(subset.program.size(), whole.size() / 5);
    for (const quint16 g : used) {
        EXPECT_GT(outlinePoints(subset.program, g), 0) << g;
        EXPECT_EQ(outlinePoints(subset.program, g), outlinePoints(whole, g)) << g;
    }
    EXPECT_GT(outlinePoints(whole, unused), 0);
    EXPECT_EQ(outlinePoints(subset.program, unused), 0);

    EXPECT_EQ(embed(font, FontEmbedding::Subset).program, subset.program);
    EXPECT_EQ(embed(font, FontEmbedding::Subset).name, subset.name);
    EXPECT_NE(embed(other, FontEmbedding::Subset).name, subset.name);
}

// The whole file when asked for, and when the subsetter cannot read the file: a larger PDF,
// never a broken one, and a name without the subset's tag.
TEST_F(PdfFontFileTest, TheWholeFileWhenAskedOrWhenNoSubsetCanBeMade)
{
    const QByteArray unreadable = unknownPostVersion();
    const struct {
        QByteArray path;
        FontEmbedding embedding;
    } cases[] = {{regular, FontEmbedding::Whole}, {unreadable, FontEmbedding::Subset}};
    for (const auto &c : cases) {
        PdfFontFile font(freetype.get(), c.path);
        const quint16 a = font.use(U'A');
        const Embedded e = embed(font, c.embedding);
        QFile f(QFile::decodeName(c.path));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(e.program, f.readAll()) << c.path.toStdString();
        EXPECT_EQ(e.name, "LiberationSans") << c.path.toStdString();
        EXPECT_GT(outlinePoints(e.program, a), 0) << c.path.toStdString();
    }
}

} // namespace
