#pragma once

#include "platform/ui/ModuleApplication.h"

#include <QStringList>
#include <memory>

class TDataModule_Library;

namespace korva::db {
class Session;
}

namespace korva::module {

// The life of the loaded module: the application object and the six module-wide objects created
// at load, the hand-over of the host's session, the report windows, and the release at exit.
// The exported entry points are thin wrappers that turn its failures into status codes.
class ModuleLifecycle {
public:
    // Load: creates the application object, then the module-wide objects in their fixed order,
    // and sets the module's short date format. Needs the host's QApplication.
    ModuleLifecycle();
    ~ModuleLifecycle();
    ModuleLifecycle(const ModuleLifecycle &) = delete;
    ModuleLifecycle &operator=(const ModuleLifecycle &) = delete;

    ui::ModuleApplication &application() const { return *m_application; }
    bool exited() const { return m_exited; }

    void DBSync(db::Session *handle);
    // Returns once a modal window has closed (or was refused), at once for a non-modal one.
    void Ex_F_RAnaliticoCompra(bool modal);
    // Releases the module-wide objects in their order of creation; a second call does nothing.
    void LibExit();

private:
    void requireLoaded() const;

    std::unique_ptr<ui::ModuleApplication> m_application;
    std::unique_ptr<TDataModule_Library> m_dataModule;
    bool m_exited = false;
};

} // namespace korva::module
