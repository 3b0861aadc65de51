/*
 * Gives each group of a split report its own file path, remembering the codes already used in
 * m_codigos and building a name that fits the file system's limit.
 */
#include "report/FilesPerGroup.h"

#include "platform/core/Error.h"

#include <QDir>

namespace korva::report {

namespace {

constexpr qsizetype kBytesPorNome = 255;

bool inseguro(QChar c) { return c.category() == QChar::Other_Control || QStringView(u"/\\:*?\"<>|").contains(c); }

} // namespace

FilesPerGroup::FilesPerGroup(QString pasta, QString extensao)
    : m_pasta(std::move(pasta)), m_extensao(std::move(extensao))
{}

QString FilesPerGroup::caminho(const QString &codigo, const QString &nome)
{
    if (m_codigos.contains(codigo))
        throw Error(QStringLiteral("The rows of %1 came apart: its file would be written twice").arg(codigo));
    m_codigos.insert(codigo);
    return QDir(m_pasta).filePath(nomeDeArquivo(codigo, nome, m_extensao));
}

QString FilesPerGroup::nomeDeArquivo(const QString &codigo, const QString &nome, const QString &extensao)
{
    const auto seguro = [](QString texto) {
        for (QChar &c : texto)
            if (inseguro(c))
                c = u'_';
        return texto.trimmed();
    };
    const QString inicio = seguro(codigo);
    const QString fim = QLatin1Char('.') + extensao;
    QString meio = seguro(nome);
    // Counted in UTF-8 bytes, not characters: code "12" with extension "pdf" uses 2 + 3 + 4 = 9,
    // leaving 246 for the name.
    const qsizetype cabe = kBytesPorNome - (inicio + QStringLiteral(" - ") + fim).toUtf8().size();
    while (meio.toUtf8().size() > cabe) {
        meio.chop(1);
        // A character stored as a surrogate pair goes whole, so no half of it remains.
        if (!meio.isEmpty() && meio.back().isHighSurrogate())
            meio.chop(1);
    }
    // The cut may have ended on a space.
    meio = meio.trimmed();
    return meio.isEmpty() ? inicio + fim : inicio + QStringLiteral(" - ") + meio + fim;
}

} // namespace korva::report
