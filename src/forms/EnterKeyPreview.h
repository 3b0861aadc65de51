#pragma once

#include <QChar>
#include <QObject>
#include <functional>

class QWidget;

namespace korva::forms {

// Key preview with the Enter rule, for the window templates that have both: the window sees each
// key pressed in one of its controls before the control does, as a character (Enter is '\r');
// its key handler may change it, and a key set to QChar() never reaches the control. The
// handler runs through the module's guarded dispatch; a failed one swallows the key.
class EnterKeyPreview : public QObject {
public:
    using KeyHandler = std::function<void(QChar &key)>;

    // Lives as long as `window` (its parent).
    EnterKeyPreview(QWidget *window, KeyHandler handler);

    // The Enter rule, for the control `focused`. Keys other than Enter are left alone. A data
    // grid gets the key and moves to its next column, wrapping to the first; a multi-line text
    // box keeps it to break the line. Anywhere else the key is swallowed and the result is true:
    // the window then moves the focus on as Tab would (focusNextChild, which only it may call).
    static bool moveOn(QWidget *focused, QChar &key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    KeyHandler m_handler;
};

} // namespace korva::forms
