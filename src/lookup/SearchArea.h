#pragma once

#include <QStringList>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace korva::db {
class Query;
}

namespace korva::lookup {

// The controls of a search by field, operator and value with the three case options, made in
// `panel`; each dialog lays them out itself.
class SearchArea {
public:
    SearchArea(QWidget *panel, const QStringList &operators);

    QComboBox *ComboBox1;
    QComboBox *ComboBox2;
    QLineEdit *Word_Search;
    QRadioButton *RadioMaiuscula;
    QRadioButton *RadioMinuscula;
    QRadioButton *RadioIdentico;

    // The field list anew.
    void fillFields(const QStringList &names);
    // The operators in their usual order: the text matches, then the comparisons.
    static QStringList standardOperators();
    // Chooses a 1-based position in a list; outside the list leaves it without a choice.
    static void choose(QComboBox *list, int position);
    // Puts the WHERE line of the chosen field, operator, text and case option between the
    // markers of the query's lines.
    void applyTo(db::Query &query) const;
    // Puts the focus in the search box with its text selected.
    void focusWords() const;
};

} // namespace korva::lookup
