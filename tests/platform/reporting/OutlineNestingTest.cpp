#include "platform/reporting/OutlineNesting.h"

#include <gtest/gtest.h>
#include <vector>

using korva::reporting::OutlineNesting;

namespace {

// Each entry's parent from the levels in order: under the last entry one level up, a level
// that jumps ahead as one past the entry before, a level below 0 as 0.
TEST(OutlineNestingTest, EachEntryGoesUnderTheLastEntryOneLevelUp)
{
    const struct {
        const char *name;
        std::vector<int> levels;
        std::vector<int> parents;
    } cases[] = {
        {"all at the top", {0, 0, 0}, {-1, -1, -1}},
        {"families and their groups", {0, 1, 1, 0, 1}, {-1, 0, 0, -1, 3}},
        {"back up two levels", {0, 1, 2, 2, 0, 1, 2, 1}, {-1, 0, 1, 1, -1, 4, 5, 4}},
        {"jumps ahead", {0, 2, 1, 0, 3}, {-1, 0, 0, -1, 3}},
        {"first entry deeper", {2, 1, 0}, {-1, 0, -1}},
        {"below the top", {-1, 1, -2}, {-1, 0, -1}},
    };
    for (const auto &c : cases) {
        OutlineNesting nesting;
        std::vector<int> parents;
        for (const int level : c.levels)
            parents.push_back(nesting.add(level));
        EXPECT_EQ(parents, c.parents) << c.name;
    }
}

} // namespace
