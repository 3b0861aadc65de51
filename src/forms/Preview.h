#pragma once

#include "platform/ui/Guarded.h"

#include <QDialog>
#include <QStyle>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;

namespace korva::reporting {
class Report;
class ReportViewer;
} // namespace korva::reporting

namespace korva::forms {

class TNumEdit;

// "Visualização": shows one finished report page by page before it is printed. The caller
// creates the window, sets the report's output to the screen, calls Execute and releases the
// window when it returns.
//
// The report is generated when the page box first takes the focus in a showing; the page box
// is the first control that can take it, so that happens as the window opens. The page
// buttons do not take the focus, so the scrolling keys of the page box keep working after a
// click on them. Every handler runs through the module's guarded dispatch: a failure (a page
// number that is no 32-bit integer, a report that cannot be generated) goes to the module's
// handler and the window stays as it was.
class TF_Preview : public ui::Guarded<QDialog> {
    Q_OBJECT

public:
    explicit TF_Preview(QWidget *parent = nullptr);
    ~TF_Preview() override;

    // Shows the report modally and maximized; returns when the window closes. With `exportar`,
    // the window offers it as "E&xportar" (toolbar) and "Exportar" (menu, Ctrl+S; Ctrl+E is the
    // page box's end of line).
    void Execute(reporting::Report &report, const std::function<void()> &exportar = {});

    // The report has been generated into the viewer during this showing.
    bool Executed() const { return m_executed; }

    reporting::ReportViewer *ppViewer1() const { return m_viewer; }
    TNumEdit *NumEdit1() const { return m_numEdit1; }
    QComboBox *AdrockComboBox1() const { return m_zoom; }
    QLabel *L_Status() const { return m_status; }
    QToolButton *B_Sair() const { return m_bSair; }
    QToolButton *B_Imprime() const { return m_bImprime; }
    QToolButton *B_Exportar() const { return m_bExportar; }
    QMenu *PopupMenu1() const { return m_popupMenu1; }

    void FormShow(QObject *sender);
    void NumEdit1Enter(QObject *sender);
    void NumEdit1Exit(QObject *sender);
    void NumEdit1KeyDown(QObject *sender, int &key, Qt::KeyboardModifiers shift);
    void SpeedButton3Click(QObject *sender);
    void SpeedButton4Click(QObject *sender);
    void SpeedButton5Click(QObject *sender);
    void SpeedButton6Click(QObject *sender);
    void ppViewer1PageChange(QObject *sender);
    void ppViewer1StatusChange(QObject *sender);
    void AdrockComboBox1Change(QObject *sender);
    void B_ImprimeClick(QObject *sender);
    void B_ExportarClick(QObject *sender);
    void B_SairClick(QObject *sender);
    void Imprime1Click(QObject *sender);
    void Exportar1Click(QObject *sender);
    void Irparapgina1Click(QObject *sender);
    void Zoom1Click(QObject *sender);
    void Sair1Click(QObject *sender);

protected:
    void guardedShowEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QToolButton *addToolButton(QWidget *toolBar, const char *name, const QString &caption, const QString &hint);
    QToolButton *addPageButton(QWidget *group, const char *name, QStyle::StandardPixmap glyph, const QString &hint,
                               void (TF_Preview::*handler)(QObject *));
    QAction *addMenuItem(const char *name, const QString &caption, const QKeySequence &shortcut,
                         void (TF_Preview::*handler)(QObject *));

    reporting::ReportViewer *m_viewer;
    TNumEdit *m_numEdit1;
    QComboBox *m_zoom;
    QLabel *m_status;
    QToolButton *m_bSair;
    QToolButton *m_bImprime;
    QToolButton *m_bExportar;
    QMenu *m_popupMenu1;
    QAction *m_exportar1;
    std::function<void()> m_exportar;
    bool m_executed = false;
};

} // namespace korva::forms
