/*
 * Checks that texts stored per control name and language reach the right properties of a window,
 * first through TranslationSet directly and then through LanguageDispatcher. Most tests build a
 * Window, apply or register the shared windowSet(), and read the captions, titles and hints back
 * from the widgets. Languages are numbered from 1 in the order of the listed texts, so 3 picks the
 * third. The dispatcher tests add what happens over time: switching, late registration, and
 * windows or dispatchers destroyed first.
 */
#include "platform/ui/LanguageDispatcher.h"
#include "platform/ui/TranslationSet.h"

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <gtest/gtest.h>
#include <memory>

using namespace korva::ui;
using Property = TranslationSet::Property;

namespace {

// Texts stand in the order Portuguese, Spanish, English. Two entries serve special cases:
// Label_Periodo has no Spanish text, and Edit_Codigo has a hint but no caption.
TranslationSet windowSet()
{
    TranslationSet set;
    set.add(QStringLiteral("F_Teste"), Property::WindowTitle, {"Relatorio", "Reporte", "Report"});
    set.add(QStringLiteral("B_Sair"), Property::Caption, {"&Sair", "&Salir", "E&xit"});
    set.add(QStringLiteral("B_Sair"), Property::Hint, {"Fechar a janela", "Cierre la ventana", "Close the window"});
    set.add(QStringLiteral("GB_Filtro"), Property::Caption, {"Filtro", "Filtro", "Filter"});
    set.add(QStringLiteral("Label_Periodo"), Property::Caption, {"Período", "", "Period"});
    set.add(QStringLiteral("A_Imprime"), Property::Caption, {"&Imprime", "&Imprime", "&Print"});
    set.add(QStringLiteral("Edit_Codigo"), Property::Hint, {"Código", "Código", "Code"});
    return set;
}

// A window like a form: a button, a label inside a group box, a toolbar action and an edit.
struct Window {
    Window()
    {
        root->setObjectName(QStringLiteral("F_Teste"));
        root->setWindowTitle(QStringLiteral("Relatorio"));
        exit->setObjectName(QStringLiteral("B_Sair"));
        group->setObjectName(QStringLiteral("GB_Filtro"));
        label->setObjectName(QStringLiteral("Label_Periodo"));
        action->setObjectName(QStringLiteral("A_Imprime"));
        edit->setObjectName(QStringLiteral("Edit_Codigo"));
        // Content a user would have typed; applying translations must leave it alone.
        edit->setText(QStringLiteral("123"));
    }
    // Declared first because members are initialised in this order and the others take it as
    // parent, directly or through another member. The root also owns them, so destroying it
    // deletes the whole tree.
    std::unique_ptr<QDialog> root = std::make_unique<QDialog>();
    QPushButton *exit = new QPushButton(root.get());
    QGroupBox *group = new QGroupBox(root.get());
    // The label sits inside the group box, so a search limited to the root's direct children would
    // miss it.
    QLabel *label = new QLabel(group);
    QToolBar *toolBar = new QToolBar(root.get());
    // An action is not a widget, and this one belongs to the tool bar, so it covers both a
    // different type and a deeper level.
    QAction *action = toolBar->addAction(QString());
    QLineEdit *edit = new QLineEdit(root.get());
};

TEST(TranslationSet, AppliesEachPropertyToTheNamedControls)
{
    Window w;
    windowSet().apply(w.root.get(), 3);
    EXPECT_EQ(w.root->windowTitle(), QStringLiteral("Report"));
    EXPECT_EQ(w.exit->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(w.exit->toolTip(), QStringLiteral("Close the window"));
    EXPECT_EQ(w.group->title(), QStringLiteral("Filter"));
    EXPECT_EQ(w.label->text(), QStringLiteral("Period"));
    EXPECT_EQ(w.action->text(), QStringLiteral("&Print"));
    EXPECT_EQ(w.edit->toolTip(), QStringLiteral("Code"));
    EXPECT_EQ(w.edit->text(), QStringLiteral("123")) << "a hint entry never touches the edit's text";
    // QObject::setProperty() adds a dynamic property when the class does not declare the name. A
    // valid "title" here would mean that one had been left on the edit.
    EXPECT_FALSE(w.edit->property("title").isValid());
}

TEST(TranslationSet, AnEmptyTextKeepsTheDesignLanguage)
{
    Window w;
    windowSet().apply(w.root.get(), 2);
    // The label was created without a text, so "Período" can only come from the first text of its
    // entry, not from what the control showed before.
    EXPECT_EQ(w.label->text(), QStringLiteral("Período"));
    EXPECT_EQ(w.exit->text(), QStringLiteral("&Salir"));
}

TEST(TranslationSet, AWindowTitleEntryNeedsTheRootsNameOrClass)
{
    TranslationSet set;
    // This name is neither the root's object name, F_Teste, nor its class, so the entry is passed
    // over; the next one matches the class QDialog and gives "Window".
    set.add(QStringLiteral("TF_Print_Form5"), Property::WindowTitle, {"Relatorio", "Reporte", "Report"});
    set.add(QStringLiteral("QDialog"), Property::WindowTitle, {"Janela", "Ventana", "Window"});
    Window w;
    w.root->setWindowTitle(QStringLiteral("Relatório Analítico de Entradas"));
    set.apply(w.root.get(), 3);
    EXPECT_EQ(w.root->windowTitle(), QStringLiteral("Window"));

    TranslationSet byOtherName;
    byOtherName.add(QStringLiteral("TF_Print_Form5"), Property::WindowTitle, {"Relatorio", "Reporte", "Report"});
    // With no matching entry the title keeps its last value, rather than being cleared or taking
    // "Reporte".
    byOtherName.apply(w.root.get(), 2);
    EXPECT_EQ(w.root->windowTitle(), QStringLiteral("Window"));
}

TEST(TranslationSet, FreeTextsByKeyAndLanguage)
{
    TranslationSet set;
    set.addText(QStringLiteral("Information"), {"Information", "Información", ""});
    EXPECT_EQ(set.text(QStringLiteral("Information"), 2), QStringLiteral("Información"));
    // The third text is empty, so the first one is returned. A language or key that does not exist
    // gives a null string instead, which callers can tell from a text.
    EXPECT_EQ(set.text(QStringLiteral("Information"), 3), QStringLiteral("Information"));
    EXPECT_TRUE(set.text(QStringLiteral("Information"), 4).isNull());
    EXPECT_TRUE(set.text(QStringLiteral("Confirm"), 1).isNull());
}

TEST(LanguageDispatcher, HasThreeLanguagesAndStartsInTheFirst)
{
    LanguageDispatcher dispatcher;
    EXPECT_EQ(dispatcher.activeLanguage(), 1);
    EXPECT_EQ(LanguageDispatcher::languageName(1), QStringLiteral("Portuguese"));
    EXPECT_EQ(LanguageDispatcher::languageName(2), QStringLiteral("Spanish"));
    EXPECT_EQ(LanguageDispatcher::languageName(3), QStringLiteral("English"));
    EXPECT_TRUE(LanguageDispatcher::languageName(4).isEmpty());
}

TEST(LanguageDispatcher, SwitchesEveryRegisteredWindowAtOnce)
{
    LanguageDispatcher dispatcher;
    Window first, second;
    dispatcher.registerWindow(first.root.get(), windowSet());
    dispatcher.registerWindow(second.root.get(), windowSet());
    dispatcher.setActiveLanguage(3);
    EXPECT_EQ(first.exit->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(second.exit->text(), QStringLiteral("E&xit"));
    // The second switch starts from controls that already show English, so the lookup has to go by
    // object name and not by the current text.
    dispatcher.setActiveLanguage(2);
    EXPECT_EQ(first.root->windowTitle(), QStringLiteral("Reporte"));
    EXPECT_EQ(second.exit->toolTip(), QStringLiteral("Cierre la ventana"));

    // A window registered later starts in the active language.
    Window third;
    dispatcher.registerWindow(third.root.get(), windowSet());
    EXPECT_EQ(third.exit->text(), QStringLiteral("&Salir"));
}

TEST(LanguageDispatcher, ALanguageOutsideTheThreeSelectsTheDesignLanguage)
{
    for (const int language : {0, 4, -1, 1000}) {
        LanguageDispatcher dispatcher;
        Window w;
        dispatcher.registerWindow(w.root.get(), windowSet());
        // Leaves the first language beforehand. A new dispatcher already starts in 1, so without
        // this step a call that ignored the bad number would pass as well.
        dispatcher.setActiveLanguage(3);
        dispatcher.setActiveLanguage(language);
        EXPECT_EQ(dispatcher.activeLanguage(), 1) << language;
        EXPECT_EQ(w.exit->text(), QStringLiteral("&Sair")) << language;
    }
}

TEST(LanguageDispatcher, ADestroyedWindowIsForgotten)
{
    LanguageDispatcher dispatcher;
    Window kept;
    // Held by pointer so that it can be destroyed in the middle of the test while the dispatcher
    // lives on.
    auto gone = std::make_unique<Window>();
    dispatcher.registerWindow(kept.root.get(), windowSet());
    dispatcher.registerWindow(gone->root.get(), windowSet());
    dispatcher.registerWindow(gone->root.get(), windowSet()); // again: still one registration
    EXPECT_EQ(dispatcher.registeredWindowCount(), 2);
    gone.reset();
    EXPECT_EQ(dispatcher.registeredWindowCount(), 1);
    // Switching after the destruction shows that the dispatcher no longer reaches for the deleted
    // window.
    dispatcher.setActiveLanguage(3);
    EXPECT_EQ(kept.exit->text(), QStringLiteral("E&xit"));

    dispatcher.unregisterWindow(kept.root.get());
    dispatcher.setActiveLanguage(2);
    // An unregistered window keeps the text it last had: the language is now 2, but the button
    // still shows the English caption.
    EXPECT_EQ(kept.exit->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(dispatcher.registeredWindowCount(), 0);
}

TEST(LanguageDispatcher, AWindowMayOutliveTheDispatcher)
{
    // Declared outside the block so that it is still alive when the dispatcher is destroyed.
    Window w;
    {
        LanguageDispatcher dispatcher;
        dispatcher.registerWindow(w.root.get(), windowSet());
    }
    QPointer<QDialog> root = w.root.get();
    w.root.reset(); // the destroyed() connection went with the dispatcher
    EXPECT_TRUE(root.isNull());
}

TEST(LanguageDispatcher, StandardTextsInTheActiveLanguage)
{
    LanguageDispatcher dispatcher;
    // Before any texts are set the answer is null, not the key itself.
    EXPECT_TRUE(dispatcher.standardText(QStringLiteral("Cancel")).isNull());
    TranslationSet texts;
    texts.addText(QStringLiteral("Cancel"), {"Cancel", "Cancelar", "Cancel"});
    dispatcher.setStandardTexts(texts);
    EXPECT_EQ(dispatcher.standardText(QStringLiteral("Cancel")), QStringLiteral("Cancel"));
    // The texts are not set again after the switch; the language is applied when a text is asked
    // for.
    dispatcher.setActiveLanguage(2);
    EXPECT_EQ(dispatcher.standardText(QStringLiteral("Cancel")), QStringLiteral("Cancelar"));
}

} // namespace
