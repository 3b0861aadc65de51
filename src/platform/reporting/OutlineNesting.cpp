/*
 * Keeps a stack of open entries, cut back to each new entry's level, whose top is its parent.
 */
#include "platform/reporting/OutlineNesting.h"

#include <algorithm>

namespace korva::reporting {

int OutlineNesting::add(int level)
{
    m_open.resize(std::min(size_t(std::max(level, 0)), m_open.size()));
    const int parent = m_open.empty() ? -1 : m_open.back();
    m_open.push_back(m_count++);
    return parent;
}

} // namespace korva::reporting
