#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/stat.h>

namespace korva {

// A user's file written whole or not at all. The content goes to a new file beside the target
// (same folder, so the final rename stays on one file system), which commit() flushes to disk
// and renames over the target; until then the target keeps every byte it had, and a
// ReplacingFile dropped without commit() removes its temporary file.
//
// Writers that open files by name (a library given a file name) write to temporaryName();
// the others may write through descriptor().
//
// Safe on a shared machine: the temporary file is the owner's alone from the instant it exists;
// a link is followed as the kernel follows it for this user, so a link that another user planted
// in a sticky folder open to everyone (/tmp) is refused, and so is a name that leads into /proc
// (/dev/stdout, /dev/fd/N: an open file of the program, which a rename would replace); a target
// that is one of the program's own inputs (InputFiles) is refused.
//
// The name "-" is standard output: written straight through, with nothing to replace or keep.
class ReplacingFile {
public:
    // Refuses, with an Error naming the file, a target that exists and is not a regular file
    // (a folder, a named pipe, a device), one the user may not write, one the program reads,
    // and a name the file system cannot be given as it stands; creates the temporary file.
    explicit ReplacingFile(const QString &target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    const QString &target() const { return m_target; }
    const QString &temporaryName() const { return m_temporary; }
    // Open for writing, owned by this object.
    int descriptor() const { return m_descriptor; }

    // Flushes the temporary file to disk and renames it over the target, which then has the
    // permissions of the file it replaced (and its owner and group, where the user may give
    // them), or the owner's alone when new. Throws an Error naming the target when either
    // fails; the target is then as it was.
    void commit();

    // The error text of every writer: "Cannot write the file <target>: <reason>".
    [[noreturn]] void fail(const QString &reason) const;
    [[noreturn]] void failWithErrno(int error) const;

private:
    // Where writing `path` lands, its links followed one at a time as the kernel would.
    QByteArray resolve(QByteArray path) const;
    // The file being replaced takes its permissions, owner and group to the new one.
    void keepAttributes() const;

    QString m_target;
    QString m_temporary;
    QByteArray m_targetPath; // where a link points, the file it names
    QByteArray m_temporaryPath;
    int m_descriptor = -1;
    bool m_committed = false;
    bool m_standardOutput = false;
    std::optional<struct stat> m_replaced; // the target as it was, when there was one
};

} // namespace korva
