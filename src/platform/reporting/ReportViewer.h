#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

namespace korva::reporting {

class Document;
class Page;
class Report;

// Shows the pages of a report on the screen, one at a time, on a background in the
// button-shadow colour with a margin of 30 pixels around the page. Pages are laid out when
// they are first shown: page 1 of a huge report appears before the rest exists. Going to a
// page that is not laid out yet lays out the pages before it, keeping the window painting
// and the status text current, until it gets there or cancelGeneration() stops it.
//
// Scrolling: the scroll bars are Qt's, so a bar's maximum() is its bottom (right) position.
// The extent of the page area, margins included, is verticalRange() (horizontalRange()),
// which is never less than the visible height (width): the bottom position is exactly
// verticalRange() - visibleHeight(), which equals verticalScrollBar()->maximum(). The line
// increment is the bar's singleStep().
class ReportViewer : public QAbstractScrollArea {
    Q_OBJECT

public:
    enum class Zoom { PageWidth, WholePage, Percentage };
    static constexpr int kMargin = 30;
    static constexpr int kLineIncrement = 20;
    // Percentages beyond these are held at them (a 400% page is already 57 MB of pixels).
    static constexpr int kMinPercentage = 10;
    static constexpr int kMaxPercentage = 400;

    explicit ReportViewer(QWidget *parent = nullptr);
    ~ReportViewer() override;

    // The report to show; the viewer does not own it. Attaching drops the pages shown.
    void setReport(Report *report);
    Report *report() const { return m_report; }

    // Lays out page 1 of the attached report in a fresh document and shows it. A failure
    // of the layout passes through as it is and leaves the viewer empty; calling again
    // tries again.
    void generate();
    // The pages laid out so far; nullptr before generate().
    const Document *document() const { return m_document.get(); }

    // 1-based number of the page shown; 0 when none is.
    int currentPage() const { return m_current + 1; }
    // The layout of the page shown; nullptr when none is.
    const Page *shownPage() const;
    bool isGenerating() const { return m_generating; }

    // Zoom: page width (the default; never a horizontal range), whole page (never a vertical
    // range), or a percentage where 100 is the paper at its real size at the screen's
    // logical resolution.
    Zoom zoom() const { return m_zoom; }
    void setZoom(Zoom zoom);
    int zoomPercentage() const { return m_percentage; }
    void setZoomPercentage(int percentage);

    // Prints the attached report on the printer, after the print dialog, and leaves the preview
    // as it was: same page, zoom and scroll positions.
    // False when the user cancelled. Printing reads the report's query from the start, so
    // a document not laid out to its end is laid out again up to the page shown.
    bool print();

    // "Página N de M" once the count is known, "Página N de M+" while it is not (M: the pages
    // laid out so far), "Gerando página N..." while pages are laid out; empty before generate().
    const QString &statusText() const { return m_status; }

    int visibleHeight() const;
    int visibleWidth() const;
    int verticalRange() const;
    int horizontalRange() const;

public slots:
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    // Numbers below 1 go to the first page, numbers beyond the end to the last one.
    void goToPage(int number);
    // Stops laying out pages and shows the last page laid out.
    void cancelGeneration();

signals:
    void statusChanged(const QString &text);
    void pageChanged(int number);
    // The pages laid out were dropped (another report, or generating again).
    void documentReplaced();
    // The pages with these 1-based numbers have just been laid out: document()->laidOut(first - 1)
    // on. Told for each stretch of layout, before the window's events are let through and when
    // the layout stops.
    void pagesLaidOut(int first, int last);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void replaceDocument(bool fresh);
    void startDocument();
    void layOutTo(int index);
    void tellPagesLaidOut();
    void display(int index);
    void updateStatus();
    void setStatus(const QString &text);
    void updateScrollBars();
    QSize pageSizeInPixels() const;
    QRect pageRect() const;
    const QImage &pageImage();

    Report *m_report = nullptr;
    std::unique_ptr<Document> m_document;
    int m_current = -1; // 0-based index of the page shown
    int m_target = -1;  // where the running layout is heading
    bool m_generating = false;
    bool m_cancelled = false;
    bool m_broken = false; // a layout failed: no more pages of this document
    quint64 m_run = 0;     // changes whenever the document is replaced
    int m_told = 0;        // pages told of by pagesLaidOut
    Zoom m_zoom = Zoom::PageWidth;
    int m_percentage = 100;
    QString m_status;
    struct ImageKey {
        quint64 run = 0;
        int page = -1;
        QSize size;
        qreal ratio = 0;
        bool operator==(const ImageKey &) const = default;
    };
    QImage m_image; // the page shown, at the current zoom
    ImageKey m_imageKey;
};

} // namespace korva::reporting
