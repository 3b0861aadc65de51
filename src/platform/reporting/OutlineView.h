#pragma once

#include <QTreeWidget>
#include <vector>

namespace korva::reporting {

class ReportViewer;

// A side list of a viewer's report: the entries of the document's outline (Page::outline),
// nested as they are, added as the viewer lays the pages out. It shows only while it has an
// entry, so a report whose groups ask for none never shows it. It does not take the focus, so
// that the keys keep going where they went. A click on an entry tells the page it starts on.
class OutlineView : public QTreeWidget {
    Q_OBJECT

public:
    explicit OutlineView(ReportViewer *viewer, QWidget *parent = nullptr);

    // The 1-based page where the entry's run starts.
    static int pageOf(const QTreeWidgetItem &item);
    // The entries of that laid-out page, under the entries before them.
    void addEntries(int pageNumber);
    void clearEntries();

signals:
    void pageChosen(int number);

private:
    ReportViewer *m_viewer;
    std::vector<QTreeWidgetItem *> m_open; // the last entry at each level, the parent of the next deeper one
};

} // namespace korva::reporting
