#pragma once

#include "platform/db/Query.h"
#include "platform/ui/Guarded.h"

#include <QDialog>
#include <memory>
#include <vector>

class QAbstractItemModel;
class QAction;
class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace korva::lookup {

class LookupGrid;
class PopupMenuKeys;
class QueryModel;

// The frame the lookup dialogs share: caption, the toolbar with "&OK", "&Cancela" and the hidden
// "&Tabela", the search area `Panel1` (filled by each dialog), the grid over the dialog's query,
// and the two context menus with their shortcuts (F3 searches, Enter accepts, Esc cancels; the
// second menu's Enter searches and then moves to the grid).
class LookupDialog : public ui::Guarded<QDialog> {
    Q_OBJECT

public:
    // A caller's SELECT wrapped for searching and ordering, with the WHERE and ORDER BY markers
    // after it.
    static QStringList wrappedSelect(const QString &sql);
    // The names that differ between the dialogs.
    struct Frame {
        QString toolBar;       // "ToolBar1" / "ToolBar2"
        QString divider;       // "ToolButton1" / "ToolButton2"
        QString grid;          // "DBGrid1" / "cxGrid1"
        QString searchCaption; // caption of the F3 item
        QString menu2Item;     // the Enter item of the second menu
        QString menu2Caption;
        QSize clientSize;
    };

    explicit LookupDialog(const Frame &frame, QWidget *parent = nullptr);
    ~LookupDialog() override;

    korva::db::Query &Query() { return m_query; }

    void B_OKClick();
    void B_CancelaClick();

protected:
    // The dialog's search button being pressed.
    virtual void searchCommand() = 0;
    // Runs after each change of the query that the grid shows (open, search, title click).
    virtual void afterQueryChange() {}
    // A double click on the grid.
    virtual void gridDoubleClick() { B_OKClick(); }

    // Runs `change` on the query with the grid following it; the columns then fit their
    // content, unless the dialog keeps the widths they had.
    template <class F>
    void changeQuery(F &&change);
    void keepColumnWidths() { m_keepColumnWidths = true; }

    QWidget *panel1() const { return m_panel1; }
    LookupGrid *grid() const { return m_grid; }
    QMenu *popupMenu1() const { return m_popupMenu1; }
    QMenu *popupMenu2() const { return m_popupMenu2; }
    QAction *pesquisar1() const { return m_pesquisar1; }
    PopupMenuKeys &menuKeys() const { return *m_keys; }
    // Puts a widget on the toolbar before the hidden "&Tabela".
    void addToolBarWidget(QWidget *widget);
    // A flat button on the toolbar before the hidden "&Tabela".
    QToolButton *addToolButton(const QString &name, const QString &caption);
    // "&Localizar" on the toolbar after a thin divider: it runs the search command and is
    // enabled only while `words` holds text.
    QToolButton *addSearchButton(QLineEdit *words);
    // Shows or hides the search area and the dialog's search button, and enables the search
    // item of the first menu with them.
    void showSearch(QWidget *button, bool shown);
    // A grid with its own model (instead of one column per field).
    void setGridModel(QueryModel *model, QAbstractItemModel *shown = nullptr);
    // The grid's query row, for reading the accepted row.
    void standOnGridRow();
    // Closes the query, gives it these lines and opens it.
    void openLines(const QStringList &lines);
    // Shows the dialog modally and closes the query afterwards: the value of column
    // `resultField` (1-based) of the row the grid stands on when the user accepts (failing with
    // the layer's index error outside the columns), Null otherwise.
    QVariant showModally(int resultField);
    // After a search: exactly one row is accepted at once; with two or more the grid stands on
    // the first and the command that searched ends here, silently.
    void oneHitRule();
    // Orders the wrapped query by the field of a column, ascending, after its ORDER BY marker.
    void orderByTitle(int column);

    void guardedKeyPressEvent(QKeyEvent *event) override;

private:
    db::Query m_query;
    QWidget *m_panel1 = nullptr;
    LookupGrid *m_grid = nullptr;
    QHBoxLayout *m_toolBarLayout = nullptr;
    QToolButton *m_tabela = nullptr;
    QMenu *m_popupMenu1 = nullptr;
    QMenu *m_popupMenu2 = nullptr;
    QAction *m_pesquisar1 = nullptr;
    PopupMenuKeys *m_keys = nullptr;
    bool m_keepColumnWidths = false;
    std::vector<int> m_columnWidths;
};

} // namespace korva::lookup

#include "lookup/LookupGrid.h"

namespace korva::lookup {

template <class F>
void LookupDialog::changeQuery(F &&change)
{
    // A closed query has no columns, so the grid forgets their widths; the dialog does not.
    if (m_keepColumnWidths && m_grid->model() && m_grid->model()->columnCount() > 0)
        m_columnWidths = m_grid->columnWidths();
    const auto after = qScopeGuard([this] {
        if (m_keepColumnWidths)
            m_grid->setColumnWidths(m_columnWidths);
        else
            m_grid->resizeColumnsToContents();
        afterQueryChange();
    });
    m_grid->change(std::forward<F>(change));
}

} // namespace korva::lookup
