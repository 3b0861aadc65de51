/*
 * Checks how a group's code and name become a file name, and that one FilesPerGroup object refuses
 * a code it has already given a path.
 */
#include "report/FilesPerGroup.h"

#include "platform/core/Error.h"

#include <gtest/gtest.h>

namespace korva::test {
namespace {

TEST(FilesPerGroup, NamesAreSafeForAFileAndFitItsLength)
{
    const QString longo = QString(300, QChar(u'ã'));
    const struct {
        QString codigo, nome, esperado;
    } cases[] = {
        {"15", "Atacadão Aliança S.A.", "15 - Atacadão Aliança S.A..pdf"},
        {"7", "A/B: C*D?\"E\"<F>|G\\H", "7 - A_B_ C_D__E__F__G_H.pdf"},
        {"8", "Linha\tcom\nquebras", "8 - Linha_com_quebras.pdf"},
        {"9", "  ", "9.pdf"},
        {"10", "../../etc/passwd", "10 - .._.._etc_passwd.pdf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(report::FilesPerGroup::nomeDeArquivo(c.codigo, c.nome, "pdf"), c.esperado) << c.nome.toStdString();

    // Cut to 255 bytes at a whole character: 'ã' is two bytes, an emoji four (two UTF-16 units).
    for (const QString &nome : {longo, QString(20, u'x') + QString::fromUtf8("😀").repeated(100)}) {
        // Cutting at a whole character wastes at most three bytes, as the longest takes four. A
        // size above 250 therefore shows that no more was cut than needed, and the extension has
        // to survive the cut.
        const QString nomeDoArquivo = report::FilesPerGroup::nomeDeArquivo("123", nome, "xlsx");
        EXPECT_LE(nomeDoArquivo.toUtf8().size(), 255);
        EXPECT_GT(nomeDoArquivo.toUtf8().size(), 250);
        EXPECT_TRUE(nomeDoArquivo.endsWith(".xlsx"));
        // Half a character would come back as a replacement character and differ.
        EXPECT_EQ(QString::fromUtf8(nomeDoArquivo.toUtf8()), nomeDoArquivo) << "no half character";
    }
}

TEST(FilesPerGroup, ACodeThatComesBackIsRefusedRatherThanReplacingItsFile)
{
    report::FilesPerGroup arquivos("/pasta", "pdf");
    EXPECT_EQ(arquivos.caminho("1", "Um"), "/pasta/1 - Um.pdf");
    EXPECT_EQ(arquivos.caminho("2", "Um"), "/pasta/2 - Um.pdf");
    // The code decides, not the name: "Um" passed under two codes, while code 1 is refused even
    // with a new name.
    EXPECT_THROW(arquivos.caminho("1", "Um de novo"), Error);
}

} // namespace
} // namespace korva::test
