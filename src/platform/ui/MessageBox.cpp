/*
 * Builds a modal QMessageBox on the stack, runs it and returns the button that ended it. Both
 * public functions end in showBox and differ in the dispatcher they hand it: messageBox takes the
 * one of the application found through `parent`, plainMessageBox none. From there standardText
 * turns each key into a translated word or its English fallback, for the caption as for the
 * buttons.
 */
#include "platform/ui/MessageBox.h"

#include "platform/ui/CentreOnOpener.h"
#include "platform/ui/LanguageDispatcher.h"
#include "platform/ui/ModuleApplication.h"

#include <QAbstractButton>
#include <QLatin1StringView>
#include <array>

namespace korva::ui {

namespace {

struct StandardText {
    QLatin1StringView key;
    QLatin1StringView english;
};

// Null `texts` and an empty answer from the dispatcher end alike, in the English words, so a
// caption or button never shows up blank.
QString standardText(const LanguageDispatcher *texts, const StandardText &standard)
{
    const QString translated = texts ? texts->standardText(standard.key) : QString();
    return translated.isEmpty() ? QString(standard.english) : translated;
}

StandardText captionOf(MessageIcon icon)
{
    using namespace Qt::StringLiterals;
    switch (icon) {
    case MessageIcon::Warning:
        return {"Warning"_L1, "Warning"_L1};
    case MessageIcon::Error:
        return {"Error"_L1, "Error"_L1};
    case MessageIcon::Information:
        return {"Information"_L1, "Information"_L1};
    case MessageIcon::Question:
        break;
    }
    return {"Confirm"_L1, "Confirm"_L1};
}

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        break;
    }
    return QMessageBox::Question;
}

QMessageBox::StandardButton showBox(QWidget *parent, const QString &text, MessageIcon icon, const QString &caption,
                                    QMessageBox::StandardButtons buttons, const LanguageDispatcher *texts)
{
    using namespace Qt::StringLiterals;
    struct ButtonText {
        QMessageBox::StandardButton button;
        StandardText text;
    };
    // Keys have no mnemonic, the English words may: NoToAll is looked up as "No To All" and falls
    // back to "N&o to All", with o as its mnemonic where "&No" has N.
    static const std::array<ButtonText, 10> kButtons{{
        {QMessageBox::Ok, {"OK"_L1, "OK"_L1}},
        {QMessageBox::Cancel, {"Cancel"_L1, "Cancel"_L1}},
        {QMessageBox::Yes, {"Yes"_L1, "&Yes"_L1}},
        {QMessageBox::No, {"No"_L1, "&No"_L1}},
        {QMessageBox::Abort, {"Abort"_L1, "&Abort"_L1}},
        {QMessageBox::Retry, {"Retry"_L1, "&Retry"_L1}},
        {QMessageBox::Ignore, {"Ignore"_L1, "&Ignore"_L1}},
        {QMessageBox::YesToAll, {"Yes To All"_L1, "Yes to &All"_L1}},
        {QMessageBox::NoToAll, {"No To All"_L1, "N&o to All"_L1}},
        {QMessageBox::Help, {"Help"_L1, "&Help"_L1}},
    }};

    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    // Over the window that asked, also when the box's parent is the module's hidden window.
    new CentreOnOpener(&box);
    box.setIcon(qtIcon(icon));
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowTitle(caption.isEmpty() ? standardText(texts, captionOf(icon)) : caption);
    box.setStandardButtons(buttons);
    // Has to follow setStandardButtons, which creates the buttons; button() gives null for a kind
    // that was not asked for.
    for (const ButtonText &b : kButtons) {
        if (QAbstractButton *button = box.button(b.button))
            button->setText(standardText(texts, b.text));
    }
    box.exec();
    // With a single button Qt takes Escape or closing the window as pressing it, so a box with OK
    // alone gives Ok either way.
    return box.standardButton(box.clickedButton());
}

} // namespace

QMessageBox::StandardButton messageBox(QWidget *parent, const QString &text, MessageIcon icon, const QString &caption,
                                       QMessageBox::StandardButtons buttons)
{
    const ModuleApplication *application = ModuleApplication::of(parent);
    return showBox(parent, text, icon, caption, buttons, application ? &application->languages() : nullptr);
}

void plainMessageBox(QWidget *parent, const QString &text)
{
    showBox(parent, text, MessageIcon::Error, {}, QMessageBox::Ok, nullptr);
}

} // namespace korva::ui
