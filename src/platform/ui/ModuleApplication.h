#pragma once

#include "platform/core/Error.h"

#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace korva::ui {

class LanguageDispatcher;

// The application object of one loaded module (the host owns the QApplication). It holds the
// hidden application window, which owns the module's top-level windows so that they are released
// with it, and the handler that every failure leaving a Qt-called handler goes to.
//
// No exception may cross Qt's event loop: Qt Widgets is built without exception support and a
// failure escaping a slot or an event handler ends the process. Every handler Qt calls therefore
// runs through dispatch() (slots through guard(), event handlers through Guarded<Widget>), which
// swallows Abort and hands any other failure to the exception handler.
class ModuleApplication {
public:
    // Receives the object in which the failure happened (may be null) and the failure.
    using ExceptionHandler = std::function<void(QObject *sender, const std::exception &failure)>;

    ModuleApplication();
    ~ModuleApplication();
    ModuleApplication(const ModuleApplication &) = delete;
    ModuleApplication &operator=(const ModuleApplication &) = delete;

    // The hidden application window: never shown; parent of the module's top-level windows.
    QWidget *window() const { return m_window.get(); }

    // The module-wide language dispatcher; also supplies the standard message-box texts.
    LanguageDispatcher &languages() const { return *m_languages; }

    // Makes `form` a top-level window owned by the hidden window (released with it).
    void adopt(QWidget *form);

    // Creates a window owned by the hidden window. A failure of T's constructor goes to the
    // caller: a window whose creation code must not stop its creation runs that code through
    // dispatch() itself.
    template <class T, class... Args>
    T *createForm(Args &&...args)
    {
        auto *form = new T(std::forward<Args>(args)...);
        adopt(form);
        return form;
    }

    // Until a handler is installed (or after an empty one), failures are shown in a plain modal
    // message box with the failure text, untranslated.
    void setExceptionHandler(ExceptionHandler handler);

    // Passes `failure` to the installed handler (an Abort goes nowhere). Never throws: when the
    // handler itself fails, a plain box shows the original failure text and, after an empty
    // line, the handler's own failure text; an Abort raised by the handler ends it silently.
    void handleException(QObject *sender, const std::exception &failure) noexcept;
    // How many failures (Abort aside) have reached the handler so far, so that a caller can tell
    // whether the handlers it set off (an exit check run by clearing the focus) failed.
    quint64 failureCount() const { return m_failureCount; }

    // Runs `handler`; Abort is swallowed, any other failure goes to handleException. Returns
    // true when the handler returned normally.
    template <class F>
    bool dispatch(QObject *sender, F &&handler) noexcept
    {
        return run(this, sender, std::forward<F>(handler));
    }

    // The application whose hidden window owns `object` (through its parents); failing that, the
    // most recently created application still alive; null when there is none.
    static ModuleApplication *of(const QObject *object);

    // dispatch() through the application of(sender); without any application a failure is shown
    // in the plain box.
    template <class F>
    static bool dispatchFor(QObject *sender, F &&handler) noexcept
    {
        return run(of(sender), sender, std::forward<F>(handler));
    }

    // A callable for QObject::connect that runs `handler` (with the signal's arguments) through
    // dispatchFor(sender). The application is looked up at each call, so the connection never
    // holds a pointer to an application that is gone.
    template <class F>
    static auto guard(QObject *sender, F handler)
    {
        return [sender = QPointer<QObject>(sender), handler = std::move(handler)](auto &&...args) {
            dispatchFor(sender.data(), [&] { handler(std::forward<decltype(args)>(args)...); });
        };
    }

private:
    template <class F>
    static bool run(ModuleApplication *application, QObject *sender, F &&handler) noexcept
    {
        try {
            std::forward<F>(handler)();
            return true;
        } catch (const Abort &) {
        } catch (const std::exception &failure) {
            report(application, sender, failure);
        } catch (...) {
            report(application, sender, Error(QStringLiteral("Unknown failure")));
        }
        return false;
    }

    static void report(ModuleApplication *application, QObject *sender, const std::exception &failure) noexcept;

    std::unique_ptr<LanguageDispatcher> m_languages;
    std::unique_ptr<QWidget> m_window;
    ExceptionHandler m_handler;
    quint64 m_failureCount = 0;
};

} // namespace korva::ui
