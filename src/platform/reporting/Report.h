#pragma once

#include "platform/reporting/Band.h"
#include "platform/reporting/Dataset.h"
#include "platform/reporting/Group.h"
#include "platform/reporting/PageSetup.h"
#include "platform/reporting/PrintJob.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace korva::reporting {

// A banded layout fed by the rows of a dataset, in their order. Each output is a PrintJob:
// the viewer shows it on the screen, print() sends it to the printer or a PDF file.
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

    // Sends the report to the job's device, the printer or a PDF file; the screen's pages are
    // the viewer's. Returns false when the user cancelled.
    bool print(const PrintJob &job);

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
