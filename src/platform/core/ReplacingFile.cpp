#include "platform/core/ReplacingFile.h"

#include "platform/core/Error.h"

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
    m_targetPath = QFile::encodeName(target);
    if (QFile::decodeName(m_targetPath) != target || m_targetPath.contains('\0'))
        fail(QStringLiteral("the name cannot be given to a file as it stands"));

    struct stat info {};
    const bool exists = ::stat(m_targetPath.constData(), &info) == 0;
    if (exists) {
        if (!S_ISREG(info.st_mode))
            fail(QStringLiteral("it is not a regular file"));
        if (::access(m_targetPath.constData(), W_OK) != 0)
            failWithErrno(errno);
    }
    struct stat link {};
    if (::lstat(m_targetPath.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (!exists)
            fail(QStringLiteral("it is a link to a file that does not exist"));
        const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(m_targetPath.constData(), nullptr),
                                                                   &std::free);
        if (!resolved)
            failWithErrno(errno);
        m_targetPath = resolved.get();
    }

    // Hidden and named after its target, so that a run killed outright leaves a file that says
    // whose it was.
    const QByteArray folder = folderOf(m_targetPath);
    QString name = QFile::decodeName(m_targetPath.mid(m_targetPath.lastIndexOf('/') + 1));
    while (QFile::encodeName(name).size() > kNameBytes)
        name.chop(1);
    for (int attempt = 0; m_descriptor < 0; ++attempt) {
        m_temporaryPath = folder + "/." + QFile::encodeName(name) + '.' + randomPart().toLatin1() + ".tmp";
        m_descriptor = ::open(m_temporaryPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_descriptor < 0 && (errno != EEXIST || attempt == 100))
            failWithErrno(errno);
    }
    m_temporary = QFile::decodeName(m_temporaryPath);
    if (exists && ::fchmod(m_descriptor, info.st_mode & 07777) != 0)
        failWithErrno(errno);
}

ReplacingFile::~ReplacingFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    if (!m_committed && !m_temporaryPath.isEmpty())
        ::unlink(m_temporaryPath.constData());
}

void ReplacingFile::commit()
{
    if (m_committed || m_descriptor < 0)
        fail(QStringLiteral("it is already complete"));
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

void ReplacingFile::failWithErrno(int error) const
{
    fail(QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace korva
