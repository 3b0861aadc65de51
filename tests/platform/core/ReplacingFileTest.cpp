/*
 * Exercises ReplacingFile against a real file system: a target is opened by name, bytes go to its
 * descriptor, and then either commit() or destruction decides what the folder holds. Results are
 * checked through file contents, modes and full folder listings, so a leftover temporary file
 * fails a test. The refusal cases construct the object inside a try and compare the whole message,
 * because that is where a target is turned down. Some tests change state of the whole process,
 * such as the umask or descriptor 1, and put it back before their last checks.
 */
#include "platform/core/ReplacingFile.h"
#include "platform/core/Error.h"
#include "platform/core/InputFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korva {
namespace {

class ReplacingFileTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp() keeps the test body from running, so no test writes to paths
    // built from a folder that could not be made.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString path(const QString &name) const { return folder.filePath(name); }
    QStringList entries() const
    {
        // Hidden and System matter here: without them a dot file, a FIFO or a dangling link would
        // be missing from the list and could not be noticed. Sorting by name lets the result be
        // compared with a literal list.
        return QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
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
        // The marker text keeps a file that cannot be opened apart from one that is merely empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }
    static void put(ReplacingFile &file, const QByteArray &bytes)
    {
        // Both an error (-1) and a short write differ from the size, so either fails the test.
        ASSERT_EQ(::write(file.descriptor(), bytes.constData(), size_t(bytes.size())), bytes.size());
    }

    // GoogleTest builds a new fixture for each test, so each starts with an empty folder, which
    // QTemporaryDir removes with its contents at the end.
    QTemporaryDir folder;
};

TEST_F(ReplacingFileTest, TheTargetKeepsItsBytesUntilCommitAndTheTemporaryFileIsBesideIt)
{
    const QString target = path(QStringLiteral("relatório.pdf"));
    write(target, "antigo");
    ::chmod(QFile::encodeName(target).constData(), 0640);
    {
        ReplacingFile file(target);
        // A rename works only within one file system, which being in the target's own folder
        // provides for.
        EXPECT_EQ(QFileInfo(file.temporaryName()).absolutePath(), QFileInfo(target).absolutePath());
        put(file, "novo");
        // Looks between the write and the commit: the target still has the old bytes, and the two
        // entries are the target and the temporary file.
        EXPECT_EQ(read(target), QByteArray("antigo"));
        EXPECT_EQ(entries().size(), 2);
        file.commit();
    }
    EXPECT_EQ(read(target), QByteArray("novo"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("relatório.pdf")});
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    // st_mode also carries the file type; the mask 07777 leaves the permission, set-ID and sticky
    // bits to compare with the 0640 set above.
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the replaced file's permissions carry over";
}

TEST_F(ReplacingFileTest, DroppedWithoutCommitItLeavesTheTargetAsItWasAndNothingElse)
{
    // With no earlier file, the abandoned write must leave the folder empty: neither the temporary
    // file nor a half-written target.
    for (bool existing : {true, false}) {
        SCOPED_TRACE(existing);
        const QString target = path(QStringLiteral("a.pdf"));
        // The first round leaves its target in place, and the second needs it gone.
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
    // The real file lies in another folder than the link. Were the link's own name replaced,
    // link.pdf would become a plain file and real/r.pdf would keep "antigo".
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
    // Hidden files are listed too, so a temporary file left beside the real one would show.
    EXPECT_EQ(QDir(path(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden), QStringList{"r.pdf"});
}

TEST_F(ReplacingFileTest, WhatIsNotAFileThatCanBeWrittenIsRefusedNamingIt)
{
    QDir(folder.path()).mkdir(QStringLiteral("pasta"));
    // A plain open of a FIFO for writing waits until a reader comes, so accepting this target
    // could hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("fila"))).constData(), 0600), 0);
    // "nada" is never created, which leaves "solto" a dangling link.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nada")), path(QStringLiteral("solto"))));
    // Replacing by rename needs write permission on the folder only, so the file's own mode has to
    // be consulted for this one to be refused.
    write(path(QStringLiteral("leitura")), "antigo");
    ::chmod(QFile::encodeName(path(QStringLiteral("leitura"))).constData(), 0444);
    struct Case {
        QString target;
        const char *reason;
    };
    // Each case pairs a target with the exact reason expected. 0xD800 is half of a surrogate pair
    // and has no valid encoding alone, so a file made from that name would not carry the name
    // asked for. The empty name is refused with the system's text for a missing file.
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
            // Giving both values to one arg() call fills them in a single pass, so a "%2" within
            // the path would stay plain text.
            EXPECT_EQ(refused.message(),
                      QStringLiteral("Cannot write the file %1: %2").arg(c.target, QString::fromUtf8(c.reason)));
        }
    }
    // Just the four entries made above remain: the refusals left no temporary file and did not
    // create the missing folder "não há".
    EXPECT_EQ(entries(), (QStringList{"fila", "leitura", "pasta", "solto"}));
    EXPECT_EQ(read(path(QStringLiteral("leitura"))), QByteArray("antigo"));
}

// Another user of the machine (nobody): files and links are given to it, which needs root.
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

// Uses lstat, so a link would be judged itself and not its target. A failed call gives 07777, a
// mode no check here expects, so a missing file fails the comparison.
mode_t modeOf(const QString &name)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(name).constData(), &info) == 0 ? info.st_mode & 07777 : 07777;
}

TEST_F(ReplacingFileTest, TheFileIsTheOwnersAloneFromTheStartAndAReplacedOneKeepsItsModeOwnerAndGroup)
{
    // With no bits masked, a file gets exactly the mode its creator asks for, so the 0600 seen
    // below cannot be the work of the umask. The earlier mask is put back after the loop.
    const mode_t umask = ::umask(0); // the widest a process may ask for
    const QString fresh = path(QStringLiteral("novo.pdf"));
    const QString old = path(QStringLiteral("antigo.pdf"));
    write(old, "antigo");
    ::chmod(QFile::encodeName(old).constData(), 0640);
    const bool root = ::geteuid() == 0;
    // Root's new file would belong to root, so giving the old one to another user shows whether
    // the owner is restored. An ordinary user cannot give files away and expects its own ids.
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(old).constData(), kOtherUser, kOtherGroup), 0);
    }
    for (const QString &target : {fresh, old}) {
        SCOPED_TRACE(target.toStdString());
        ReplacingFile file(target);
        // Holds for the old target too: its 0640 may appear only once the writing is done.
        EXPECT_EQ(modeOf(file.temporaryName()), 0600u) << "nobody else may open it while it is written";
        put(file, "novo");
        file.commit();
    }
    ::umask(umask);
    // There was no earlier file to take a mode from, so the private one stays.
    EXPECT_EQ(modeOf(fresh), 0600u);
    EXPECT_EQ(modeOf(old), 0640u);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(old).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, root ? kOtherUser : ::geteuid()) << "root gives the file back to its owner";
    EXPECT_EQ(info.st_gid, root ? kOtherGroup : ::getegid());
    EXPECT_EQ(read(old), QByteArray("novo"));
}

// As the kernel's fs.protected_symlinks: in a sticky folder open to everyone only the user's
// own links and the folder owner's are followed; /proc's links lead to the program's open
// files (its standard output), which a rename would replace.
TEST_F(ReplacingFileTest, LinksAreFollowedOnlyWhereTheKernelWouldFollowThemForThisUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs root";
    const QString target = path(QStringLiteral("importante.txt"));
    write(target, "importante");
    // Sets the mode with chmod because the one given at creation is subject to the umask; the
    // owner's number serves as the group's as well.
    const auto folderOf = [this](const QString &name, mode_t mode, uid_t owner) {
        QDir(folder.path()).mkdir(name);
        const QByteArray bytes = QFile::encodeName(path(name));
        EXPECT_EQ(::chmod(bytes.constData(), mode), 0);
        EXPECT_EQ(::chown(bytes.constData(), owner, owner), 0);
        return path(name);
    };
    const QString sticky = folderOf(QStringLiteral("tmp"), 01777, 0);
    const QString others = folderOf(QStringLiteral("dela"), 01777, kOtherUser);
    const QString plain = folderOf(QStringLiteral("comum"), 0777, 0);
    // lchown changes the link itself; chown would follow it and give away the target.
    const auto link = [&](const QString &folderName, const QString &name, uid_t owner) {
        const QString at = folderName + QLatin1Char('/') + name;
        EXPECT_TRUE(QFile::link(target, at));
        EXPECT_EQ(::lchown(QFile::encodeName(at).constData(), owner, owner), 0);
        return at;
    };
    const QString planted = link(sticky, QStringLiteral("report.pdf"), kOtherUser);
    const QString chained = link(plain, QStringLiteral("via.pdf"), 0);
    ::unlink(QFile::encodeName(chained).constData());
    // The helper can only point links at the target, so the link it made was removed and is made
    // again here, under the same path, to lead to the planted one.
    ASSERT_TRUE(QFile::link(planted, chained)); // a link of the user's own, to the planted one
    // The user is root, 0. "report.pdf" is refused because its owner 65534 is neither the user nor
    // the owner, 0, of the sticky folder. "meu.pdf" belongs to the user, "dono.pdf" shares its
    // owner with its folder, and "alheio.pdf" is in a folder without the sticky bit, so those
    // three are followed.
    const struct {
        QString target;
        const char *refusal; // nullptr: followed
    } cases[] = {
        {planted, "it is a link that another user made in a folder open to everyone"},
        {chained, "it leads through %1, a link that another user made in a folder open to everyone"},
        {link(sticky, QStringLiteral("meu.pdf"), 0), nullptr},
        {link(others, QStringLiteral("dono.pdf"), kOtherUser), nullptr},
        {link(plain, QStringLiteral("alheio.pdf"), kOtherUser), nullptr},
        {QStringLiteral("/dev/stdout"), "it leads into /proc, to a file the program has open (as /dev/stdout does)"},
        {QStringLiteral("/dev/fd/1"), "it leads into /proc, to a file the program has open (as /dev/stdout does)"},
        {QStringLiteral("/proc/self/fd/2"),
         "it leads into /proc, to a file the program has open (as /dev/stdout does)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        // A followed link leaves "novo" in the target, so each round starts it afresh.
        write(target, "importante");
        try {
            ReplacingFile file(c.target);
            put(file, "novo");
            file.commit();
            // Reached only when nothing was thrown, so a case that expected a refusal fails here.
            EXPECT_EQ(c.refusal, nullptr) << "followed";
            EXPECT_EQ(read(target), QByteArray("novo"));
            EXPECT_TRUE(QFileInfo(c.target).isSymLink()) << "the link stays";
        } catch (const Error &refused) {
            ASSERT_NE(c.refusal, nullptr) << refused.message().toStdString();
            // Only the chained case has a %1 in its reason, filled with the planted link and not
            // with the name that was asked for.
            EXPECT_EQ(refused.message(), QStringLiteral("Cannot write the file %1: %2")
                                             .arg(c.target, QString::fromUtf8(c.refusal).arg(planted)));
            EXPECT_EQ(read(target), QByteArray("importante"));
        }
    }
}

TEST_F(ReplacingFileTest, AFileTheProgramReadsIsNeverReplacedWhateverNameReachesIt)
{
    const QString database = path(QStringLiteral("base.db"));
    write(database, "dados");
    InputFiles::add(database);
    ASSERT_TRUE(QFile::link(database, path(QStringLiteral("atalho.pdf"))));
    // Three spellings of one file: its name, a link to it, and a path with a "./" in it. Comparing
    // names as text would catch just the first.
    for (const QString &target : {database, path(QStringLiteral("atalho.pdf")), path(QStringLiteral("./base.db"))}) {
        SCOPED_TRACE(target.toStdString());
        try {
            ReplacingFile file(target);
            ADD_FAILURE() << "accepted";
        } catch (const Error &refused) {
            // The message gives the name as it was asked for, then the one under which the input
            // was registered.
            EXPECT_EQ(
                refused.message(),
                QStringLiteral("Cannot write the file %1: it is %2, which the program reads").arg(target, database));
        }
    }
    EXPECT_EQ(read(database), QByteArray("dados"));
    EXPECT_EQ(entries(), (QStringList{"atalho.pdf", "base.db"}));
}

TEST_F(ReplacingFileTest, TheNameDashIsStandardOutputWrittenStraightThrough)
{
    const QString captured = path(QStringLiteral("saida"));
    write(captured, QByteArray());
    // Keeps the real standard output open under another number so it can be put back. Whatever the
    // process prints to descriptor 1 in between lands in the captured file.
    const int saved = ::dup(STDOUT_FILENO);
    // There is no O_CREAT, so the empty file written above has to exist already.
    const int file = ::open(QFile::encodeName(captured).constData(), O_WRONLY | O_APPEND);
    ASSERT_GE(file, 0);
    ::dup2(file, STDOUT_FILENO);
    ::close(file);
    {
        ReplacingFile out(QStringLiteral("-"));
        // Nothing is to be renamed into place, so there is no temporary file to name.
        EXPECT_TRUE(out.temporaryName().isEmpty());
        put(out, "%PDF");
        out.commit();
    }
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    EXPECT_EQ(read(captured), QByteArray("%PDF"));
    // Neither a file called "-" nor a temporary one was made.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("saida")});
}

} // namespace
} // namespace korva
