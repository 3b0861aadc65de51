/*
 * Checks that a translation file replaces Qt's own texts for the selected language, and that a
 * file which cannot be used leaves those texts in English. Each test writes a file into a
 * temporary folder, loads it through a Localizer bound to the fixture's application, and then
 * reads texts back through Qt. Load failures do not reach the caller as exceptions:
 * loadAndActivate returns false and the application's exception handler receives the reason, which
 * the fixture collects in failures. An absent file also returns false, but reports nothing.
 */
#include "platform/ui/Localizer.h"
#include "platform/ui/ModuleApplication.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace korva::ui;

namespace {

// The order under [Languages] sets the positions, here 0 to 2; the sections below it stand in
// another order on purpose. The raw string passes the backslashes on to the parser as written.
// Blanks around the equals sign are not part of the pair.
const QByteArray kFile = R"(; Qt's own texts
[Languages]
Português
Español
English

[Español]
Cancel = Cancelar
OK=Aceptar
Print range=Intervalo de impresión
a\=b=c\nd

[Português]
Cancel=Cancelar
)";

class LocalizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Collects the reported messages, so a test can tell a silent false from a reported
        // failure.
        application.setExceptionHandler(
            [this](QObject *, const std::exception &failure) { failures << QString::fromUtf8(failure.what()); });
    }

    // Each call overwrites the same path, so a later load meets new content under the name of the
    // file loaded before.
    QString write(const QByteArray &content)
    {
        const QString path = dir.filePath(QStringLiteral("traducao.ini"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }

    static QString cancelButtonText()
    {
        // Built anew on each call, so the text comes from the translation in force at that moment.
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        return buttons.button(QDialogButtonBox::Cancel)->text();
    }

    QTemporaryDir dir;
    ModuleApplication application;
    QStringList failures;
};

TEST_F(LocalizerTest, TranslatesQtsOwnTextsInTheSelectedLanguage)
{
    Localizer localizer;
    EXPECT_TRUE(localizer.loadAndActivate(application, nullptr, write(kFile), 1));
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(localizer.languages(), (QStringList{"Português", "Español", "English"}));
    EXPECT_EQ(localizer.selectedLanguage(), 1);
    EXPECT_EQ(cancelButtonText(), QStringLiteral("Cancelar"));
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print range"), QStringLiteral("Intervalo de impresión"));
    // The escaped equals sign belongs to the source, and the pair is split at the next one, giving
    // "a=b" and "c", a line break, "d". The differing contexts here and above show that the source
    // text alone finds the translation.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "a=b"), QStringLiteral("c\nd"));

    // English has no section: Qt's own words.
    localizer.selectLanguage(2);
    EXPECT_EQ(cancelButtonText(), QStringLiteral("Cancel"));
    // Spanish is selected again first; otherwise the English text after deactivate would prove
    // nothing.
    localizer.selectLanguage(1);
    localizer.deactivate();
    EXPECT_EQ(cancelButtonText(), QStringLiteral("Cancel"));
}

TEST_F(LocalizerTest, ThePositionIsClampedToTheLanguagesPresent)
{
    const QString path = write(kFile);
    // With three languages the valid positions are 0 to 2, so -3 becomes 0 and 7 becomes 2.
    for (const auto &[position, selected] : {std::pair{-3, 0}, {0, 0}, {2, 2}, {7, 2}}) {
        Localizer localizer;
        localizer.loadAndActivate(application, nullptr, path, position);
        EXPECT_EQ(localizer.selectedLanguage(), selected) << position;
    }
}

TEST_F(LocalizerTest, AnAbsentFileIsNoError)
{
    Localizer localizer;
    EXPECT_FALSE(localizer.loadAndActivate(application, nullptr, dir.filePath(QStringLiteral("nenhum.ini")), 1));
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_FALSE(localizer.isActive());
}

struct BadFile {
    // Also becomes the test's name suffix, so it must be unique and free of blanks and
    // punctuation.
    const char *name;
    QByteArray content;
    const char *reason;
};

class LocalizerBadFile : public LocalizerTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(LocalizerBadFile, GoesToTheHandlerAndLeavesTheLocalizerInactive)
{
    const BadFile &bad = GetParam();
    Localizer localizer;
    // A good file is active first, so the failed load has to take down a working translation, not
    // merely fail to start one.
    localizer.loadAndActivate(application, nullptr, write(kFile), 1);
    ASSERT_TRUE(localizer.isActive());

    const QString path = write(bad.content);
    EXPECT_FALSE(localizer.loadAndActivate(application, nullptr, path, 1));
    // Exactly one report is expected; the assertion also guards the index used below.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("Translation file ") + path)) << failures[0].toStdString();
    EXPECT_TRUE(failures[0].contains(QString::fromUtf8(bad.reason))) << failures[0].toStdString();
    EXPECT_FALSE(localizer.isActive());
    EXPECT_TRUE(localizer.languages().isEmpty());
    EXPECT_EQ(cancelButtonText(), QStringLiteral("Cancel"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, LocalizerBadFile,
    ::testing::Values(
        BadFile{"TextOutsideSections", "Cancel=Cancelar\n[Languages]\nEspañol\n", "line 1: text outside any section"},
        BadFile{"NoLanguages", "[Languages]\n\n[Español]\nCancel=Cancelar\n", "no language listed"},
        BadFile{"UnlistedSection", "[Languages]\nEspañol\n[Espanol]\nCancel=Cancelar\n", "[Espanol] is not a listed"},
        BadFile{"PairWithoutEquals", "[Languages]\nEspañol\n[Español]\nCancelar\n", "line 4: \"source=translation\""},
        BadFile{"EmptySource", "[Languages]\nEspañol\n[Español]\n=Cancelar\n", "line 4: empty source"},
        BadFile{"UnknownEscape", "[Languages]\nEspañol\n[Español]\nC\\x=y\n", "line 4: unknown escape"},
        BadFile{"LanguageTwice", "[Languages]\nEspañol\nEspañol\n", "line 3: language \"Español\" listed twice"},
        BadFile{"NotUtf8", "[Languages]\nEspa\xf1ol\n", "not UTF-8"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LocalizerTest, AnUnreadableFileGoesToTheHandler)
{
    // A folder by the file's name: it exists but cannot be read as a file (the tests run as root,
    // so file permissions would not stop the read).
    const QString path = dir.filePath(QStringLiteral("pasta.ini"));
    ASSERT_TRUE(QDir().mkdir(path));
    Localizer localizer;
    EXPECT_FALSE(localizer.loadAndActivate(application, nullptr, path, 1));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("Translation file ") + path));
}

} // namespace
