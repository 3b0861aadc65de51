/*
 * Drives a TNumEdit with simulated keys, clicks and focus changes and checks its text, value,
 * caret, selection, drawing and beeps. The fixture starts each test with the focus in a plain edit
 * beside the box; its helpers then enter the box, put a text and caret in place, and leave again.
 * The beep handler, the format settings and the clipboard are shared beyond one test, and the
 * first two are put back afterwards. Tables of cases that move the focus must leave the box at the
 * end of each round, because the next enter starts from the plain edit.
 */
#include "forms/NumEdit.h"

#include "platform/core/Error.h"
#include "platform/text/Conversions.h"
#include "platform/text/FormatSettings.h"
#include "platform/ui/ModuleApplication.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using korva::forms::TNumEdit;

// Readable failures: gtest finds this beside QString.
static void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// A shown, active window holding the box and a plain edit after it, so that the focus can move
// in and out with Tab; beeps are counted instead of sounded.
class NumEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler is static and captures this fixture, so the one it replaces is kept for
        // TearDown; left in place, it would count into a fixture that no longer exists.
        m_previousBeep = TNumEdit::setBeep([this] { ++beeps; });
        auto *layout = new QHBoxLayout(&window);
        edit = new TNumEdit(&window);
        edit->setObjectName(QStringLiteral("NumEdit1"));
        edit->setFixedWidth(200);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        // A widget has the focus only in an active window, so the wait comes before setFocus.
        // Starting in the plain edit makes a later Tab into the box a true change of focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        ASSERT_TRUE(other->hasFocus());
    }

    void TearDown() override { TNumEdit::setBeep(m_previousBeep); }

    // Tab from the plain edit into the box: a real enter.
    void enterBox()
    {
        // The plain edit is the last widget created in the window, so Tab wraps round to the box,
        // which was created first. The plain edit must have the focus before the call.
        QTest::keyClick(other, Qt::Key_Tab);
        ASSERT_TRUE(edit->hasFocus());
    }

    // The box focused, holding `text` with the caret at `caret` and nothing selected.
    void editing(const QString &text, int caret)
    {
        // The enter comes first because it rewrites the text and selects it all: "15" set
        // beforehand would stand as "15,00" with two decimals. Set afterwards, the text stays
        // exactly as given, and placing the caret drops the selection.
        enterBox();
        edit->setText(text);
        edit->setCursorPosition(caret);
        ASSERT_FALSE(edit->hasSelectedText());
    }

    // Only asks to leave and asserts nothing, since the range tests expect the box to keep the
    // focus.
    void leaveBox() { QTest::keyClick(edit, Qt::Key_Tab); }

    QWidget window;
    TNumEdit *edit = nullptr;
    QLineEdit *other = nullptr;
    // Counts over the whole test; a test that checks it case by case sets it back to 0 itself.
    int beeps = 0;

private:
    std::function<void()> m_previousBeep;
};

// Puts other format settings in place for one test.
class ModuleSettings {
public:
    // The old settings are copied in the initialiser list, before the body replaces them. The
    // object needs a name in the test: a temporary would restore the settings at the end of its
    // own statement.
    explicit ModuleSettings(const korva::text::FormatSettings &settings)
        : m_previous(korva::text::FormatSettings::module())
    {
        korva::text::FormatSettings::setModule(settings);
    }
    ~ModuleSettings() { korva::text::FormatSettings::setModule(m_previous); }

private:
    korva::text::FormatSettings m_previous;
};

} // namespace

TEST(NumEdit, NewBoxIsEmptyWithTheDefaults)
{
    const TNumEdit box;
    EXPECT_EQ(box.text(), QString());
    EXPECT_EQ(box.Value(), 0.0);
    EXPECT_EQ(box.Decimals(), 2);
    EXPECT_EQ(box.Alignment(), TNumEdit::TextAlignment::Right);
    EXPECT_TRUE(box.alignment().testFlag(Qt::AlignRight));
    EXPECT_TRUE(box.ShowSeparator());
    // Both limits at 0 mean that no range is checked, not that only 0 is allowed;
    // WithoutARangeAnyValueLeaves relies on this.
    EXPECT_EQ(box.MaxValue(), 0.0);
    EXPECT_EQ(box.MinValue(), 0.0);
}

// The first control of a window that opens takes the focus as an enter (the preview generates
// its report then); leaving it is an exit.
TEST_F(NumEditTest, FirstControlOfAnOpeningWindowEnters)
{
    // A window of its own is needed because the fixture's window is already open with the focus in
    // its plain edit. Nothing here calls setFocus on the box; activation alone brings the focus to
    // it.
    QWidget opening;
    auto *layout = new QHBoxLayout(&opening);
    auto *box = new TNumEdit(&opening);
    layout->addWidget(box);
    layout->addWidget(new QLineEdit(&opening));
    int enters = 0;
    int exits = 0;
    box->OnEnter = [&](QObject *) { ++enters; };
    box->OnExit = [&](QObject *) { ++exits; };
    box->setDecimals(0);
    box->setValue(1);
    opening.show();
    opening.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&opening));
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(box->selectedText(), QStringLiteral("1"));
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(exits, 1);
}

// Full stops that group thousands are skipped and the comma starts the decimals. A minus counts
// only in front of the digits, so "12-" is 12, and two of them do not cancel out: "--5" is -5. An
// empty text and a lone minus read as 0, and blanks around the number are ignored.
TEST_F(NumEditTest, ParseRuleReadsDigitsAndTheFirstSeparator)
{
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"1.234,5", 1234.5},
        {",5", 0.5},
        {"-12", -12},
        {"12-", 12},
        {"", 0},
        {"-", 0},
        {"--5", -5},
        {" -5 ", -5},
        {"0,00", 0},
        {"007", 7},
        {"1.234.567,89", 1234567.89},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        edit->setText(QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(edit->Value(), c.value);
    }
}

// Text that the parse rule would read as another number is no value at all: "abc" is not 0,
// "1e5" not 15, "1.5" (a full stop groups thousands) not 15.
TEST_F(NumEditTest, TextThatIsNoNumberHasNoValue)
{
    // Full stops must split the digits into groups of three after at least one leading digit:
    // "1.5" and "1.23.456" break the groups and ".123" has nothing before its first stop. "1,2,3"
    // has a second decimal separator, and "1 234" a blank inside the number.
    for (const char *text : {"abc", "nan", "inf", "-inf", "4e-320", "1e5", "-abc7", "1,2,3", "1.5", "1.23.456", ".123",
                             "R$ 1.234.567,89", "1 234"}) {
        SCOPED_TRACE(text);
        edit->setText(QString::fromUtf8(text));
        EXPECT_THROW(edit->Value(), korva::ConversionError);
        // Shown, entered and left as it stands, never rewritten as the number it is not.
        EXPECT_EQ(edit->unfocusedText(), QString::fromUtf8(text));
        enterBox();
        EXPECT_EQ(edit->text(), QString::fromUtf8(text));
        leaveBox();
    }
    // Changing the decimals normally rewrites the text from its value; with no value to read it
    // must neither throw nor touch the text.
    edit->setText(QStringLiteral("nan"));
    edit->setDecimals(0);
    EXPECT_EQ(edit->text(), QStringLiteral("nan"));
}

TEST_F(NumEditTest, ParseRuleUsesTheModuleSettingsNotAFixedComma)
{
    // The two separators are the reverse of those in the other tests, so "1,234.5" gives 1234.5
    // only if both are taken from the settings. Writing uses them as well, as the -0.5 below
    // shows.
    korva::text::FormatSettings english;
    english.decimalSeparator = QLatin1Char('.');
    english.thousandSeparator = QLatin1Char(',');
    const ModuleSettings settings(english);
    edit->setText(QStringLiteral("1,234.5"));
    EXPECT_DOUBLE_EQ(edit->Value(), 1234.5);
    EXPECT_EQ(edit->unfocusedText(), QStringLiteral("1,234.50"));
    edit->setValue(-0.5);
    EXPECT_EQ(edit->text(), QStringLiteral("-0.50"));
}

TEST_F(NumEditTest, DigitsBeyondTheFloatRangeFailOnlyWhenTheValueIsRead)
{
    // 400 nines are a well-formed number but exceed the largest double, about 1.8e308. Reading the
    // value has to report that instead of giving infinity.
    const QString huge(400, QLatin1Char('9'));
    edit->setText(huge);
    EXPECT_THROW(edit->Value(), korva::ConversionError);
    // Nothing the box does by itself fails: it shows, enters and leaves with the text as it is.
    EXPECT_EQ(edit->unfocusedText(), huge);
    enterBox();
    EXPECT_EQ(edit->text(), huge);
    leaveBox();
    EXPECT_TRUE(other->hasFocus());
    (void)edit->grab();
}

// A half is rounded away from zero, so 1234.5 without decimals becomes "1235". A value that rounds
// to zero loses its minus: -0.001 gives "0,00", not "-0,00". Thousands separators are never
// written into the editable text, hence "1234567,0".
TEST_F(NumEditTest, WritingTheValueUsesFixedNotationWithTheDecimals)
{
    const struct {
        int decimals;
        double value;
        const char *text;
    } cases[] = {
        {2, 1234.5, "1234,50"}, {0, 1234.5, "1235"},       {0, 1, "1"}, {2, -15, "-15,00"}, {3, 0.0005, "0,001"},
        {2, -0.001, "0,00"},    {1, 1234567, "1234567,0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        edit->setDecimals(c.decimals);
        edit->setValue(c.value);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
    }
}

// The text is the only store of the value, so digits dropped by a smaller number of decimals are
// gone: 1234,5 becomes 1235, and three decimals then give 1235,000 rather than 1234,500.
TEST_F(NumEditTest, ChangingDecimalsRewritesTheTextFromItsValue)
{
    edit->setText(QStringLiteral("1234,5"));
    edit->setDecimals(0);
    EXPECT_EQ(edit->text(), QStringLiteral("1235"));
    edit->setDecimals(3);
    EXPECT_EQ(edit->text(), QStringLiteral("1235,000"));
}

TEST_F(NumEditTest, WritingWhileFocusedSelectsAll)
{
    enterBox();
    // Placing the caret clears the selection made by the enter, so the selection checked next can
    // only come from the write. The same is done before each of the later setters.
    edit->setCursorPosition(0);
    edit->setValue(7);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("7,00"));
    edit->setCursorPosition(0);
    edit->setDecimals(1);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("7,0"));
    edit->setCursorPosition(0);
    edit->setAlignment(TNumEdit::TextAlignment::Center);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("7,0"));
    EXPECT_TRUE(edit->alignment().testFlag(Qt::AlignHCenter));
}

// The formatted text is worked out from the value and leaves the edited text alone. "1.234,5"
// without decimals reads as 1234.5, rounds to 1235 and is grouped again as "1.235". Without a
// display format an empty box shows "0".
TEST_F(NumEditTest, UnfocusedTextHasTheDecimalsAndOptionalThousandsSeparators)
{
    const struct {
        int decimals;
        bool separators;
        const char *text;
        const char *shown;
    } cases[] = {
        {2, true, "1234,5", "1.234,50"},
        {2, false, "1234,5", "1234,50"},
        {0, true, "", "0"},
        {0, true, "1234567", "1.234.567"},
        {2, true, "-1234567,891", "-1.234.567,89"},
        {0, true, "1.234,5", "1.235"},
        {0, true, "1", "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        edit->setDecimals(c.decimals);
        edit->setShowSeparator(c.separators);
        edit->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(edit->unfocusedText(), QString::fromUtf8(c.shown));
    }
}

// A code field: its display format replaces the decimals and separators, and left empty it
// shows nothing; a zero typed in it is still shown.
TEST_F(NumEditTest, ADisplayFormatShowsAnEmptyBoxBlank)
{
    // The part after the semicolon is the form for negative values: -1234,5 becomes "(1.234,50)",
    // with the brackets in place of the minus and two decimals although the box has none. The last
    // case sets an empty format, which brings back the usual display and with it the "0" for an
    // empty box.
    const struct {
        const char *format;
        const char *text;
        const char *shown;
    } cases[] = {
        {"0", "", ""},
        {"0", "0", "0"},
        {"0", "1234", "1234"},
        {"0", "-12", "-12"},
        {"#,0.00;(#,0.00)", "-1234,5", "(1.234,50)"},
        {"", "", "0"},
    };
    edit->setDecimals(0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format + std::string(" / ") + c.text);
        edit->setDisplayFormat(QString::fromUtf8(c.format));
        edit->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(edit->unfocusedText(), QString::fromUtf8(c.shown));
    }
    // Four sections are refused by the setter itself, so a bad format fails where it is set and
    // not later while drawing.
    EXPECT_THROW(edit->setDisplayFormat(QStringLiteral("0;0;0;0")), korva::ConversionError);
}

// Without the focus the box draws its formatted value exactly where a plain edit box of the same
// size, font and alignment draws that text; a disabled box draws it in the disabled colour.
TEST_F(NumEditTest, UnfocusedBoxDrawsItsFormattedValueWhereAnEditBoxDrawsText)
{
    // The reference gets the finished text and the same width, font, alignment and enabled state,
    // so the two pictures can be compared pixel by pixel. Neither box has the focus, which keeps
    // carets and selections out of them.
    QLineEdit *reference = new QLineEdit(&window);
    window.layout()->addWidget(reference);
    reference->setFixedWidth(edit->width());
    QFont bold = edit->font();
    bold.setBold(true);
    const struct {
        TNumEdit::TextAlignment alignment;
        Qt::Alignment flag;
        bool enabled;
    } cases[] = {
        {TNumEdit::TextAlignment::Right, Qt::AlignRight, true},
        {TNumEdit::TextAlignment::Center, Qt::AlignHCenter, true},
        {TNumEdit::TextAlignment::Left, Qt::AlignLeft, true},
        {TNumEdit::TextAlignment::Center, Qt::AlignHCenter, false},
    };
    edit->setFont(bold);
    reference->setFont(bold);
    edit->setText(QStringLiteral("1234,5"));
    reference->setText(QStringLiteral("1.234,50"));
    // Lets the layout place the new reference box before the sizes are compared and the pictures
    // taken.
    QTest::qWait(0);
    ASSERT_EQ(edit->size(), reference->size());
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.flag));
        edit->setAlignment(c.alignment);
        reference->setAlignment(c.flag);
        edit->setEnabled(c.enabled);
        reference->setEnabled(c.enabled);
        const QImage drawn = edit->grab().toImage();
        EXPECT_EQ(drawn, reference->grab().toImage());
        // The focused box is QLineEdit's own drawing of the plain text.
        reference->setText(edit->text());
        // Shows that the comparison above can tell the texts apart: a box that drew its raw
        // "1234,5" would match this picture instead.
        EXPECT_NE(drawn, reference->grab().toImage());
        reference->setText(QStringLiteral("1.234,50"));
    }
}

// The order matters to handlers: the text is already rewritten to "1234,50" when OnEnter runs. The
// vector with one element also checks that it runs just once.
TEST_F(NumEditTest, EnterRewritesTheTextFiresOnEnterAndSelectsAll)
{
    std::vector<QString> entered;
    edit->OnEnter = [&](QObject *sender) {
        EXPECT_EQ(sender, edit);
        entered.push_back(edit->text());
    };
    edit->setText(QStringLiteral("1234,5"));
    enterBox();
    EXPECT_EQ(entered, std::vector<QString>{QStringLiteral("1234,50")});
    EXPECT_EQ(edit->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(edit->selectedText(), edit->text());
}

TEST_F(NumEditTest, FilterRefusesWhatIsNoDigitSeparatorOrMinusWithABeep)
{
    editing(QString(), 0);
    // The letter a, the blank and the x are refused one by one, which makes three beeps; the
    // digits around them still go in.
    QTest::keyClicks(edit, QStringLiteral("12a3 x4"));
    EXPECT_EQ(edit->text(), QStringLiteral("1234"));
    EXPECT_EQ(beeps, 3);
}

TEST_F(NumEditTest, FullStopTypesTheDecimalSeparatorAndASecondOneJumpsBehindTheFirst)
{
    editing(QString(), 0);
    QTest::keyClicks(edit, QStringLiteral("12.3"));
    EXPECT_EQ(edit->text(), QStringLiteral("12,3"));
    // From the start of "12,3" the comma adds nothing and moves the caret to 3, just behind the
    // separator at index 2. The full stop typed there takes the same path and stays at 3, without
    // a beep.
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Comma);
    EXPECT_EQ(edit->text(), QStringLiteral("12,3"));
    EXPECT_EQ(edit->cursorPosition(), 3);
    QTest::keyClick(edit, Qt::Key_Period);
    EXPECT_EQ(edit->text(), QStringLiteral("12,3"));
    EXPECT_EQ(edit->cursorPosition(), 3);
    EXPECT_EQ(beeps, 0);
}

TEST_F(NumEditTest, SeparatorIsRefusedWithoutDecimals)
{
    // The decimals are set before editing, since a later change would rewrite the text and select
    // it. Comma and full stop are then each refused with a beep.
    edit->setDecimals(0);
    editing(QStringLiteral("12"), 2);
    QTest::keyClick(edit, Qt::Key_Comma);
    QTest::keyClick(edit, Qt::Key_Period);
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    EXPECT_EQ(beeps, 2);
}

TEST_F(NumEditTest, SeparatorCutsTheTextToTheDecimalsAfterTheCaret)
{
    // The comma goes in at the caret, giving "1,2345", and the text is cut to two decimals:
    // "1,23". The caret ends behind the separator, at 2.
    editing(QStringLiteral("12345"), 1);
    QTest::keyClick(edit, Qt::Key_Comma);
    EXPECT_EQ(edit->text(), QStringLiteral("1,23"));
    EXPECT_EQ(edit->cursorPosition(), 2);
    EXPECT_EQ(beeps, 0);
}

TEST_F(NumEditTest, SeparatorReplacesAWholeSelection)
{
    edit->setText(QStringLiteral("15"));
    // The enter turns "15" into "15,00" and selects it. The comma must replace that selection,
    // although the old text has a separator that it would otherwise jump to.
    enterBox();
    QTest::keyClicks(edit, QStringLiteral(",5"));
    EXPECT_EQ(edit->text(), QStringLiteral(",5"));
    EXPECT_DOUBLE_EQ(edit->Value(), 0.5);
}

TEST_F(NumEditTest, DecimalsAreLimitedWhereTheCaretIs)
{
    // With the caret among the decimals a digit pushes the last one out: 9 at caret 3 gives
    // "12,934", cut to "12,93". At caret 5 the new digit would itself be cut off, so it is refused
    // with a beep. Backspace has no such limit; at caret 3 it removes the separator and leaves
    // "1234".
    const struct {
        int caret;
        const char *afterNine;
        int beeps;
        const char *afterBackspace;
    } cases[] = {
        {3, "12,93", 0, "1234"},
        {4, "12,39", 0, "12,4"},
        {5, "12,34", 1, "12,3"},
        {2, "129,34", 0, "1,34"}, // before the separator: no limit
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caret);
        beeps = 0;
        editing(QStringLiteral("12,34"), c.caret);
        QTest::keyClick(edit, Qt::Key_9);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.afterNine));
        EXPECT_EQ(beeps, c.beeps);
        // Backspace is tried on the original text, not on the result of the 9. The beep count is
        // not reset, so the second check proves that Backspace added none.
        edit->setText(QStringLiteral("12,34"));
        edit->setCursorPosition(c.caret);
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.afterBackspace));
        EXPECT_EQ(beeps, c.beeps);
        leaveBox();
    }
}

TEST_F(NumEditTest, MinusTogglesTheSignKeepingTheCaretOnItsDigit)
{
    // The caret at 1 stands before the 5. Adding the sign shifts it to 2 and removing the sign
    // shifts it back to 1, so typing goes on at the same digit.
    editing(QStringLiteral("15"), 1);
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("-15"));
    EXPECT_EQ(edit->cursorPosition(), 2);
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("15"));
    EXPECT_EQ(edit->cursorPosition(), 1);

    // A zero takes no sign: the key is ignored without a beep.
    edit->setText(QStringLiteral("0"));
    edit->setCursorPosition(1);
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
    EXPECT_EQ(beeps, 0);
}

TEST_F(NumEditTest, MinusReplacesAWholeSelection)
{
    edit->setText(QStringLiteral("15"));
    enterBox();
    // The selected "15,00" is replaced by a lone minus rather than turned into "-15,00", so a new
    // negative number can be typed straight after entering.
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("-"));
    QTest::keyClicks(edit, QStringLiteral("42"));
    EXPECT_DOUBLE_EQ(edit->Value(), -42);
}

TEST_F(NumEditTest, NothingButMinusGoesInFrontOfAMinusSign)
{
    // A digit or separator before the minus would leave the sign inside the number, so both are
    // refused. Backspace beeps too, even though there is nothing before the caret to delete. Minus
    // still works there: it removes the sign and the caret stays at 0 instead of becoming
    // negative.
    editing(QStringLiteral("-15"), 0);
    QTest::keyClick(edit, Qt::Key_5);
    QTest::keyClick(edit, Qt::Key_Comma);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("-15"));
    EXPECT_EQ(beeps, 3);
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("15"));
    EXPECT_EQ(edit->cursorPosition(), 0);
    EXPECT_EQ(beeps, 3);
}

TEST_F(NumEditTest, ClipboardKeysPassAndOtherControlKeysBeep)
{
    editing(QStringLiteral("12,34"), 0);
    // Copy takes "12", cut leaves ",34" with the caret at 0, and paste puts the same "12" back, so
    // the text ends as it began.
    edit->setSelection(0, 2);
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral(",34"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("12,34"));
    EXPECT_EQ(beeps, 0);

    // Select all, undo and delete word are each refused with one beep. The unchanged text and the
    // missing selection show that QLineEdit did not act on them either.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("12,34"));
    EXPECT_FALSE(edit->hasSelectedText());
    EXPECT_EQ(beeps, 3);
}

// The window's shortcuts (the preview's Ctrl+Z) win over QLineEdit's own use of the keys that
// the filter refuses anyway.
TEST_F(NumEditTest, WindowShortcutsGetTheKeysTheFilterRefuses)
{
    QShortcut zoom(QKeySequence(Qt::CTRL | Qt::Key_Z), &window);
    QSignalSpy activated(&zoom, &QShortcut::activated);
    editing(QStringLiteral("12"), 2);
    // The typed 3 gives QLineEdit something to undo. If it took Ctrl+Z for itself, the text would
    // fall back to "12" and the shortcut would not fire.
    QTest::keyClick(edit, Qt::Key_3);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("123"));
    EXPECT_EQ(beeps, 0);
}

TEST_F(NumEditTest, EnterBeepsAndStillReachesTheWindow)
{
    // A dialog is used because it is QDialog that turns Enter into a click on its default button.
    // The beep handler is static, so it counts for this box as well.
    QDialog dialog;
    auto *layout = new QHBoxLayout(&dialog);
    auto *box = new TNumEdit(&dialog);
    auto *button = new QPushButton(QStringLiteral("OK"), &dialog);
    layout->addWidget(box);
    layout->addWidget(button);
    button->setDefault(true);
    QSignalSpy clicked(button, &QPushButton::clicked);
    std::vector<int> keys;
    box->OnKeyDown = [&](QObject *sender, int &key, Qt::KeyboardModifiers) {
        EXPECT_EQ(sender, box);
        keys.push_back(key);
    };
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("3"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->text(), QStringLiteral("3"));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_3, Qt::Key_Return}));
}

TEST_F(NumEditTest, KeyDownHandlerCanSwallowAKey)
{
    // The handler runs before the filter and gets the key by reference; setting it to 0 ends the
    // handling. The 5 would otherwise be typed and the a would beep, so "46" with no beep covers
    // both.
    edit->OnKeyDown = [](QObject *, int &key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_5 || key == Qt::Key_A)
            key = 0;
    };
    editing(QString(), 0);
    QTest::keyClicks(edit, QStringLiteral("45a6"));
    EXPECT_EQ(edit->text(), QStringLiteral("46"));
    EXPECT_EQ(beeps, 0);
}

TEST_F(NumEditTest, TypedCharactersStopAtTheVisibleWidth)
{
    // How many digits fit depends on the font, so the test asks only for a shorter, non-empty
    // beginning of the typed digits. A digit that does not fit is dropped without a beep.
    edit->setFixedWidth(48);
    QTest::qWait(0);
    editing(QString(), 0);
    QTest::keyClicks(edit, QStringLiteral("123456789012"));
    const QString typed = edit->text();
    EXPECT_FALSE(typed.isEmpty());
    EXPECT_LT(typed.size(), 12);
    EXPECT_TRUE(QStringLiteral("123456789012").startsWith(typed));
    EXPECT_EQ(beeps, 0);
    // Room made by Backspace is usable again.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_7);
    EXPECT_EQ(edit->text(), typed.chopped(1) + QLatin1Char('7'));
}

TEST_F(NumEditTest, PastedNumberIsTakenAsItIs)
{
    QApplication::clipboard()->setText(QStringLiteral(" 1.234,5\n"));
    edit->setFixedWidth(40); // pasted text is not held to the width
    QTest::qWait(0);
    enterBox();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    // The blank and the line break around the number are dropped, but its thousands separator
    // stays until the box is left. The next enter rewrites the text from the value, without
    // grouping.
    EXPECT_EQ(edit->text(), QStringLiteral("1.234,5"));
    EXPECT_DOUBLE_EQ(edit->Value(), 1234.5);
    EXPECT_EQ(beeps, 0);
    leaveBox();
    EXPECT_EQ(edit->unfocusedText(), QStringLiteral("1.234,50"));
    enterBox();
    EXPECT_EQ(edit->text(), QStringLiteral("1234,50"));
}

// A code field (no decimals): a paste that would read as another number is refused with a
// beep, whichever way it comes in; what was there stays.
TEST_F(NumEditTest, PasteThatIsNoNumberIsRefused)
{
    edit->setDecimals(0);
    // A paste is taken whole or not at all: x into "12" does not leave just its valid part, and
    // "abc1.234,5xyz" is not searched for a number. "1,5" fails because the box has no decimals,
    // and "1.5" because the stop does not group three digits, while "1.500" is kept as pasted.
    const struct {
        const char *before;
        int caret;
        const char *clipboard;
        const char *after; // nullptr: refused
    } cases[] = {
        {"", 0, "nan", nullptr}, {"", 0, "inf", nullptr}, {"", 0, "-inf", nullptr},  {"", 0, "4e-320", nullptr},
        {"", 0, "1.5", nullptr}, {"", 0, "1,5", nullptr}, {"12", 1, "x", nullptr},   {"", 0, "abc1.234,5xyz", nullptr},
        {"1", 1, "e5", nullptr}, {"", 0, "20", "20"},     {"", 0, "1.500", "1.500"}, {"12", 1, "3", "132"},
        {"", 0, "-7", "-7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.before) + " + " + c.clipboard);
        beeps = 0;
        QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        editing(QString::fromUtf8(c.before), c.caret);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.after ? c.after : c.before));
        EXPECT_EQ(beeps, c.after ? 0 : 1);
        // Shift+Insert and a drop reach QLineEdit's own paste; the box refuses there too.
        edit->setText(QString::fromUtf8(c.before));
        edit->setCursorPosition(c.caret);
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.after ? c.after : c.before));
        leaveBox();
    }
}

TEST_F(NumEditTest, ReadOnlyBoxTakesNoTypedCharacter)
{
    edit->setReadOnly(true);
    editing(QStringLiteral("15"), 1);
    // Minus, digit and comma each change the text in their own way, so each has to respect
    // read-only. The box can still be entered with Tab.
    QTest::keyClicks(edit, QStringLiteral("-7,"));
    EXPECT_EQ(edit->text(), QStringLiteral("15"));
}

TEST_F(NumEditTest, ValueOutOfRangeKeepsTheFocus)
{
    int exits = 0;
    int enters = 0;
    edit->OnExit = [&](QObject *) { ++exits; };
    edit->OnEnter = [&](QObject *) { ++enters; };
    // The limits are set while the empty box reads as 0, below the minimum, and nothing happens:
    // the range matters only when the focus leaves.
    edit->setMinValue(1);
    edit->setMaxValue(10);
    edit->setDecimals(0);

    editing(QStringLiteral("11"), 2);
    leaveBox();
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("11"));
    // A refused exit is not reported to OnExit, and the focus that stays or comes back does not
    // count as a new enter.
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(enters, 1);

    // A click on the other control is refused the same way.
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(beeps, 2);

    // The refusal left "11" selected, so typing replaces it. 10 equals the maximum and may leave:
    // the limits belong to the range.
    QTest::keyClicks(edit, QStringLiteral("10"));
    leaveBox();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(enters, 1);
}

TEST_F(NumEditTest, OutOfRangeHandlerIsCalledInsteadOfTheBeep)
{
    std::vector<QObject *> senders;
    edit->OnOutOfRange = [&](QObject *sender) {
        // The box must have the focus again before the handler runs, so that a message shown from
        // it refers to the box the user is in.
        EXPECT_TRUE(edit->hasFocus());
        senders.push_back(sender);
    };
    edit->setMinValue(-5);
    edit->setMaxValue(5);
    // -5,01 is just below the minimum, which checks the lower limit and the decimals together.
    editing(QStringLiteral("-5,01"), 0);
    leaveBox();
    EXPECT_EQ(senders, std::vector<QObject *>{edit});
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("-5,01"));
}

TEST_F(NumEditTest, WithoutARangeAnyValueLeaves)
{
    // With both limits at their default of 0, a check against them would hold back every value but
    // 0.
    editing(QStringLiteral("-99999999"), 0);
    leaveBox();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(beeps, 0);
}

TEST_F(NumEditTest, WindowLosingActivationIsNeitherExitNorEnter)
{
    int exits = 0;
    int enters = 0;
    edit->OnExit = [&](QObject *) { ++exits; };
    edit->OnEnter = [&](QObject *) { ++enters; };
    edit->setMinValue(1);
    edit->setMaxValue(10);
    // 50 lies outside the range on purpose: if losing activation counted as leaving, the box would
    // beep and take the focus back. If the return counted as an enter, the text would be rewritten
    // to "50,00".
    editing(QStringLiteral("50"), 2);
    ASSERT_EQ(enters, 1);

    QWidget another;
    another.show();
    another.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&another));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("50"));
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(beeps, 0);
}

// The preview reads the box as a 32-bit page number when it leaves; a number above 2147483647
// fails there, and the failure goes to the module's handler, not into Qt's event loop.
TEST_F(NumEditTest, FailureInAnExitHandlerReachesTheModuleHandler)
{
    korva::ui::ModuleApplication application;
    std::vector<QString> failures;
    application.setExceptionHandler(
        [&](QObject *, const std::exception &failure) { failures.push_back(QString::fromUtf8(failure.what())); });
    std::vector<int> pages;
    edit->setDecimals(0);
    // For 2147483648 parseInteger throws before push_back, so pages holds only the first number.
    edit->OnExit = [&](QObject *) {
        pages.push_back(korva::text::parseInteger(korva::text::floatToText(edit->Value())));
    };

    editing(QStringLiteral("2147483647"), 0);
    leaveBox();
    // This second enter works only because the first exit succeeded and left the focus in the
    // plain edit.
    editing(QStringLiteral("2147483648"), 0);
    leaveBox();
    EXPECT_EQ(pages, std::vector<int>{2147483647});
    // An assertion, because the next line reads failures[0].
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("2147483648"))) << failures[0].toStdString();
    // A failing handler does not hold the focus back as a value out of range does.
    EXPECT_TRUE(other->hasFocus());
}

TEST_F(NumEditTest, MousePressThatGivesTheFocusSelectsAll)
{
    edit->setText(QStringLiteral("1234"));
    // The press enters the box, which rewrites the text to "1234,00" and selects it. The selection
    // has to survive the click, which in a plain edit box would clear it and place the caret.
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("1234,00"));
    // With the focus already there, a press only places the caret.
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
    EXPECT_FALSE(edit->hasSelectedText());
}
