#include "data/U_KORVA.h"
#include "tests/data/DataTest.h"

#include "platform/core/Error.h"
#include "platform/text/Conversions.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

namespace korva::test {
namespace {

// Builds the picture in memory, in one solid colour, so that a test can compare any pixel of a
// decoded logo. BMP keeps the colour exactly, which the pixel check relies on.
QByteArray encoded(const char *format, QSize size = QSize(96, 48))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x1F, 0x3A, 0x93));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

class U_KORVATest : public DataTest {
protected:
    // The current company is state of the server session and needs no row in empresa: tests below
    // select 9 and 4 without adding them.
    void setCurrentCompany(int code)
    {
        session->exec(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(%1); END;").arg(code));
    }
};

TEST_P(U_KORVATest, NomeEmpresaCapitalisesOnlyUnaccentedLetters)
{
    // Accented letters stay in small letters while their neighbours change: "ção" becomes "çãO".
    // Code 7 has no row and gives an empty name.
    addCompany(1, QStringLiteral("Korva Indústria e Comércio Ltda"));
    addCompany(3, QStringLiteral("Korva Serviços D'Oeste ção"));
    EXPECT_EQ(NomeEmpresa(1), QStringLiteral("KORVA INDúSTRIA E COMéRCIO LTDA"));
    EXPECT_EQ(NomeEmpresa(3), QStringLiteral("KORVA SERVIçOS D'OESTE çãO"));
    EXPECT_EQ(NomeEmpresa(7), QString());
}

TEST_P(U_KORVATest, NomeEmpresaOfNoCompanyIsAllWithoutAQuery)
{
    database.reset(); // any query would now fail: "Data_Base" is gone
    // Zero and anything below it stand for all companies; -0.5 covers a negative code that is not
    // a whole number.
    for (double code : {0.0, -1.0, -0.5})
        EXPECT_EQ(NomeEmpresa(code), QStringLiteral("<Todas>")) << code;
    // A positive code does need the server, which confirms that the reset above really took it
    // away.
    EXPECT_THROW(NomeEmpresa(1), Error);
}

TEST_P(U_KORVATest, LogotipoEmpresaDecodesTheCurrentCompanysBitmap)
{
    // The two logos differ in size, so 96 x 48 can only come from company 2 and not from whichever
    // row is read first.
    addCompany(1, QStringLiteral("Um"), encoded("BMP", QSize(10, 10)));
    addCompany(2, QStringLiteral("Dois"), encoded("BMP"));
    setCurrentCompany(2);
    const std::optional<QImage> logo = LogotipoEmpresa();
    ASSERT_TRUE(logo.has_value());
    EXPECT_EQ(logo->size(), QSize(96, 48));
    EXPECT_EQ(QColor(logo->pixel(5, 5)), QColor(0x1F, 0x3A, 0x93));
}

TEST_P(U_KORVATest, LogotipoEmpresaGivesNoneForAnythingButABitmap)
{
    // The broken bitmap gives its length, 11, because the literal holds a zero byte at which a
    // plain C string would end: "BM", two bytes and the seven letters of "garbage".
    const struct {
        const char *name;
        QVariant logo;
    } cases[] = {
        {"null", QVariant(QMetaType(QMetaType::QByteArray))},
        {"png", encoded("PNG")},
        {"bitmap header, broken body", QByteArray("BM\x10\x00garbage", 11)},
        {"empty", QByteArray("")},
    };
    for (const auto &c : cases) {
        // Emptied for each case, so that company 1 has the logo of this case and no other.
        exec(QStringLiteral("delete from korva_fis.empresa"));
        addCompany(1, QStringLiteral("Um"), c.logo);
        setCurrentCompany(1);
        EXPECT_FALSE(LogotipoEmpresa().has_value()) << c.name;
    }
    setCurrentCompany(9); // no such company
    EXPECT_FALSE(LogotipoEmpresa().has_value());
}

TEST_P(U_KORVATest, LogotipoEmpresaSwallowsAFailingQuery)
{
    // In the same state EmpresaAtual and DataHoraServidor raise; a logo that cannot be read counts
    // as no logo.
    database.reset();
    EXPECT_FALSE(LogotipoEmpresa().has_value());
}

TEST_P(U_KORVATest, BuscaValorFindsTheFieldByTheBoundKey)
{
    // Code 3 is left out and code 4 has a null cifra, which gives the two ways to an invalid
    // result checked below.
    const QString insert =
        QStringLiteral("insert into korva_fin.indice (codigo_indice, descricao, cifra) values (?, ?, ?)");
    exec(insert, {1, QStringLiteral("Real"), QStringLiteral("R$")});
    exec(insert, {2, QStringLiteral("D'Ávila"), QStringLiteral("US$")});
    exec(insert, {4, QStringLiteral("IGP-M"), QVariant(QMetaType(QMetaType::QString))});
    const QString table = QStringLiteral("KORVA_FIN.INDICE");
    const QString cifra = QStringLiteral("CIFRA");
    const QString codigo = QStringLiteral("CODIGO_INDICE");

    EXPECT_EQ(BuscaValor(table, cifra, codigo, QString(), 2).toString(), QStringLiteral("US$"));
    // The key may come as text or as a number; both find the row with code 2.
    EXPECT_EQ(BuscaValor(table, cifra, codigo, QString(), QStringLiteral("2")).toString(), QStringLiteral("US$"));
    EXPECT_EQ(BuscaValor(table, cifra, codigo, QStringLiteral("CODIGO_INDICE < 100"), qlonglong(1)).toString(),
              QStringLiteral("R$"));
    // The condition is a clause of its own: an OR inside it cannot widen the key's match.
    EXPECT_FALSE(BuscaValor(table, cifra, codigo, QStringLiteral("1 = 0 OR 1 = 1"), 99).isValid());
    // Key and condition must both hold: row 2 exists, but 2 > 100 is false.
    EXPECT_FALSE(BuscaValor(table, cifra, codigo, QStringLiteral("CODIGO_INDICE > 100"), 2).isValid());
    EXPECT_FALSE(BuscaValor(table, cifra, codigo, QString(), 3).isValid());
    EXPECT_FALSE(BuscaValor(table, cifra, codigo, QString(), 4).isValid()) << "a null field reads as no row";
    // The key only ever travels as a value, quotes and all.
    const QString descricao = QStringLiteral("DESCRICAO");
    EXPECT_EQ(BuscaValor(table, cifra, descricao, QString(), QStringLiteral("D'Ávila")).toString(),
              QStringLiteral("US$"));
    // Pasted into the statement this key would make the filter true for every row; as a bound
    // value it is merely a description that no row has.
    EXPECT_FALSE(BuscaValor(table, cifra, descricao, QString(), QStringLiteral("x' or '1'='1")).isValid());
    EXPECT_EQ(BuscaValor(table, codigo, descricao, QString(), QStringLiteral("Real")).toInt(), 1);
}

TEST_P(U_KORVATest, BuscaValorRaisesAServerFailure)
{
    // A missing table raises, unlike a missing row, which gives an invalid value.
    EXPECT_THROW(BuscaValor(QStringLiteral("KORVA_MAT.NAO_EXISTE"), QStringLiteral("NOME"), QStringLiteral("CODIGO"),
                            QString(), 1),
                 DatabaseError);
}

TEST_P(U_KORVATest, EmpresaAtualIsTheSessionsCompany)
{
    // Set twice, so that a company remembered from the first call would fail the second check.
    setCurrentCompany(4);
    EXPECT_EQ(EmpresaAtual(), 4);
    setCurrentCompany(2);
    EXPECT_EQ(EmpresaAtual(), 2);
}

TEST_P(U_KORVATest, DataHoraServidorFollowsTheServerClock)
{
    // Three days are 259200 seconds. The shift is negative, so the server's time lies before the
    // local one and secsTo from server to local comes out at about +259200.
    exec(QStringLiteral("insert into korva.desvio_relogio (segundos) values (?)"), {-86400 * 3});
    const QDateTime server = DataHoraServidor();
    ASSERT_TRUE(server.isValid());
    const qint64 offset = server.secsTo(text::currentDateTime());
    // Three days behind, give or take the seconds the query itself took.
    EXPECT_NEAR(double(offset), 86400.0 * 3, 60.0);
    // The result is in whole seconds.
    EXPECT_EQ(server.time().msec(), 0);
}

TEST_P(U_KORVATest, RoutinesRaiseWithoutADatabase)
{
    database.reset();
    EXPECT_THROW(EmpresaAtual(), Error);
    EXPECT_THROW(DataHoraServidor(), Error);
}

KORVA_INSTANTIATE_ENGINES(U_KORVATest);

} // namespace
} // namespace korva::test
