#pragma once

#include "platform/reporting/OutlineNesting.h"

#include <QWidget>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace korva::reporting {

class Document;
class ReportViewer;

// A side list of a viewer's report: the entries of the document's outline (Page::outline),
// nested as they are, added as the viewer lays the pages out. It shows only while it has an
// entry, so a report whose groups ask for none never shows it. It does not take the focus, so
// that the keys keep going where they went. A click on an entry tells the page it starts on.
class OutlineView : public QWidget {
    Q_OBJECT

public:
    explicit OutlineView(ReportViewer *viewer, QWidget *parent = nullptr);

signals:
    void pageChosen(int number);

private:
    // The entries of those laid-out pages, under the entries before them.
    void addEntries(const Document &document, int firstPage, int lastPage);
    void clearEntries();

    QTreeWidget *m_tree;
    OutlineNesting m_nesting;
    std::vector<QTreeWidgetItem *> m_items; // every entry listed, by its place in the outline
};

} // namespace korva::reporting
