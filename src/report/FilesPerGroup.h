#pragma once

#include <QSet>
#include <QString>

namespace korva::report {

// The files of a run split by the layout's group (one report per supplier, material or family)
// in one folder: each named "<code> - <name>.<extension>", the name made safe for a file name.
class FilesPerGroup {
public:
    // What a finished file holds, for whoever takes it on (a scheduler's mail step).
    struct File {
        QString codigo;
        QString nome;
        qint64 paginas = 0; // a PDF's pages; a workbook's item rows
        QString caminho;
    };

    FilesPerGroup(QString pasta, QString extensao);

    // The path of the group's file. Throws when the code had a file already: its rows came in two
    // runs, and the second file would replace the first.
    QString caminho(const QString &codigo, const QString &nome);

    // "<code> - <name>.<extension>": characters that a file name cannot hold or that some file
    // systems refuse ('/', '\\', ':', '*', '?', '"', '<', '>', '|' and control characters)
    // become '_', the name's ends lose their spaces, and it is cut, at a whole character, so
    // that the file name fits the 255 bytes a Linux file system allows.
    static QString nomeDeArquivo(const QString &codigo, const QString &nome, const QString &extensao);

private:
    QString m_pasta;
    QString m_extensao;
    QSet<QString> m_codigos;
};

} // namespace korva::report
