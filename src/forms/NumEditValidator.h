#pragma once

#include <QValidator>
#include <functional>

namespace korva::forms {

// What text may reach a numeric edit other than by typing (a paste, a drop, setText): a
// number as the box writes or the user types one, never text the parse rule would quietly
// read as some other number ("nan" as 0, "4e-320" as 4320, "1.5" as 15 where "." groups
// thousands). A number (isNumber), blanks around it aside, holds only digits, "-", at most
// one decimal separator and thousands separators, each of these between a digit and a group
// of exactly three digits before the decimal separator. A paste or drop must also keep to
// the box's Decimals (none with 0), as typing does. The box's own typing never leaves that
// set, so the validator refuses nothing typed.
class NumEditValidator : public QValidator {
    Q_OBJECT

public:
    // `decimals` is read at each check, so that the box's Decimals may change.
    NumEditValidator(std::function<int()> decimals, QObject *parent);

    static bool isNumber(QStringView text);

    // Anything else is Invalid (QLineEdit then undoes the paste or drop); a number with blanks
    // around it loses them.
    State validate(QString &input, int &pos) const override;

private:
    std::function<int()> m_decimals;
};

} // namespace korva::forms
