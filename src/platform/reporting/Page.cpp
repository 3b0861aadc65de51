/*
 * Lists a page's texts and estimates the memory it holds.
 */
#include "platform/reporting/Page.h"

#include <QStringList>

namespace korva::reporting {

QStringList Page::lines() const
{
    QStringList out;
    out.reserve(qsizetype(texts.size()));
    for (const Text &t : texts)
        out << text(t).toString();
    return out;
}

// Counts reserved capacity, not size, and 2 bytes per character; image pixels and outline titles
// are left out.
size_t Page::memoryUsage() const
{
    return sizeof(Page) + texts.capacity() * sizeof(Text) + rules.capacity() * sizeof(Rule) +
           fills.capacity() * sizeof(Fill) + images.capacity() * sizeof(Image) +
           outline.capacity() * sizeof(OutlineEntry) + size_t(m_chars.capacity()) * 2;
}

} // namespace korva::reporting
