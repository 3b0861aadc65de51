#include "platform/reporting/ReportViewer.h"

#include "platform/core/Error.h"
#include "platform/reporting/Document.h"
#include "platform/reporting/PageRenderer.h"
#include "platform/reporting/Report.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHideEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>

namespace korva::reporting {

namespace {
// Longest stretch of layout between two looks at the window's events.
constexpr qint64 kSliceMs = 30;
constexpr double kMmPerInch = 25.4;
} // namespace

ReportViewer::ReportViewer(QWidget *parent) : QAbstractScrollArea(parent)
{
    // Always shown, so that a page getting taller than the window does not change the width
    // that page-width zoom fills (and then its height again).
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(kLineIncrement);
    horizontalScrollBar()->setSingleStep(kLineIncrement);
    viewport()->setAutoFillBackground(false);
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::setReport(Report *report)
{
    m_report = report;
    replaceDocument(false);
    m_current = -1;
    setAccessibleDescription(QString());
    updateScrollBars();
    updateStatus();
    viewport()->update();
}

// A layout loop that is running sees m_run change and leaves the new document alone.
void ReportViewer::replaceDocument(bool fresh)
{
    ++m_run;
    m_generating = false;
    m_cancelled = false;
    m_broken = false;
    m_document = fresh ? std::make_unique<Document>(*m_report) : nullptr;
    m_told = 0;
    emit documentReplaced();
}

void ReportViewer::tellPagesLaidOut()
{
    const int count = m_document->pageCount();
    if (count > m_told) {
        const int first = m_told + 1;
        m_told = count;
        emit pagesLaidOut(first, count);
    }
}

void ReportViewer::startDocument()
{
    if (!m_report)
        throw Error(QStringLiteral("The report viewer has no report to generate"));
    replaceDocument(true);
    try {
        setStatus(QStringLiteral("Gerando página 1..."));
        m_document->page(0);
        tellPagesLaidOut();
    } catch (...) {
        setReport(m_report); // empty, ready to try again
        throw;
    }
}

void ReportViewer::generate()
{
    m_current = -1;
    startDocument();
    display(0);
}

const Page *ReportViewer::shownPage() const
{
    return m_document && m_current >= 0 && m_current < m_document->pageCount() ? m_document->page(m_current) : nullptr;
}

void ReportViewer::firstPage() { goToPage(1); }

void ReportViewer::previousPage() { goToPage(currentPage() - 1); }

void ReportViewer::nextPage() { goToPage(currentPage() + 1); }

void ReportViewer::lastPage() { goToPage(INT_MAX); }

void ReportViewer::goToPage(int number)
{
    if (!m_document)
        return;
    const int index = std::max(number, 1) - 1;
    if (m_generating)
        m_target = index; // the running layout heads there instead
    else if (index < m_document->pageCount() || m_document->isComplete() || m_broken)
        display(std::min(index, m_document->pageCount() - 1));
    else
        layOutTo(index);
}

void ReportViewer::cancelGeneration()
{
    if (m_generating)
        m_cancelled = true;
}

// Lays out pages until the one with that index exists, letting the window handle its events
// after the first page and then between slices: it keeps painting, and Esc or another page
// button can reach us. A failure stops this document where it got and passes through.
void ReportViewer::layOutTo(int index)
{
    Document &document = *m_document;
    const quint64 run = m_run;
    const QPointer<ReportViewer> alive(this);
    // The viewer may be deleted or given another document by what runs meanwhile.
    auto stillOurs = [&] { return alive && m_run == run; };
    auto more = [&] { return !m_cancelled && !document.isComplete() && document.pageCount() <= m_target; };
    m_target = index;
    m_generating = true;
    m_cancelled = false;
    bool first = true;
    QElapsedTimer slice;
    slice.start();
    try {
        while (more()) {
            setStatus(QStringLiteral("Gerando página %1...").arg(document.pageCount() + 1));
            if (!stillOurs())
                return;
            if (!more())
                break;
            document.page(document.pageCount());
            if (first || slice.hasExpired(kSliceMs)) {
                tellPagesLaidOut();
                QCoreApplication::processEvents();
                if (!stillOurs())
                    return;
                first = false;
                slice.restart();
            }
        }
    } catch (...) {
        if (stillOurs()) {
            m_generating = false;
            m_broken = true;
            tellPagesLaidOut();
            display(document.pageCount() - 1);
        }
        throw;
    }
    m_generating = false;
    tellPagesLaidOut();
    display(std::min(m_target, document.pageCount() - 1));
}

void ReportViewer::display(int index)
{
    const bool moved = index != m_current;
    m_current = index;
    updateScrollBars();
    if (moved)
        verticalScrollBar()->setValue(0);
    viewport()->update();
    // What a screen reader, or a host driving the preview, reads of the page shown.
    const Page *page = shownPage();
    setAccessibleDescription(page ? page->lines().join(u'\n') : QString());
    updateStatus();
    if (moved)
        emit pageChanged(currentPage());
}

bool ReportViewer::print()
{
    if (!m_report)
        throw Error(QStringLiteral("The report viewer has no report to print"));
    // Every row stays held: the pages still to come read them after the print.
    return m_report->print(PrintJob{.device = PrintJob::Device::Printer});
}

void ReportViewer::setZoom(Zoom zoom)
{
    m_zoom = zoom;
    updateScrollBars();
    viewport()->update();
}

void ReportViewer::setZoomPercentage(int percentage)
{
    m_percentage = std::clamp(percentage, kMinPercentage, kMaxPercentage);
    setZoom(Zoom::Percentage);
}

void ReportViewer::updateStatus()
{
    if (!m_document || m_current < 0)
        setStatus(QString());
    else if (m_document->isComplete())
        setStatus(QStringLiteral("Página %1 de %2").arg(currentPage()).arg(m_document->pageCount()));
    else // the pages laid out so far, and more to come
        setStatus(QStringLiteral("Página %1 de %2+").arg(currentPage()).arg(m_document->pageCount()));
}

void ReportViewer::setStatus(const QString &text)
{
    if (text == m_status)
        return;
    m_status = text;
    emit statusChanged(m_status);
}

int ReportViewer::visibleHeight() const { return viewport()->height(); }

int ReportViewer::visibleWidth() const { return viewport()->width(); }

int ReportViewer::verticalRange() const { return verticalScrollBar()->maximum() + visibleHeight(); }

int ReportViewer::horizontalRange() const { return horizontalScrollBar()->maximum() + visibleWidth(); }

QSize ReportViewer::pageSizeInPixels() const
{
    if (m_current < 0)
        return {};
    const QSizeF paper = m_report->pageSetup.pageSize();
    const QSizeF real(paper.width() * logicalDpiX() / kMmPerInch, paper.height() * logicalDpiY() / kMmPerInch);
    const double width = visibleWidth() - 2 * kMargin;
    const double height = visibleHeight() - 2 * kMargin;
    double scale = m_percentage / 100.0;
    if (m_zoom == Zoom::PageWidth)
        scale = width / real.width();
    else if (m_zoom == Zoom::WholePage)
        scale = std::min(width / real.width(), height / real.height());
    // Rounded down, so that a page fitted to the window never makes it scroll.
    auto pixels = [scale](double extent) { return std::max(1, int(std::floor(extent * scale + 1e-6))); };
    return {pixels(real.width()), pixels(real.height())};
}

void ReportViewer::updateScrollBars()
{
    const QSize page = pageSizeInPixels();
    const int width = page.isEmpty() ? 0 : page.width() + 2 * kMargin;
    const int height = page.isEmpty() ? 0 : page.height() + 2 * kMargin;
    horizontalScrollBar()->setRange(0, std::max(0, width - visibleWidth()));
    horizontalScrollBar()->setPageStep(visibleWidth());
    verticalScrollBar()->setRange(0, std::max(0, height - visibleHeight()));
    verticalScrollBar()->setPageStep(visibleHeight());
}

// Centred where the page and its margins fit, scrolled where they do not.
QRect ReportViewer::pageRect() const
{
    const QSize page = pageSizeInPixels();
    const int x = horizontalScrollBar()->maximum() > 0 ? kMargin - horizontalScrollBar()->value()
                                                       : (visibleWidth() - page.width()) / 2;
    const int y = verticalScrollBar()->maximum() > 0 ? kMargin - verticalScrollBar()->value()
                                                     : (visibleHeight() - page.height()) / 2;
    return {QPoint(x, y), page};
}

// The page shown, drawn once per page and zoom.
const QImage &ReportViewer::pageImage()
{
    const ImageKey key{m_run, m_current, pageSizeInPixels(), devicePixelRatioF()};
    if (key == m_imageKey || !m_document || m_current >= m_document->pageCount())
        return m_image;
    QImage image(key.size * key.ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(key.ratio);
    image.fill(palette().color(QPalette::Base));
    QPainter painter(&image);
    renderPage(painter, *m_document->page(m_current), m_document->fonts(), QRectF(QPointF(0, 0), QSizeF(key.size)));
    painter.end();
    m_image = std::move(image);
    m_imageKey = key;
    return m_image;
}

// The page in the colour of a window's content (QPalette::Base; QPalette::Window is the grey
// of dialogs) on the button-shadow colour (QPalette::Dark).
void ReportViewer::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (m_current < 0)
        return;
    const QImage &image = pageImage();
    if (!image.isNull())
        painter.drawImage(pageRect().topLeft(), image);
}

void ReportViewer::resizeEvent(QResizeEvent *) { updateScrollBars(); }

// Closing the window stops a layout; minimizing it (a hide from the window system) does not.
void ReportViewer::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous())
        cancelGeneration();
    QAbstractScrollArea::hideEvent(event);
}

void ReportViewer::scrollContentsBy(int, int) { viewport()->update(); }

} // namespace korva::reporting
