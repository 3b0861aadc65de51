/*
 * Checks what a message box shows and which button it reports back. A MessageBoxAnswer is set up
 * before each messageBox call, because that call returns only once a button has been pressed;
 * afterwards it holds the text, caption, icon and buttons that were shown. Captions and button
 * texts come from the application's standard texts in the active language, and are English where
 * there are none.
 */
#include "platform/ui/MessageBox.h"
#include "platform/ui/LanguageDispatcher.h"
#include "platform/ui/ModuleApplication.h"
#include "support/MessageBoxes.h"

#include <gtest/gtest.h>

using namespace korva::ui;
using korva::test::MessageBoxAnswer;

namespace {

struct KindCase {
    MessageIcon icon;
    // Empty means that the caption follows from the icon.
    QString caption;
    QString expectedCaption;
    QMessageBox::Icon expectedIcon;
};

class MessageBoxKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(MessageBoxKind, ShowsTheExactTextIconAndCaption)
{
    const KindCase &c = GetParam();
    // The line break, the tags and the ampersand must all come through literally, which is why the
    // box has to use the plain text format.
    const QString text = QStringLiteral("Não há dados!\n<b>Período</b> 01/02/2024 & 29/02/2024");
    MessageBoxAnswer box;
    EXPECT_EQ(messageBox(nullptr, text, c.icon, c.caption), QMessageBox::Ok);
    // Without this, the checks below could read from a box that was not shown.
    ASSERT_TRUE(box.answered());
    EXPECT_EQ(box.text(), text);
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
    EXPECT_EQ(box.caption(), c.expectedCaption);
    EXPECT_EQ(box.icon(), c.expectedIcon);
    EXPECT_EQ(box.buttons(), QStringList{QStringLiteral("OK")});
}

// The last case repeats the warning icon with a caption of its own, which replaces the default
// "Warning" while the icon stays.
INSTANTIATE_TEST_SUITE_P(Kinds, MessageBoxKind,
                         ::testing::Values(KindCase{MessageIcon::Warning, {}, "Warning", QMessageBox::Warning},
                                           KindCase{MessageIcon::Error, {}, "Error", QMessageBox::Critical},
                                           KindCase{
                                               MessageIcon::Information, {}, "Information", QMessageBox::Information},
                                           KindCase{MessageIcon::Question, {}, "Confirm", QMessageBox::Question},
                                           KindCase{MessageIcon::Warning, "Atenção", "Atenção", QMessageBox::Warning}));

TEST(MessageBox, ReturnsThePressedButton)
{
    for (const auto pressed : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
        // Each turn needs its own answer, as one is set to a single button.
        MessageBoxAnswer box(pressed);
        EXPECT_EQ(messageBox(nullptr, QStringLiteral("Confirma?"), MessageIcon::Question, {},
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel),
                  pressed);
    }
}

TEST(MessageBox, WithoutStandardTextsTheButtonsReadInEnglish)
{
    // No ModuleApplication exists in this test and the box has no parent, so there is no table of
    // texts to draw on.
    MessageBoxAnswer box(QMessageBox::YesToAll);
    messageBox(nullptr, QStringLiteral("Substituir?"), MessageIcon::Question, {},
               QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll | QMessageBox::NoToAll);
    EXPECT_EQ(box.caption(), QStringLiteral("Confirm"));
    for (const char *text : {"&Yes", "&No", "Yes to &All", "N&o to All"})
        EXPECT_TRUE(box.buttons().contains(QString::fromUtf8(text))) << text;
}

TEST(MessageBox, CaptionsAndButtonsFollowTheActiveLanguage)
{
    ModuleApplication application;
    TranslationSet texts;
    texts.addText(QStringLiteral("Warning"), {"Warning", "Advertencia", "Warning"});
    // The key is the plain English word; the ampersand that marks the shortcut letter belongs to
    // the texts alone.
    texts.addText(QStringLiteral("Yes"), {"&Yes", "&Sí", "&Yes"});
    texts.addText(QStringLiteral("No"), {"&No", "&No", "&No"});
    application.languages().setStandardTexts(texts);
    QWidget *form = application.createForm<QWidget>();

    // Languages count from 1 here: 2 picks the second text of each list, "Advertencia". Counted
    // from 0 it would pick the third, "Warning", and the caption check would fail.
    application.languages().setActiveLanguage(2);
    MessageBoxAnswer spanish(QMessageBox::No);
    EXPECT_EQ(messageBox(form, QStringLiteral("¿Seguro?"), MessageIcon::Warning, {},
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel),
              QMessageBox::No);
    EXPECT_EQ(spanish.caption(), QStringLiteral("Advertencia"));
    // "Cancel" is in no table: its English words.
    for (const char *text : {"&Sí", "&No", "Cancel"})
        EXPECT_TRUE(spanish.buttons().contains(QString::fromUtf8(text))) << text;
}

} // namespace
