/*
 * Puts each module test between two sides that share one process: a host session and the freshly
 * loaded module. SetUp opens the session, then loads the module; dbSync hands the session over
 * when a test asks for it. The helpers look at the module from outside, finding its windows
 * through QApplication and its database component by name.
 */
#pragma once

#include "tests/module/LoadedModule.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/LanguageDispatcher.h"
#include "platform/ui/ModuleApplication.h"
#include "support/HostSessionTest.h"

#include <QApplication>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace korva::test {

inline const QString kReportWindow = QStringLiteral("F_RAnaliticoCompra");

// The module-wide windows in their order of creation.
inline const QStringList kModuleWindows{"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5",
                                        "F_PesquisaGlobal5Report", "F_Erro"};

// Lists hidden windows as well as visible ones, so an empty result means that the windows are
// gone, not just closed.
inline QList<QWidget *> windowsNamed(const QString &name)
{
    QList<QWidget *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            found << w;
    return found;
}

inline int visibleWindowsNamed(const QString &name)
{
    int n = 0;
    for (QWidget *w : windowsNamed(name))
        n += w->isVisible() ? 1 : 0;
    return n;
}

// The module loaded by dlopen over a stand-in, with a session of the host ready to hand over.
class ModuleTest : public HostSessionTest {
protected:
    void SetUp() override
    {
        HostSessionTest::SetUp();
        host = openHostSession();
        module = std::make_unique<LoadedModule>();
        ASSERT_TRUE(module->loaded());
    }
    void TearDown() override
    {
        // The pointer is null when SetUp stopped before loading. The module goes before the host's
        // session, which it may still have adopted.
        if (module)
            module->libExit();
        module.reset();
        host.reset();
        HostSessionTest::TearDown();
    }

    int dbSync(db::Session *session) { return module->dbSync(nullptr, session, nullptr); }
    db::Database *component() const { return db::Database::find(QStringLiteral("Data_Base")); }
    int language() const { return ui::ModuleApplication::of(nullptr)->languages().activeLanguage(); }
    // Usable only while the component exists: after LibExit component() is null.
    QStringList params() const { return component()->params().lines(); }
    void setClockOffset(qint64 seconds)
    {
        // Deleting first leaves one row, whether or not an earlier offset was set.
        exec(*admin, QStringLiteral("delete from korva.desvio_relogio"));
        exec(*admin, QStringLiteral("insert into korva.desvio_relogio (segundos) values (?)"), {seconds});
    }
    qint64 currentCompany()
    {
        db::Query query;
        query.setSql({QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual")});
        query.open();
        return query.field(0).asInteger();
    }

    std::unique_ptr<db::Session> host;
    std::unique_ptr<LoadedModule> module;
};

} // namespace korva::test
