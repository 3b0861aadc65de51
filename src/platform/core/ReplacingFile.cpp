#include "platform/core/ReplacingFile.h"

#include "platform/core/Error.h"
#include "platform/core/InputFiles.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace korva {

namespace {

// Room left in a file name for the temporary name's dot, suffix and random part.
constexpr qsizetype kNameBytes = NAME_MAX - 16;

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QString randomPart()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString part;
    for (int i = 0; i < 6; ++i)
        part += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]);
    return part;
}

} // namespace

ReplacingFile::ReplacingFile(const QString &target) : m_target(target)
{
    if (target.isEmpty())
        failWithErrno(ENOENT);
    if (target == QLatin1String("-")) {
        m_standardOutput = true;
        m_descriptor = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        if (m_descriptor < 0)
            failWithErrno(errno);
        return;
    }
    m_targetPath = QFile::encodeName(target);
    if (QFile::decodeName(m_targetPath) != target || m_targetPath.contains('\0'))
        fail(QStringLiteral("the name cannot be given to a file as it stands"));
    m_targetPath = resolve(m_targetPath);

    struct stat info {};
    if (::stat(m_targetPath.constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            fail(QStringLiteral("it is not a regular file"));
        if (const std::optional<QString> input = InputFiles::find(info))
            fail(QStringLiteral("it is %1, which the program reads").arg(*input));
        if (::access(m_targetPath.constData(), W_OK) != 0)
            failWithErrno(errno);
        m_replaced = info;
    }

    // Hidden and named after its target, so that a run killed outright leaves a file that says
    // whose it was; the owner's alone from the start, whatever the umask.
    const QByteArray folder = folderOf(m_targetPath);
    QString name = QFile::decodeName(m_targetPath.mid(m_targetPath.lastIndexOf('/') + 1));
    while (QFile::encodeName(name).size() > kNameBytes)
        name.chop(1);
    for (int attempt = 0; m_descriptor < 0; ++attempt) {
        m_temporaryPath = folder + "/." + QFile::encodeName(name) + '.' + randomPart().toLatin1() + ".tmp";
        m_descriptor = ::open(m_temporaryPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_descriptor < 0 && (errno != EEXIST || attempt == 100))
            failWithErrno(errno);
    }
    m_temporary = QFile::decodeName(m_temporaryPath);
}

QByteArray ReplacingFile::resolve(QByteArray path) const
{
    constexpr int kMaxLinks = 40; // the kernel's own limit
    for (int links = 0;; ++links) {
        const std::unique_ptr<char, decltype(&std::free)> folder(::realpath(folderOf(path).constData(), nullptr),
                                                                 &std::free);
        if (!folder)
            failWithErrno(errno);
        const QByteArray canonical(folder.get());
        if (canonical == "/proc" || canonical.startsWith("/proc/"))
            fail(QStringLiteral("it leads into /proc, to a file the program has open (as /dev/stdout does)"));
        path = (canonical == "/" ? QByteArray() : canonical) + '/' + path.mid(path.lastIndexOf('/') + 1);

        struct stat link {};
        if (::lstat(path.constData(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            if (links > 0 && ::access(path.constData(), F_OK) != 0)
                fail(QStringLiteral("it is a link to a file that does not exist"));
            return path;
        }
        if (links == kMaxLinks)
            failWithErrno(ELOOP);
        // fs.protected_symlinks: in a sticky folder that everyone may write, only links of the
        // folder's owner or of the user are followed.
        struct stat shared {};
        if (::stat(canonical.constData(), &shared) == 0 && (shared.st_mode & S_ISVTX) && (shared.st_mode & S_IWOTH) &&
            link.st_uid != ::geteuid() && link.st_uid != shared.st_uid)
            fail(links == 0 ? QStringLiteral("it is a link that another user made in a folder open to everyone")
                            : QStringLiteral("it leads through %1, a link that another user made in a folder open to "
                                             "everyone")
                                  .arg(QFile::decodeName(path)));
        QByteArray to(link.st_size > 0 ? link.st_size + 1 : PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.constData(), to.data(), size_t(to.size()));
        if (length < 0)
            failWithErrno(errno);
        to.truncate(length);
        path = to.startsWith('/') ? to : canonical + '/' + to;
    }
}

ReplacingFile::~ReplacingFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    if (!m_committed && !m_temporaryPath.isEmpty())
        ::unlink(m_temporaryPath.constData());
}

void ReplacingFile::keepAttributes() const
{
    if (!m_replaced)
        return;
    // As an editor does: root gives the file back to its owner; the owner keeps its group
    // where the owner may (a member of it).
    const uid_t user = ::geteuid();
    if (user == 0) {
        if (::fchown(m_descriptor, m_replaced->st_uid, m_replaced->st_gid) != 0)
            failWithErrno(errno);
    } else if (m_replaced->st_uid == user && m_replaced->st_gid != ::getegid()) {
        static_cast<void>(::fchown(m_descriptor, uid_t(-1), m_replaced->st_gid));
    }
    if (::fchmod(m_descriptor, m_replaced->st_mode & 07777) != 0)
        failWithErrno(errno);
}

void ReplacingFile::commit()
{
    if (m_committed || m_descriptor < 0)
        fail(QStringLiteral("it is already complete"));
    if (m_standardOutput) {
        m_committed = true;
        if (::close(std::exchange(m_descriptor, -1)) != 0)
            failWithErrno(errno);
        return;
    }
    keepAttributes();
    // Data first, then the name: a crash in between leaves the old file, never an empty new one.
    if (::fsync(m_descriptor) != 0)
        failWithErrno(errno);
    const int closed = ::close(m_descriptor);
    m_descriptor = -1;
    if (closed != 0)
        failWithErrno(errno);
    if (::rename(m_temporaryPath.constData(), m_targetPath.constData()) != 0)
        failWithErrno(errno);
    m_committed = true;
    // The new name reaches the disk with its folder; some file systems cannot sync a folder,
    // and the file is in place either way.
    const int folder = ::open(folderOf(m_targetPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

void ReplacingFile::fail(const QString &reason) const
{
    throw Error(QStringLiteral("Cannot write the file %1: %2").arg(m_target, reason));
}

void ReplacingFile::failWithErrno(int error) const { fail(QString::fromLocal8Bit(std::strerror(error))); }

} // namespace korva
