#include "platform/reporting/OutlineView.h"

#include "platform/reporting/Document.h"
#include "platform/reporting/ReportViewer.h"

#include <QTreeWidget>
#include <QVBoxLayout>

namespace korva::reporting {

namespace {

constexpr int kPageRole = Qt::UserRole;

// The 1-based page where the entry's run starts.
int pageOf(const QTreeWidgetItem &item) { return item.data(0, kPageRole).toInt(); }

} // namespace

OutlineView::OutlineView(ReportViewer *viewer, QWidget *parent) : QWidget(parent), m_tree(new QTreeWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    // One line of one font each: the list need not measure every entry when it grows.
    m_tree->setUniformRowHeights(true);
    m_tree->setFocusPolicy(Qt::NoFocus);
    setVisible(false);
    connect(viewer, &ReportViewer::documentReplaced, this, &OutlineView::clearEntries);
    // The viewer tells of its own pages: it is there whenever this runs.
    connect(viewer, &ReportViewer::pagesLaidOut, this,
            [this, viewer](int first, int last) { addEntries(*viewer->document(), first, last); });
    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item, int) { emit pageChosen(pageOf(*item)); });
}

// The new entries at the top are put together apart from the list and go in at once, so the
// list lays itself out once for them, not once per entry.
void OutlineView::addEntries(const Document &document, int firstPage, int lastPage)
{
    const size_t listed = m_items.size();
    QTreeWidgetItem arriving;
    for (int number = firstPage; number <= lastPage; ++number) {
        for (const Page::OutlineEntry &entry : document.laidOut(number - 1)->outline) {
            const int parent = m_nesting.add(entry.level);
            auto *item =
                new QTreeWidgetItem(parent < 0 ? &arriving : m_items[size_t(parent)], QStringList(entry.title));
            item->setToolTip(0, entry.title);
            item->setData(0, kPageRole, number);
            m_items.push_back(item);
        }
    }
    if (m_items.size() == listed)
        return;
    m_tree->addTopLevelItems(arriving.takeChildren());
    // Every entry open, its entries beneath shown; an item opens only once it is in the list.
    for (size_t i = listed; i < m_items.size(); ++i)
        if (QTreeWidgetItem *parent = m_items[i]->parent())
            parent->setExpanded(true);
    show();
}

void OutlineView::clearEntries()
{
    m_items.clear();
    m_nesting = {};
    m_tree->clear();
    hide();
}

} // namespace korva::reporting
