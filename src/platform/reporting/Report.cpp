/*
 * Holds a report's groups, lists its bands in layout order for the search by name, and hands a
 * print job to the function for its device.
 */
#include "platform/reporting/Report.h"

#include "platform/core/Error.h"
#include "platform/reporting/PrintOutput.h"

namespace korva::reporting {

Report::Report(QString name) : m_name(std::move(name)) {}

Report::~Report() = default;

Group &Report::addGroup(const QString &name, const QString &breakField)
{
    // Each group has its own allocation, so the returned reference stays valid when the vector
    // grows.
    m_groups.push_back(std::make_unique<Group>(name, breakField));
    return *m_groups.back();
}

std::vector<Band *> Report::bands()
{
    std::vector<Band *> list{&pageHeader};
    for (const auto &g : m_groups)
        list.push_back(&g->header);
    list.push_back(&detail);
    // Footers go innermost first, mirroring the headers: groups A, B give A, B, detail, B, A.
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it)
        list.push_back(&(*it)->footer);
    list.push_back(&summary);
    list.push_back(&pageFooter);
    return list;
}

Element *Report::findElement(const QString &name)
{
    // Among duplicate names the first in bands() order wins, a page header's before a footer's.
    for (Band *band : bands())
        for (const auto &e : band->elements())
            if (e->name() == name)
                return e.get();
    return nullptr;
}

bool Report::print(const PrintJob &job)
{
    switch (job.device) {
    case PrintJob::Device::Printer:
        return printToPrinter(*this, job);
    case PrintJob::Device::PdfFile:
        return printToPdfFile(*this, job);
    case PrintJob::Device::Screen:
        break;
    }
    throw Error(QStringLiteral("Report %1: the screen device shows it through the viewer").arg(m_name));
}

} // namespace korva::reporting
