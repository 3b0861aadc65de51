#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace korva::layout {

// An #include that no arrow allows.
struct UpwardInclude {
    std::string file; // relative to the project: "src/platform/db/Query.cpp"
    int line = 0;
    std::string from; // "platform/db"
    std::string to;   // "report", or the include's spelling where it names no folder

    std::string text() const; // "src/platform/db/Query.cpp:4: platform/db -> report"
    bool operator==(const UpwardInclude &) const = default;
};

// The folders of the project and the arrows between them. A folder may include its own headers
// and those of every folder its arrows reach, directly or through other folders.
class IncludeArrows {
public:
    // A folder ("report", "platform/db", "host") and the folders it points to.
    using Table = std::map<std::string, std::vector<std::string>>;

    explicit IncludeArrows(Table arrows);
    static const Table &project();

    // A chain of arrows that leads back to where it starts ("a", "b", "a"), or none.
    std::vector<std::string> cycle() const;
    bool allows(const std::string &from, const std::string &to) const;
    // The folder of a file or folder given relative to the project ("src/report/X.cpp" is in
    // "report", "host/main.cpp" in "host"); the path below src/ where no folder of the table holds it.
    std::string folderOf(const std::string &relative) const;
    // Every quoted #include of the .h and .cpp files under src/, host/ and server/ of root that
    // no arrow allows, ordered by file and line.
    std::vector<UpwardInclude> check(const std::filesystem::path &root) const;

private:
    std::string includedFolder(const std::filesystem::path &root, const std::filesystem::path &file,
                               const std::string &spelling) const;

    Table m_arrows;
};

} // namespace korva::layout
