/*
 * Checks the quoted includes of a source tree against a table of which folder may use which.
 * check() walks the tree, turns each file and each include into a folder through folderOf() and
 * includedFolder(), and reports the pairs that allows() rejects. Arrows are followed transitively,
 * so the table needs only the direct ones. cycle() examines the table itself, since folders in a
 * loop could all use each other.
 */
#include "IncludeArrows.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <tuple>

namespace korva::layout {

namespace fs = std::filesystem;

std::string UpwardInclude::text() const { return file + ":" + std::to_string(line) + ": " + from + " -> " + to; }

IncludeArrows::IncludeArrows(Table arrows) : m_arrows(std::move(arrows)) {}

const IncludeArrows::Table &IncludeArrows::project()
{
    // The folders below the domain folders may all be used by them.
    static const std::vector<std::string> platform{"platform/ui", "platform/reporting", "platform/db", "platform/text",
                                                   "platform/core"};
    // A folder with no arrows still needs its entry: folderOf() matches only keys, and check()
    // reports every quoted include in a file whose folder is not one.
    static const Table table{
        {"module", {"report", "errors", "lookup"}},
        {"report", {"lookup", "forms", "data"}},
        {"errors", {"forms", "data"}},
        {"lookup", platform},
        {"forms", platform},
        {"data", platform},
        // The host API registers the embedded stand-in's SQLite functions for any host.
        {"host", {"platform/db", "server"}},
        {"server", {"platform/db"}},
        // The platform folders among themselves.
        {"platform/ui", {"platform/core"}},
        {"platform/reporting", {"platform/text", "platform/core"}},
        {"platform/db", {"platform/text", "platform/core"}},
        {"platform/text", {"platform/core"}},
        {"platform/core", {}},
    };
    return table;
}

// Depth-first walk that returns the first loop found, with its starting folder repeated at the
// end, or an empty list. For a -> b -> c -> b the path is a, b, c and the result b, c, b.
std::vector<std::string> IncludeArrows::cycle() const
{
    enum class Mark { None, OnPath, Done };
    std::map<std::string, Mark> marks;
    std::vector<std::string> path;
    std::vector<std::string> found;
    auto visit = [&](auto &self, const std::string &folder) -> void {
        if (!found.empty() || marks[folder] == Mark::Done)
            return;
        // Meeting a folder still on the path closes a loop. One already Done is merely shared, as
        // platform/core is by several folders, and was skipped above.
        if (marks[folder] == Mark::OnPath) {
            found.assign(std::find(path.begin(), path.end(), folder), path.end());
            found.push_back(folder);
            return;
        }
        marks[folder] = Mark::OnPath;
        path.push_back(folder);
        if (auto it = m_arrows.find(folder); it != m_arrows.end())
            for (const std::string &to : it->second)
                self(self, to);
        path.pop_back();
        marks[folder] = Mark::Done;
    };
    for (const auto &[folder, arrows] : m_arrows)
        visit(visit, folder);
    return found;
}

// True if a chain of arrows leads from one folder to the other, or if they are the same. module
// reaches platform/core through report, data and the platform list.
bool IncludeArrows::allows(const std::string &from, const std::string &to) const
{
    std::vector<std::string> pending{from};
    std::vector<std::string> seen;
    while (!pending.empty()) {
        const std::string folder = pending.back();
        pending.pop_back();
        if (folder == to)
            return true;
        // Shared folders are expanded once, and a table with a loop still ends the search.
        if (std::find(seen.begin(), seen.end(), folder) != seen.end())
            continue;
        seen.push_back(folder);
        if (auto it = m_arrows.find(folder); it != m_arrows.end())
            pending.insert(pending.end(), it->second.begin(), it->second.end());
    }
    return false;
}

std::string IncludeArrows::folderOf(const std::string &relative) const
{
    const std::string below = relative.starts_with("src/") ? relative.substr(4) : relative;
    std::string best;
    // The longest matching key wins, and the added slash keeps "database/x.h" from matching
    // "data". "src/platform/db/Query.h" gives "platform/db".
    for (const auto &[folder, arrows] : m_arrows)
        if ((below == folder || below.starts_with(folder + "/")) && folder.size() > best.size())
            best = folder;
    // Outside the table the parent directory is the answer, which is empty for a bare file name.
    if (best.empty())
        return fs::path(below).parent_path().generic_string();
    return best;
}

std::string IncludeArrows::includedFolder(const fs::path &root, const fs::path &file, const std::string &spelling) const
{
    // A spelling relative to the including file names the folder it lands in.
    const fs::path beside = file.parent_path() / spelling;
    // A file beside the including one takes precedence. From src/platform/ui, "../db/Query.h"
    // lands in src/platform/db if it exists there, hence "platform/db".
    if (fs::is_regular_file(beside))
        return folderOf(fs::relative(beside, root).lexically_normal().generic_string());
    const std::string folder = folderOf(spelling);
    // An unknown target keeps its full spelling, so the report shows what was written in the
    // include.
    if (folder.empty() || !m_arrows.contains(folder))
        return spelling;
    return folder;
}

std::vector<UpwardInclude> IncludeArrows::check(const fs::path &root) const
{
    // Matches one line at a time and only the quoted form; angle-bracket includes are not checked.
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<UpwardInclude> upward;
    for (const char *top : {"src", "host", "server"}) {
        if (!fs::is_directory(root / top))
            continue;
        for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root / top)) {
            const fs::path &file = entry.path();
            if (!entry.is_regular_file() || (file.extension() != ".h" && file.extension() != ".cpp"))
                continue;
            const std::string relative = fs::relative(file, root).generic_string();
            const std::string from = folderOf(relative);
            std::ifstream in(file);
            std::string text;
            std::smatch match;
            for (int line = 1; std::getline(in, text); ++line) {
                if (!std::regex_search(text, match, include))
                    continue;
                const std::string to = includedFolder(root, file, match[1].str());
                // The table lookup comes first because allows() accepts equal folders even when
                // neither is listed.
                if (!m_arrows.contains(from) || !allows(from, to))
                    upward.push_back({relative, line, from, to});
            }
        }
    }
    // Directory iteration has no specified order, so sorting makes the report repeatable; lines
    // compare as numbers, with 9 before 10.
    std::sort(upward.begin(), upward.end(), [](const UpwardInclude &a, const UpwardInclude &b) {
        return std::tie(a.file, a.line) < std::tie(b.file, b.line);
    });
    return upward;
}

} // namespace korva::layout
