#include "platform/reporting/OutlineView.h"

#include "platform/reporting/Document.h"
#include "platform/reporting/ReportViewer.h"

#include <algorithm>

namespace korva::reporting {

namespace {
constexpr int kPageRole = Qt::UserRole;
} // namespace

OutlineView::OutlineView(ReportViewer *viewer, QWidget *parent) : QTreeWidget(parent), m_viewer(viewer)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setFocusPolicy(Qt::NoFocus);
    setVisible(false);
    connect(viewer, &ReportViewer::documentReplaced, this, &OutlineView::clearEntries);
    connect(viewer, &ReportViewer::pageLaidOut, this, &OutlineView::addEntries);
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item, int) { emit pageChosen(pageOf(*item)); });
}

int OutlineView::pageOf(const QTreeWidgetItem &item) { return item.data(0, kPageRole).toInt(); }

void OutlineView::addEntries(int pageNumber)
{
    const Document *document = m_viewer->document();
    const Page *page = document ? document->laidOut(pageNumber - 1) : nullptr;
    if (!page || page->outline.empty())
        return;
    for (const Page::OutlineEntry &entry : page->outline) {
        m_open.resize(std::min(size_t(std::max(entry.level, 0)), m_open.size()));
        auto *item = m_open.empty() ? new QTreeWidgetItem(this) : new QTreeWidgetItem(m_open.back());
        item->setText(0, entry.title);
        item->setToolTip(0, entry.title);
        item->setData(0, kPageRole, pageNumber);
        if (!m_open.empty())
            m_open.back()->setExpanded(true);
        m_open.push_back(item);
    }
    show();
}

void OutlineView::clearEntries()
{
    m_open.clear();
    clear();
    hide();
}

} // namespace korva::reporting
