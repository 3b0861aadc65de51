#include "platform/core/Error.h"
#include "platform/core/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <vector>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korva {
namespace {

class ReplacingFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString path(const QString &name) const { return folder.filePath(name); }
    QStringList entries() const
    {
        return QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                             QDir::Name);
    }
    static void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray read(const QString &name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }
    static void put(ReplacingFile &file, const QByteArray &bytes)
    {
        ASSERT_EQ(::write(file.descriptor(), bytes.constData(), size_t(bytes.size())), bytes.size());
    }

    QTemporaryDir folder;
};

TEST_F(ReplacingFileTest, TheTargetKeepsItsBytesUntilCommitAndTheTemporaryFileIsBesideIt)
{
    const QString target = path(QStringLiteral("relatório.pdf"));
    write(target, "antigo");
    ::chmod(QFile::encodeName(target).constData(), 0640);
    {
        ReplacingFile file(target);
        EXPECT_EQ(QFileInfo(file.temporaryName()).absolutePath(), QFileInfo(target).absolutePath());
        put(file, "novo");
        EXPECT_EQ(read(target), QByteArray("antigo"));
        EXPECT_EQ(entries().size(), 2);
        file.commit();
    }
    EXPECT_EQ(read(target), QByteArray("novo"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("relatório.pdf")});
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the replaced file's permissions carry over";
}

TEST_F(ReplacingFileTest, DroppedWithoutCommitItLeavesTheTargetAsItWasAndNothingElse)
{
    for (bool existing : {true, false}) {
        SCOPED_TRACE(existing);
        const QString target = path(QStringLiteral("a.pdf"));
        QFile::remove(target);
        if (existing)
            write(target, "antigo");
        {
            ReplacingFile file(target);
            put(file, "metade");
        }
        EXPECT_EQ(entries(), existing ? QStringList{QStringLiteral("a.pdf")} : QStringList());
        if (existing) {
            EXPECT_EQ(read(target), QByteArray("antigo"));
        }
    }
}

TEST_F(ReplacingFileTest, ALinkKeepsPointingAtTheFileItNamesWhichIsReplaced)
{
    QDir(folder.path()).mkdir(QStringLiteral("real"));
    const QString real = path(QStringLiteral("real/r.pdf"));
    write(real, "antigo");
    ASSERT_TRUE(QFile::link(real, path(QStringLiteral("link.pdf"))));
    {
        ReplacingFile file(path(QStringLiteral("link.pdf")));
        put(file, "novo");
        file.commit();
    }
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link.pdf"))).isSymLink());
    EXPECT_EQ(read(real), QByteArray("novo"));
    EXPECT_EQ(QDir(path(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden), QStringList{"r.pdf"});
}

TEST_F(ReplacingFileTest, WhatIsNotAFileThatCanBeWrittenIsRefusedNamingIt)
{
    QDir(folder.path()).mkdir(QStringLiteral("pasta"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("fila"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nada")), path(QStringLiteral("solto"))));
    write(path(QStringLiteral("leitura")), "antigo");
    ::chmod(QFile::encodeName(path(QStringLiteral("leitura"))).constData(), 0444);
    struct Case {
        QString target;
        const char *reason;
    };
    std::vector<Case> cases = {
        {path(QStringLiteral("pasta")), "it is not a regular file"},
        {path(QStringLiteral("fila")), "it is not a regular file"},
        {QStringLiteral("/dev/full"), "it is not a regular file"},
        {path(QStringLiteral("solto")), "it is a link to a file that does not exist"},
        {path(QStringLiteral("não há/a.pdf")), "No such file or directory"},
        {path(QString(QChar(0xD800)) + QStringLiteral(".pdf")), "the name cannot be given to a file as it stands"},
        {QString(), "No such file or directory"},
    };
    if (::geteuid() != 0) // root may write anything
        cases.push_back({path(QStringLiteral("leitura")), "Permission denied"});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        try {
            ReplacingFile file(c.target);
            ADD_FAILURE() << "accepted";
        } catch (const Error &refused) {
            EXPECT_EQ(refused.message(),
                      QStringLiteral("Cannot write the file %1: %2").arg(c.target, QString::fromUtf8(c.reason)));
        }
    }
    EXPECT_EQ(entries(), (QStringList{"fila", "leitura", "pasta", "solto"}));
    EXPECT_EQ(read(path(QStringLiteral("leitura"))), QByteArray("antigo"));
}

} // namespace
} // namespace korva
