/*
 * Creates the search controls of a lookup and turns their state into the query's WHERE line.
 * fillFields and choose prepare the lists; applyTo reads them at search time. The panel given to
 * the constructor becomes the parent of the controls and so owns them until they are moved
 * elsewhere.
 */
#include "lookup/SearchArea.h"

#include "lookup/ClauseMarkers.h"
#include "lookup/Predicate.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace korva::lookup {

namespace {

QRadioButton *caseOption(const QString &name, const QString &caption, QWidget *panel)
{
    auto *button = new QRadioButton(caption, panel);
    button->setObjectName(name);
    QFont font(QStringLiteral("Tahoma"));
    font.setBold(true);
    button->setFont(font);
    return button;
}

QComboBox *list(const QString &name, int width, QWidget *panel)
{
    auto *box = new QComboBox(panel);
    box->setObjectName(name);
    box->setEditable(false);
    box->setFixedWidth(width);
    return box;
}

} // namespace

SearchArea::SearchArea(QWidget *panel, const QStringList &operators)
    : ComboBox1(list(QStringLiteral("ComboBox1"), 145, panel)), ComboBox2(list(QStringLiteral("ComboBox2"), 81, panel)),
      Word_Search(new QLineEdit(panel)),
      RadioMaiuscula(caseOption(QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"), panel)),
      RadioMinuscula(caseOption(QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"), panel)),
      RadioIdentico(caseOption(QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"), panel))
{
    ComboBox2->addItems(operators);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setFixedWidth(196);
    // One option is checked from the start; with none, applyTo would search with the case as
    // typed.
    RadioMaiuscula->setChecked(true);
}

void SearchArea::fillFields(const QStringList &names)
{
    ComboBox1->clear();
    ComboBox1->addItems(names);
}

QStringList SearchArea::standardOperators()
{
    // The first three words are the ones predicate turns into LIKE patterns, so the spelling must
    // agree there; the rest go into the SQL as they stand.
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

void SearchArea::choose(QComboBox *list, int position)
{
    // Positions count from 1: with nine operators 1 selects index 0 and 9 index 8, while 0 or 10
    // leaves nothing selected.
    list->setCurrentIndex(position >= 1 && position <= list->count() ? position - 1 : -1);
}

void SearchArea::applyTo(db::Query &query) const
{
    LetterCase letterCase = LetterCase::Identical;
    if (RadioMaiuscula->isChecked())
        letterCase = LetterCase::Upper;
    else if (RadioMinuscula->isChecked())
        letterCase = LetterCase::Lower;
    // Field and operator are taken by their shown text, so the field list must hold real field
    // names.
    replaceWhereLine(query,
                     searchLine(ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text(), letterCase));
}

void SearchArea::focusWords() const
{
    Word_Search->setFocus();
    // Selecting the old text lets the next typing replace it.
    Word_Search->selectAll();
}

} // namespace korva::lookup
