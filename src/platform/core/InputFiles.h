#pragma once

#include <QString>
#include <optional>
#include <sys/stat.h>

namespace korva {

// The files this process reads and must never write over: its database files, its settings, its
// own library. Process-wide; whoever opens such a file adds it, and ReplacingFile refuses a
// target that is one of them. Files are told apart by device and inode when asked, so a name
// reached through a link, or a file made after it was added, is found as well.
class InputFiles {
public:
    static void add(const QString &path);
    // The name under which `file` was added; nullopt when it is none of them.
    static std::optional<QString> find(const struct stat &file);
};

} // namespace korva
