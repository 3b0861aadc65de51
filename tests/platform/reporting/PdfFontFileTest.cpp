#include "platform/core/Error.h"
#include "platform/reporting/FontHandles.h"
#include "platform/reporting/PdfFontFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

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

    // The regular face wrapped in a font collection of one: the same tables, moved behind the
    // collection's header.
    QByteArray collection()
    {
        QFile f(QFile::decodeName(regular));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray font = f.readAll();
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
    const QByteArray bitmap = write("bitmap.bdf", "STARTFONT 2.1\nFONT -x-test-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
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

} // namespace
