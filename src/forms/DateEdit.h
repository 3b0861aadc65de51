#pragma once

#include <QDateEdit>

namespace korva::forms {

// A date box that takes typing however it was reached. QDateEdit selects a section only when
// the box is reached by the keyboard; after a click the cursor sits inside a section whose digits
// are all there, so a typed digit has no room and the date stays. Here a click selects the section
// clicked, and a digit typed over the whole text (Ctrl+A) starts again at the first section: the
// digits then fill day, month and year in turn, as after Tab.
class DateEdit : public QDateEdit {
    Q_OBJECT

public:
    explicit DateEdit(const QDate &date, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace korva::forms
