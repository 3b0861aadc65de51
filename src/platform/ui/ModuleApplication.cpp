/*
 * Keeps a process-wide list of the living applications and turns failures into handler calls or
 * message boxes. A failure caught by run() goes through report to handleException of the
 * application found, or straight to a plain box when there is none. The constructor and destructor
 * maintain the list that of() searches; it has no lock, so all of this belongs on the GUI thread.
 */
#include "platform/ui/ModuleApplication.h"

#include "platform/ui/LanguageDispatcher.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <vector>

namespace korva::ui {

namespace {

// Applications alive, oldest first. A process may load several modules; each has its own.
std::vector<ModuleApplication *> &applications()
{
    static std::vector<ModuleApplication *> alive;
    return alive;
}

QString failureText(const std::exception &failure)
{
    if (const auto *error = dynamic_cast<const Error *>(&failure))
        return error->message();
    return QString::fromUtf8(failure.what());
}

// A box about a failure sits over the window it happened in when that one is on screen.
QWidget *boxParent(QObject *sender)
{
    // The nearest widget decides: when its window is hidden the walk stops and the box gets no
    // parent.
    for (QObject *object = sender; object; object = object->parent()) {
        if (auto *widget = qobject_cast<QWidget *>(object))
            return widget->window()->isVisible() ? widget->window() : nullptr;
    }
    return nullptr;
}

} // namespace

ModuleApplication::ModuleApplication()
    : m_languages(std::make_unique<LanguageDispatcher>()), m_window(std::make_unique<QWidget>())
{
    m_window->setObjectName(QStringLiteral("ModuleApplication"));
    applications().push_back(this);
}

ModuleApplication::~ModuleApplication()
{
    // Off the list first, so that of(), called while the windows go, no longer finds this
    // application.
    std::erase(applications(), this);
    // Windows first: they may still talk to the dispatcher while they go.
    m_window.reset();
}

// setParent with flags replaces the old ones, so the form's own are passed along; without
// Qt::Window it would become a child area inside the hidden window.
void ModuleApplication::adopt(QWidget *form) { form->setParent(m_window.get(), form->windowFlags() | Qt::Window); }

void ModuleApplication::setExceptionHandler(ExceptionHandler handler) { m_handler = std::move(handler); }

void ModuleApplication::handleException(QObject *sender, const std::exception &failure) noexcept
{
    if (dynamic_cast<const Abort *>(&failure))
        return;
    // Counted before the handler runs, so a handler that fails or raises Abort still leaves one
    // count for this failure.
    ++m_failureCount;
    const QString text = failureText(failure);
    try {
        if (m_handler)
            m_handler(sender, failure);
        else
            plainMessageBox(boxParent(sender), text);
    } catch (const Abort &) {
    } catch (const std::exception &inner) {
        plainMessageBox(boxParent(sender), text + QStringLiteral("\n\n") + failureText(inner));
    } catch (...) {
        plainMessageBox(boxParent(sender), text);
    }
}

void ModuleApplication::report(ModuleApplication *application, QObject *sender, const std::exception &failure) noexcept
{
    if (application)
        application->handleException(sender, failure);
    else
        plainMessageBox(boxParent(sender), failureText(failure));
}

ModuleApplication *ModuleApplication::of(const QObject *object)
{
    const auto &alive = applications();
    for (const QObject *o = object; o; o = o->parent()) {
        const auto found =
            std::find_if(alive.begin(), alive.end(), [o](const ModuleApplication *a) { return a->window() == o; });
        if (found != alive.end())
            return *found;
    }
    return alive.empty() ? nullptr : alive.back();
}

} // namespace korva::ui
