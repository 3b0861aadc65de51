#pragma once

#include "lookup/LookupDialog.h"

#include <QVariant>
#include <vector>

class QLineEdit;
class QRadioButton;
class QToolButton;

// The lookup whose caller writes the whole SELECT into `Query()`, comparing a column with the
// parameter WordSearch that the search word fills ("%word%", "word%" or "%word").
class TF_PesquisaGlobal : public korva::lookup::LookupDialog {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);

    // 1-based column whose value Open returns.
    int ResultField = 1;
    // Whether the search area is shown and the parameter WordSearch filled from it.
    bool WordSearch = false;

    // Shows the dialog modally over the rows of Query(); the value of column ResultField of the
    // accepted row, or Null when the user cancels (also when the grid was empty). The query is
    // closed afterwards. A ResultField outside the columns fails when the user accepts.
    QVariant Open();
    // Column `index` (1-based) of the row of the last accepted Open; Null outside the columns
    // and before any accepted Open.
    QVariant GetResults(int index) const;

    void B_PesquisaClick();

protected:
    void searchCommand() override;
    void guardedShowEvent(QShowEvent *event) override;

private:
    void FormShow();
    void fillWordSearch();

    QRadioButton *m_radioButton1;
    QRadioButton *m_radioButton2;
    QRadioButton *m_radioButton3;
    QLineEdit *m_wordSearch;
    QToolButton *m_pesquisa;
    std::vector<QVariant> m_results;
};
