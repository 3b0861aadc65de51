/*
 * Holds the project's real includes to the folder table, and holds the checker to known answers on
 * small planted trees. Two tests read the sources under KORVA_PROJECT_SOURCE_DIR, so a change to
 * the tree or to the table can break them without any change here. The cycle test works on tables
 * alone, and the planted cases each build a temporary tree. Findings are compared as one text, so
 * a failure prints every unwanted include at once.
 */
#include "IncludeArrows.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using korva::layout::IncludeArrows;
using korva::layout::UpwardInclude;

namespace {

// Ends each finding with a newline, so no findings give "" and a single one gives its text plus
// "\n", the form the planted cases compare with.
std::string joined(const std::vector<UpwardInclude> &upward)
{
    std::string text;
    for (const UpwardInclude &include : upward)
        text += include.text() + "\n";
    return text;
}

} // namespace

TEST(IncludeArrows, EveryIncludeOfTheTreeFollowsTheArrows)
{
    const IncludeArrows arrows(IncludeArrows::project());
    EXPECT_EQ(joined(arrows.check(KORVA_PROJECT_SOURCE_DIR)), "")
        << "each line is an #include that points upward or to a folder missing from the table";
}

TEST(IncludeArrows, EveryFolderOfTheTableIsAFolderOfTheTree)
{
    for (const auto &[folder, to] : IncludeArrows::project()) {
        const fs::path root(KORVA_PROJECT_SOURCE_DIR);
        // A name of the table may lie below src/ ("report") or directly below the root ("host"),
        // so either place will do.
        EXPECT_TRUE(fs::is_directory(root / "src" / folder) || fs::is_directory(root / folder)) << folder;
    }
}

TEST(IncludeArrows, ArrowsFormNoCycle)
{
    EXPECT_EQ(IncludeArrows(IncludeArrows::project()).cycle(), std::vector<std::string>{});
    // "top" leads into the loop without being part of it, so the chain has to start at "a", where
    // the arrow from "c" returns, and not at the first folder of the walk.
    const IncludeArrows looped({{"top", {"a"}}, {"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}});
    EXPECT_EQ(looped.cycle(), (std::vector<std::string>{"a", "b", "c", "a"}));
}

// Files planted in a tree of their own, each after a first line that includes nothing.
TEST(IncludeArrows, ChecksEachIncludeOfAPlantedTree)
{
    struct Case {
        const char *file;
        const char *include;
        const char *upward; // the finding, or "" where the include is allowed
    };
    const Case cases[] = {
        {"src/platform/db/Query.cpp", R"(#include "report/ReportFilters.h")",
         "src/platform/db/Query.cpp:2: platform/db -> report"},
        {"src/platform/core/Error.h", R"(  #  include "platform/db/Query.h" // spaced)",
         "src/platform/core/Error.h:2: platform/core -> platform/db"},
        {"src/report/Run.cpp", R"(#include "module/EntryPoints.h")", "src/report/Run.cpp:2: report -> module"},
        {"src/lookup/Grid.cpp", R"(#include "forms/NumEdit.h")", "src/lookup/Grid.cpp:2: lookup -> forms"},
        {"src/data/Rotinas.cpp", R"(#include "errors/Erro.h")", "src/data/Rotinas.cpp:2: data -> errors"},
        {"server/Schema.cpp", R"(#include "host/korva_host.h")", "server/Schema.cpp:2: server -> host"},
        {"host/KorvaHost.cpp", R"(#include "report/ReportFilters.h")", "host/KorvaHost.cpp:2: host -> report"},
        {"src/forms/Export.cpp", R"(#include "Missing.h")", "src/forms/Export.cpp:2: forms -> Missing.h"},
        {"src/extra/New.cpp", R"(#include "platform/core/Error.h")", "src/extra/New.cpp:2: extra -> platform/core"},
        {"src/forms/Relative.cpp", R"(#include "../report/ReportFilters.h")",
         "src/forms/Relative.cpp:2: forms -> report"},
        // Allowed: the own folder, a direct arrow, one reached through others, a file beside it.
        {"src/forms/NumEdit.cpp", R"(#include "forms/NumEdit.h")", ""},
        {"src/report/ReportFilters.cpp", R"(#include "lookup/Instances.h")", ""},
        {"src/module/Load.cpp", R"(#include "platform/core/Error.h")", ""},
        {"host/main.cpp", R"(#include "platform/text/Conversions.h")", ""},
        {"src/report/Beside.cpp", R"(#include "ReportFilters.h")", ""},
        {"src/errors/Commented.cpp", R"(// #include "module/EntryPoints.h")", ""},
    };
    const IncludeArrows arrows(IncludeArrows::project());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const fs::path root = dir.path().toStdString();
        // ReportFilters.h is planted beside each case's file so that "../report/ReportFilters.h"
        // and the bare "ReportFilters.h" have a real file to resolve to.
        for (const fs::path &relative : {fs::path(c.file), fs::path("src/report/ReportFilters.h")}) {
            fs::create_directories((root / relative).parent_path());
            std::ofstream(root / relative) << "#include <vector>\n" << (relative == c.file ? c.include : "") << "\n";
        }
        EXPECT_EQ(joined(arrows.check(root)), *c.upward ? std::string(c.upward) + "\n" : "");
    }
}
