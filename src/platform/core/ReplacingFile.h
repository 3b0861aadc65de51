#pragma once

#include <QByteArray>
#include <QString>

namespace korva {

// A user's file written whole or not at all. The content goes to a new file beside the target
// (same folder, so the final rename stays on one file system), which commit() flushes to disk
// and renames over the target; until then the target keeps every byte it had, and a
// ReplacingFile dropped without commit() removes its temporary file.
//
// Writers that open files by name (a library given a file name) write to temporaryName();
// the others may write through descriptor().
class ReplacingFile {
public:
    // Refuses, with an Error naming the file, a target that exists and is not a regular file
    // (a folder, a named pipe, a device), one the user may not write, and a name the file
    // system cannot be given as it stands; creates the temporary file, with the permissions
    // of the file it will replace (a new file's otherwise).
    explicit ReplacingFile(const QString &target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    const QString &target() const { return m_target; }
    const QString &temporaryName() const { return m_temporary; }
    // Open for writing, owned by this object.
    int descriptor() const { return m_descriptor; }

    // Flushes the temporary file to disk and renames it over the target. Throws an Error
    // naming the target when either fails; the target is then as it was.
    void commit();

    // The error text of every writer: "Cannot write the file <target>: <reason>".
    [[noreturn]] void fail(const QString &reason) const;
    [[noreturn]] void failWithErrno(int error) const;

private:
    QString m_target;
    QString m_temporary;
    QByteArray m_targetPath;    // where a link points, the file it names
    QByteArray m_temporaryPath;
    int m_descriptor = -1;
    bool m_committed = false;
};

} // namespace korva
