#include "forms/NumEdit.h"

#include "forms/NumEditValidator.h"

#include "platform/core/Error.h"
#include "platform/text/Conversions.h"
#include "platform/text/FormatSettings.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>

namespace korva::forms {

namespace {

constexpr char16_t kBackspace = 8;
constexpr char16_t kCopy = 3;   // Ctrl+C
constexpr char16_t kPaste = 22; // Ctrl+V
constexpr char16_t kCut = 24;   // Ctrl+X
// QLineEdit keeps this many pixels between its contents rectangle and its line of text.
constexpr int kLineMargin = 2;

void systemBeep() { QApplication::beep(); }

std::function<void()> &beepFunction()
{
    static std::function<void()> beep = systemBeep;
    return beep;
}

QChar decimalSeparator() { return text::FormatSettings::module().decimalSeparator; }

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool isControl(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; }

bool isEnterOrEscape(QChar c) { return c == u'\r' || c == u'\n' || c == u'\x1b'; }

// What a key press types, as a classic edit box receives it: Ctrl+letter types the control
// characters 1 to 26 and Ctrl+Backspace character 127; Enter, Esc and Tab type theirs. Keys
// that type nothing (caret movement, Delete, function keys, other Ctrl combinations) give an
// empty text and are left to QLineEdit.
QString typedText(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers mods = event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool control = mods == Qt::ControlModifier;
    const int key = event.key();
    switch (key) {
    case Qt::Key_Backspace:
        return QString(QChar(control ? 0x7F : kBackspace));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QString(QChar(control ? u'\n' : u'\r'));
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QStringLiteral("\t");
    case Qt::Key_Delete:
        return QString();
    default:
        break;
    }
    if (control)
        return key >= Qt::Key_A && key <= Qt::Key_Z ? QString(QChar(key - Qt::Key_A + 1)) : QString();
    const QString text = event.text();
    return std::any_of(text.begin(), text.end(), isControl) ? QString() : text;
}

} // namespace

TNumEdit::TNumEdit(QWidget *parent) : Guarded(parent)
{
    // Every character has to come through the key filter, so no input method composes text.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    QLineEdit::setAlignment(Qt::AlignRight);
    setValidator(new NumEditValidator([this] { return m_decimals; }, this));
    buildFormats();
}

std::function<void()> TNumEdit::setBeep(std::function<void()> beep)
{
    std::function<void()> previous = std::move(beepFunction());
    if (beep)
        beepFunction() = std::move(beep);
    else
        beepFunction() = systemBeep;
    return previous;
}

void TNumEdit::Beep() { beepFunction()(); }

double TNumEdit::ParseText() const
{
    const QString current = text();
    const QChar separator = decimalSeparator();
    QString digits = QStringLiteral("0");
    bool hasSeparator = false;
    for (const QChar c : current) {
        if (isDigit(c)) {
            digits += c;
        } else if (c == separator && !hasSeparator) {
            digits += c;
            hasSeparator = true;
        }
    }
    // The digits are a well-formed number; only the float range can refuse them.
    const double magnitude = text::tryParseFloat(digits).value_or(HUGE_VAL);
    return digits != QStringLiteral("0") && current.startsWith(u'-') ? -magnitude : magnitude;
}

std::optional<double> TNumEdit::readValue() const
{
    if (!NumEditValidator::isNumber(text()))
        return std::nullopt;
    const double value = ParseText();
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

double TNumEdit::Value() const
{
    const std::optional<double> value = readValue();
    if (!value)
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text()));
    return *value;
}

void TNumEdit::writeText(double value) { setText(m_fixedFormat.format(value)); }

void TNumEdit::setValue(double value)
{
    writeText(value);
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::buildFormats()
{
    const QString fraction = m_decimals > 0 ? QStringLiteral(".") + QString(m_decimals, u'0') : QString();
    m_fixedFormat = text::DisplayFormat::parse(QStringLiteral("0") + fraction);
    m_separatedFormat = text::DisplayFormat::parse(QStringLiteral("#,##0") + fraction);
}

void TNumEdit::setDecimals(int decimals)
{
    const std::optional<double> value = readValue();
    m_decimals = std::clamp(decimals, 0, 255);
    buildFormats();
    if (value)
        setValue(*value);
}

void TNumEdit::setAlignment(TextAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    switch (alignment) {
    case TextAlignment::Left:
        QLineEdit::setAlignment(Qt::AlignLeft);
        break;
    case TextAlignment::Right:
        QLineEdit::setAlignment(Qt::AlignRight);
        break;
    case TextAlignment::Center:
        QLineEdit::setAlignment(Qt::AlignHCenter);
        break;
    }
    if (hasFocus())
        selectAll();
}

void TNumEdit::setShowSeparator(bool show)
{
    if (show == m_showSeparator)
        return;
    m_showSeparator = show;
    update();
}

void TNumEdit::setDisplayFormat(const QString &format)
{
    if (format.isEmpty())
        m_displayFormat.reset();
    else
        m_displayFormat = text::DisplayFormat::parse(format);
    update();
}

QString TNumEdit::unfocusedText() const
{
    if (m_displayFormat && text().isEmpty())
        return QString();
    const std::optional<double> value = readValue();
    // Text that is no number, or digits beyond the float range, are shown as they stand.
    if (!value)
        return text();
    if (m_displayFormat)
        return m_displayFormat->format(*value);
    return (m_showSeparator ? m_separatedFormat : m_fixedFormat).format(*value);
}

bool TNumEdit::event(QEvent *event)
{
    // QLineEdit claims Ctrl+Z, Ctrl+A and the like before the window's shortcuts see them; the
    // characters they type are refused here anyway, so the window's shortcuts get them.
    if (event->type() == QEvent::ShortcutOverride && !isReadOnly()) {
        const QString typed = typedText(static_cast<const QKeyEvent &>(*event));
        if (typed.size() == 1 && isControl(typed[0]) && !FilterKey(typed[0]))
            return QWidget::event(event);
    }
    return QLineEdit::event(event);
}

void TNumEdit::guardedKeyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    if (OnKeyDown) {
        OnKeyDown(this, key, event->modifiers());
        if (key == 0) {
            event->accept();
            return;
        }
    }
    const QString typed = typedText(*event);
    if (typed.isEmpty() || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    for (const QChar c : typed)
        typeCharacter(c);
    // Enter and Esc are refused here, yet the window still acts on them (default and cancel
    // buttons); QLineEdit passes them on.
    if (isEnterOrEscape(typed[0]))
        QLineEdit::keyPressEvent(event);
    else
        event->accept();
}

void TNumEdit::typeCharacter(QChar typed)
{
    const std::optional<QChar> filtered = FilterKey(typed);
    if (!filtered) {
        Beep();
        return;
    }
    const QChar c = *filtered;
    switch (c.unicode()) {
    case kBackspace:
        backspace();
        return;
    case kCopy:
        copy();
        return;
    case kPaste:
        pasteReadable();
        return;
    case kCut:
        cut();
        return;
    default:
        break;
    }
    if (c == u'-' && ToggleSign())
        return;
    if (c == decimalSeparator() && HandleDecimalSeparator())
        return;
    if (!LimitDecimals()) {
        Beep();
        return;
    }
    const int start = caretPosition();
    replaceText(start, selectionLength(), QString(c), start + 1);
}

std::optional<QChar> TNumEdit::FilterKey(QChar c) const
{
    if (c == u',' || c == u'.')
        c = decimalSeparator();
    const bool allowed =
        isDigit(c) || c == decimalSeparator() || c == u'-' || c == kBackspace || c == kCopy || c == kPaste || c == kCut;
    if (!allowed)
        return std::nullopt;
    // Nothing goes in front of a minus sign.
    if (c != u'-' && cursorPosition() == 0 && !hasSelectedText() && ParseText() < 0)
        return std::nullopt;
    if (c == decimalSeparator() && m_decimals == 0)
        return std::nullopt;
    return c;
}

bool TNumEdit::ToggleSign()
{
    if (wholeTextSelected())
        return false;
    const double value = ParseText();
    const int caret = caretPosition();
    if (value > 0)
        replaceText(0, 0, QStringLiteral("-"), caret + 1);
    else if (value < 0)
        replaceText(0, 1, QString(), std::max(caret - 1, 0));
    return true;
}

bool TNumEdit::HandleDecimalSeparator()
{
    if (wholeTextSelected())
        return false;
    const QString current = text();
    const int caret = caretPosition();
    const qsizetype existing = current.indexOf(decimalSeparator());
    if (existing >= 0) {
        setCursorPosition(int(existing) + 1);
        return true;
    }
    // At most Decimals digits may follow the separator once it is in.
    const int end = caret + m_decimals;
    if (current.size() > end)
        replaceText(end, int(current.size()) - end, QString(), caret);
    return false;
}

bool TNumEdit::LimitDecimals()
{
    if (hasSelectedText())
        return true;
    const QString current = text();
    const qsizetype separator = current.indexOf(decimalSeparator());
    const int caret = cursorPosition();
    if (separator < 0 || caret <= separator)
        return true;
    const auto decimals = std::count_if(current.begin() + separator + 1, current.end(), isDigit);
    if (decimals < m_decimals)
        return true;
    if (caret == current.size())
        return false;
    // Typing inside full decimals shifts them right; the last one drops off.
    replaceText(int(current.size()) - 1, 1, QString(), caret);
    return true;
}

void TNumEdit::pasteReadable()
{
    QString pasted = text();
    pasted.replace(caretPosition(), selectionLength(), QApplication::clipboard()->text());
    int caret = 0;
    if (validator()->validate(pasted, caret) != QValidator::Invalid)
        paste();
    else
        Beep();
}

bool TNumEdit::IsValueInRange() const
{
    if (m_maxValue == 0 && m_minValue == 0)
        return true;
    const double value = ParseText();
    return m_minValue <= value && value <= m_maxValue;
}

int TNumEdit::caretPosition() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

bool TNumEdit::wholeTextSelected() const { return selectionLength() == text().size(); }

void TNumEdit::replaceText(int start, int length, const QString &with, int caret)
{
    const QString current = text();
    QString changed = current;
    changed.replace(start, length, with);
    // The box does not scroll sideways: what would not fit is not taken.
    if (changed.size() > current.size() && (changed.size() > maxLength() || !fits(changed)))
        return;
    if (changed != current) {
        selectAll();
        insert(changed);
    }
    setCursorPosition(caret);
}

QMargins TNumEdit::GetTextMargins() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    const int lineHeight = fontMetrics().height();
    const int top = contents.y() + (contents.height() - lineHeight + 1) / 2;
    const int bottom = height() - (top + lineHeight);
    return QMargins(contents.left() + kLineMargin, top, width() - 1 - contents.right() + kLineMargin, bottom);
}

bool TNumEdit::fits(const QString &candidate) const
{
    const int line = rect().marginsRemoved(GetTextMargins()).width();
    return fontMetrics().horizontalAdvance(candidate) + 1 <= line;
}

void TNumEdit::guardedFocusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // Back after the window was inactive, a pop-up closed, or a refused exit: not an enter.
    if (m_refocusing || (m_entered && (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason))) {
        QLineEdit::focusInEvent(event);
        return;
    }
    m_entered = true;
    m_selectAllOnPress = reason == Qt::MouseFocusReason;
    if (const std::optional<double> value = readValue())
        writeText(*value);
    QLineEdit::focusInEvent(event);
    if (OnEnter)
        OnEnter(this);
    selectAll();
}

void TNumEdit::guardedFocusOutEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (!m_entered || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    m_selectAllOnPress = false;
    // A box being disabled cannot take the focus back.
    if (!isEnabled() || IsValueInRange()) {
        m_entered = false;
        QLineEdit::focusOutEvent(event);
        if (OnExit)
            OnExit(this);
        return;
    }
    // The focus comes straight back, before a handler (or a message box it opens) can see it
    // anywhere else; the control it was going to never takes it.
    m_refocusing = true;
    setFocus(Qt::OtherFocusReason);
    m_refocusing = false;
    if (OnOutOfRange)
        OnOutOfRange(this);
    else
        Beep();
    selectAll();
}

void TNumEdit::guardedMousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (m_selectAllOnPress) {
        m_selectAllOnPress = false;
        selectAll();
    }
}

void TNumEdit::hideEvent(QHideEvent *event)
{
    // A window shown again starts with a fresh enter.
    if (!event->spontaneous())
        m_entered = false;
    QLineEdit::hideEvent(event);
}

void TNumEdit::paintEvent(QPaintEvent *event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

    // The text goes where QLineEdit puts a text that fits, and is clipped when it does not.
    const QRect line = rect().marginsRemoved(GetTextMargins());
    const QString shown = unfocusedText();
    const QFontMetrics metrics = fontMetrics();
    const int used = metrics.horizontalAdvance(shown) + 1;
    int x = line.left();
    if (m_alignment == TextAlignment::Right)
        x -= used - line.width() + 1;
    else if (m_alignment == TextAlignment::Center)
        x -= (used - line.width()) / 2;
    painter.setClipRect(line);
    painter.setPen(palette().text().color());
    painter.drawText(QPoint(x, line.top() + metrics.ascent()), shown);
}

} // namespace korva::forms
