#pragma once

#include "platform/text/DisplayFormat.h"
#include "platform/ui/Guarded.h"

#include <QLineEdit>
#include <QMargins>
#include <QString>
#include <functional>
#include <optional>

namespace korva::forms {

// A single-line box for one number. With the focus it holds plain digits that the user edits
// under a strict key filter; without it, it draws the number itself with Decimals decimals and,
// when ShowSeparator is on, thousands separators. The number lives only in the text: Value()
// reads it by the parse rule, setValue() writes it. Separators are the module's format
// settings, never the machine's locale.
//
// Typed characters: a comma or a full stop types the decimal separator; only digits, the
// separator, "-", Backspace and Ctrl+C/V/X pass, anything else beeps (Enter and Esc beep and
// then go on to the window as usual). "-" toggles the sign unless the whole text is selected;
// a second separator moves the caret behind the first; at most Decimals digits can be typed
// after the separator (typing inside full decimals shifts them right and drops the last one).
// Like Backspace, the clipboard keys are not held to the decimals. A typed character that
// would not fit in the visible width is not taken (the box does not scroll sideways while
// typing). Pasted and dropped text goes in only when the result is a readable number
// within Decimals (NumEditValidator: no letters, exponents or misplaced thousands separators);
// otherwise it is refused (Ctrl+V beeps), so that no paste reads as another number.
//
// Focus: taking it rewrites the text in fixed notation, fires OnEnter and selects all (a
// mouse press that gives the focus selects all after it). Leaving it checks the range
// (MinValue <= Value <= MaxValue unless both are 0): in range, OnExit fires; out of range, the
// focus comes straight back, OnOutOfRange is called (a beep when it is not set) and all is
// selected; OnExit does not fire. A window merely losing or regaining activation (a message
// box opening, another window clicked) is neither an exit nor an enter. A box disabled
// while it has the focus leaves without the range check; one hidden leaves without an exit.
//
// Events are plain members set by the owner. The box's key, focus and mouse handlers run
// through the module's guarded dispatch, so a failure raised by an event handler (a page number
// that is no 32-bit integer, in OnExit) goes to the module application's handler and never into
// Qt's event loop; the box itself raises nothing there. The text change event is
// QLineEdit::textChanged.
class TNumEdit : public ui::Guarded<QLineEdit> {
    Q_OBJECT

public:
    enum class TextAlignment { Left, Right, Center };

    using NotifyEvent = std::function<void(QObject *sender)>;
    // key is a Qt::Key; setting it to 0 swallows the key press (the box does nothing with it).
    using KeyEvent = std::function<void(QObject *sender, int &key, Qt::KeyboardModifiers shift)>;

    explicit TNumEdit(QWidget *parent = nullptr);

    // The parse rule: "0", then every digit and the first decimal separator of the text, read
    // as a decimal number and negated when the text starts with "-" (and the digits are not a
    // bare "0"); signs elsewhere, thousands separators, blanks and letters are skipped. So
    // "1.234,5" is 1234.5, ",5" is 0.5, "12-" is 12 and "" is 0.
    // Throws ConversionError when the text is no number (setText("nan"); see
    // NumEditValidator::isNumber) or its digits are beyond the float range (more than 308 integer
    // digits). Reading the value as a 32-bit integer (a page number) is the caller's
    // conversion and throws ConversionError above 2147483647.
    double Value() const;
    // Sets the text to the value in fixed notation with Decimals decimals (values of 1E18 or
    // more take the general form); selects all when focused.
    void setValue(double value);

    int Decimals() const { return m_decimals; }
    // 0 to 255; rewrites the text from the current value as setValue() does.
    void setDecimals(int decimals);

    TextAlignment Alignment() const { return m_alignment; }
    // Placement of the text both while editing and in the unfocused display (hides
    // QLineEdit::setAlignment, which would not move the unfocused display).
    void setAlignment(TextAlignment alignment);

    bool ShowSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool show);

    // A display format ("0", "#,0.00", ...) for the unfocused display in place of Decimals and
    // ShowSeparator; with one, an empty box shows nothing rather than its zero, as a code field
    // left blank should. Empty for none (the default). Throws ConversionError for a malformed one.
    QString DisplayFormat() const { return m_displayFormat ? m_displayFormat->text() : QString(); }
    void setDisplayFormat(const QString &format);

    double MaxValue() const { return m_maxValue; }
    void setMaxValue(double value) { m_maxValue = value; }
    double MinValue() const { return m_minValue; }
    void setMinValue(double value) { m_minValue = value; }

    // The text drawn while the box does not have the focus.
    QString unfocusedText() const;

    // Every refusal beeps through this one function (QApplication::beep unless replaced); an
    // empty function puts the default back. Returns the function it replaces.
    static std::function<void()> setBeep(std::function<void()> beep);

    NotifyEvent OnEnter;
    NotifyEvent OnExit;
    KeyEvent OnKeyDown;
    // Called instead of the beep when the focus is refused for a value out of range.
    NotifyEvent OnOutOfRange;

protected:
    bool event(QEvent *event) override;
    void guardedKeyPressEvent(QKeyEvent *event) override;
    void guardedFocusInEvent(QFocusEvent *event) override;
    void guardedFocusOutEvent(QFocusEvent *event) override;
    void guardedMousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static void Beep();

    // The parse rule alone: ±infinity beyond the float range.
    double ParseText() const;
    // The value, or none when the text is no number (NumEditValidator::isNumber) or beyond
    // the float range.
    std::optional<double> readValue() const;
    // Ctrl+V: the clipboard's text goes in only when the result is a readable number.
    void pasteReadable();
    void writeText(double value);

    void buildFormats();

    // One typed character through the key steps, in order. FilterKey gives the character
    // that goes on, or none when it is refused; ToggleSign and HandleDecimalSeparator return
    // true when they have dealt with the character; LimitDecimals returns false when it is
    // refused.
    void typeCharacter(QChar c);
    std::optional<QChar> FilterKey(QChar c) const;
    bool ToggleSign();
    bool HandleDecimalSeparator();
    bool LimitDecimals();
    bool IsValueInRange() const;

    // Between the widget's edges and the line where QLineEdit lays out its text.
    QMargins GetTextMargins() const;
    bool fits(const QString &text) const;

    int caretPosition() const;
    bool wholeTextSelected() const;
    // Replaces length characters at start and leaves the caret at caret, as one edit; a change
    // that makes the text longer than fits in the visible width is not made.
    void replaceText(int start, int length, const QString &with, int caret);

    int m_decimals = 2;
    TextAlignment m_alignment = TextAlignment::Right;
    bool m_showSeparator = true;
    double m_maxValue = 0;
    double m_minValue = 0;
    text::DisplayFormat m_fixedFormat;
    text::DisplayFormat m_separatedFormat;
    std::optional<text::DisplayFormat> m_displayFormat;
    bool m_entered = false;          // the focus came in as an enter and has not left yet
    bool m_selectAllOnPress = false; // the focus came with a mouse press still to be handled
    bool m_refocusing = false;       // taking the focus back from a refused exit
};

} // namespace korva::forms
