#pragma once

#include "platform/reporting/Band.h"
#include "platform/reporting/Dataset.h"
#include "platform/reporting/Group.h"
#include "platform/reporting/PageSetup.h"
#include "platform/reporting/PdfProgress.h"
#include "platform/reporting/PdfWriting.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace korva::reporting {

// A banded layout fed by the rows of a dataset, in their order. Its output goes to the device
// named by `deviceType`: "Screen" (the viewer keeps the pages), "Printer" (the print dialog,
// then the printer) or "PDFFile" (`textFileName`, no dialog).
class Report {
public:
    explicit Report(QString name);
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    const QString &name() const { return m_name; }
    PageSetup pageSetup;
    Band pageHeader{Band::Kind::PageHeader};
    Band detail{Band::Kind::Detail};
    Band summary{Band::Kind::Summary};
    Band pageFooter{Band::Kind::PageFooter};

    // Groups, outermost first.
    Group &addGroup(const QString &name, const QString &breakField);
    const std::vector<std::unique_ptr<Group>> &groups() const { return m_groups; }

    // The rows, not owned; each output reads them from the first.
    void setDataset(Dataset *dataset) { m_dataset = dataset; }
    Dataset *dataset() const { return m_dataset; }

    // Runs when output starts, before the first page.
    std::function<void(Report &)> beforePrint;

    QString deviceType = QStringLiteral("Screen");
    QString textFileName;
    bool showPrintDialog = true;
    // The "Printer" and "PDFFile" outputs read each row once: when true they release the rows
    // behind the page being laid out (Dataset::releaseBefore), so that the rows held stay
    // bounded whatever the report's size. The dataset then cannot give those rows again, to a
    // second output or to the preview, until it is read anew. The screen always keeps them.
    bool releaseRowsBehind = false;
    // The "Printer" and "PDFFile" outputs: when true the dataset reads its rows ahead on a
    // second thread while they lay out and write (Dataset::readAhead).
    bool readAhead = false;
    // Where the "PDFFile" output deflates and writes its pages.
    PdfWriting pdfWriting = PdfWriting::Alongside;
    // Told after each page of a "PDFFile" output.
    PdfProgressFunction pdfProgress;

    // Sends the report to its device ("Printer" or "PDFFile"); "Screen" output goes through
    // the viewer. Returns false when the user cancelled.
    bool print();

    // Every band of the report and its groups, and the element with that name (nullptr
    // when there is none).
    std::vector<Band *> bands();
    Element *findElement(const QString &name);
    template <class T>
    T *find(const QString &name)
    {
        return dynamic_cast<T *>(findElement(name));
    }

private:
    QString m_name;
    std::vector<std::unique_ptr<Group>> m_groups;
    Dataset *m_dataset = nullptr;
};

} // namespace korva::reporting
