#pragma once

#include <vector>

namespace korva::reporting {

// Where the entries of an outline go, told their levels (Page::OutlineEntry::level) in reading
// order: an entry goes under the last entry before it one level up, or at the top. A level more
// than one past the level before it counts as one past.
class OutlineNesting {
public:
    // The parent of the next entry: the index of an entry given before (0 for the first), or -1
    // for the top.
    int add(int level);

private:
    int m_count = 0;
    std::vector<int> m_open; // the last entry at each level
};

} // namespace korva::reporting
