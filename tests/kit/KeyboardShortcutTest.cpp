/*
 * Checks how key presses turn into editing and full screen shortcuts, first as a plain table of
 * inputs to a static function, then through an event filter on the whole application. The fixture
 * puts a one-line field, a multi-line field and an action bound to Ctrl+Z into one window, and
 * counts how often that action fires. The tests send events straight to a target with press(), or
 * go through QTest so that Qt's shortcut map takes part. The clipboard is shared by the whole
 * process, so a test that reads it first clears it or gives it a known text.
 */
#include "kit/KeyboardShortcutMonitor.h"
#include "support/WidgetTestApplication.h"

#include <QAction>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using KS = KeyboardShortcut;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;
constexpr Qt::KeyboardModifiers kCtrlMeta = Qt::ControlModifier | Qt::MetaModifier;

// Qt's key codes of the Russian letters are their upper-case code points.
constexpr int kKeyEF = u'Ф', kKeyES = u'С', kKeyEM = u'М', kKeyCHE = u'Ч', kKeyYA = u'Я', kKeyA = u'А';

} // namespace

// The rule function takes plain values and no widget, so this table needs neither an application
// nor the fixture below.
TEST(KeyboardShortcutRules, GoesByKeyPositionInEveryLayout)
{
    const struct
    {
        const char *name;
        Qt::KeyboardModifiers modifiers;
        int key;
        // Zero means that no scan code is known, and then the key alone decides. A known code is
        // looked at first: Key_Q with 55 is paste, while Key_Q with the unknown code 24 is
        // nothing.
        quint32 scanCode;
        // Whether a text editor would receive the edit. Without one the editing shortcuts give
        // none, but the full screen shortcut still works.
        bool editor;
        KS expected;
    } cases[] = {
        {"Latin Ctrl+C", kCtrl, Qt::Key_C, 0, true, KS::copy},
        {"Russian Ctrl+С (no scan code)", kCtrl, kKeyES, 0, true, KS::copy},
        {"Russian key, X11 key code of C", kCtrl, kKeyES, 54, true, KS::copy},
        {"Russian Ctrl+М pastes", kCtrl, kKeyEM, 0, true, KS::paste},
        {"Russian Ctrl+Ч cuts", kCtrl, kKeyCHE, 0, true, KS::cut},
        {"Russian Ctrl+Ф selects all", kCtrl, kKeyEF, 0, true, KS::selectAll},
        {"Russian Ctrl+Я undoes", kCtrl, kKeyYA, 0, true, KS::undo},
        {"Ctrl+Shift+Z redoes", kCtrlShift, Qt::Key_Z, 52, true, KS::redo},
        {"Ctrl+Shift+C is nothing", kCtrlShift, Qt::Key_C, 54, true, KS::none},
        {"Ctrl+Alt+Z passes", kCtrlAlt, Qt::Key_Z, 52, true, KS::none},
        {"the scan code wins over the key", kCtrl, Qt::Key_Q, 55, true, KS::paste},
        {"an unknown key code falls back to the key", kCtrl, kKeyES, 8, true, KS::copy},
        {"an unknown key code and key is nothing", kCtrl, Qt::Key_Q, 24, true, KS::none},
        {"keypad and group flags are ignored", kCtrl | Qt::KeypadModifier | Qt::GroupSwitchModifier,
         Qt::Key_C, 0, true, KS::copy},
        {"no editor, no editing", kCtrl, Qt::Key_C, 54, false, KS::none},
        {"full screen without an editor", kCtrlMeta, Qt::Key_F, 41, false, KS::toggleFullScreen},
        {"full screen in a text field, Russian А", kCtrlMeta, kKeyA, 0, true, KS::toggleFullScreen},
        {"Ctrl+Meta+Shift+F is nothing", kCtrlMeta | Qt::ShiftModifier, Qt::Key_F, 41, true, KS::none},
        {"Ctrl+F alone is nothing", kCtrl, Qt::Key_F, 41, true, KS::none},
        {"plain C types", Qt::NoModifier, Qt::Key_C, 54, true, KS::none},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, and the streamed name tells which row
    // failed.
    for (const auto &c : cases)
        EXPECT_EQ(KeyboardShortcutRules::shortcut(c.modifiers, c.key, c.scanCode, c.editor), c.expected)
            << c.name;
}

class KeyboardShortcutMonitorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because Qt needs its application object before a widget may be created.
        widgetTestApplication();
        m_window = std::make_unique<QMainWindow>();
        auto *central = new QWidget;
        auto *layout = new QVBoxLayout(central);
        m_field = new QLineEdit;
        m_text = new QPlainTextEdit;
        layout->addWidget(m_field);
        layout->addWidget(m_text);
        // The window takes ownership of the central widget, and with it of the two fields that the
        // layout has placed in it. The raw pointers below therefore stay valid as long as
        // m_window.
        m_window->setCentralWidget(central);
        // The menu's undo item: it must not see Ctrl+Z typed in a text field.
        m_menuUndo = new QAction(QStringLiteral("Отменить"), m_window.get());
        m_menuUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
        // The shortcut is active only once the action belongs to a widget; adding it to the window
        // makes it work from wherever the focus is in that window.
        m_window->addAction(m_menuUndo);
        QObject::connect(m_menuUndo, &QAction::triggered, [this] { ++m_menuUndoCount; });
        // The monitor gets a callback, not a window pointer, so it can ask for the window at the
        // moment it needs one.
        m_monitor = std::make_unique<KeyboardShortcutMonitor>(nullptr, [this] { return m_window.get(); });
        // A filter on the application object sees an event before the target widget does, which
        // lets the monitor act ahead of the fields.
        qApp->installEventFilter(m_monitor.get());
        m_window->show();
        m_window->activateWindow();
        // Focus and shortcuts depend on an active window. A fatal failure here makes gtest skip
        // the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Runs before the fixture's members are destroyed, so the filter is taken off while the
    // monitor still exists.
    void TearDown() override { qApp->removeEventFilter(m_monitor.get()); }

    // A key press as the Russian layout produces it: Cyrillic text and key, with the X11 key code
    // of the key's position when given; first the shortcut override, as Qt sends it.
    void press(QObject *target, int key, Qt::KeyboardModifiers modifiers, const QString &text,
               quint32 scanCode = 0)
    {
        // Direct sending bypasses Qt's shortcut map, so the Ctrl+Z action cannot fire through this
        // helper. The press follows whether or not the override was accepted.
        QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, scanCode, 0, 0, text);
        QApplication::sendEvent(target, &override);
        QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
        QApplication::sendEvent(target, &event);
    }

    // Declared before m_monitor and so destroyed after it, because the monitor's callback reads
    // this pointer.
    std::unique_ptr<QMainWindow> m_window;
    QLineEdit *m_field = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QAction *m_menuUndo = nullptr;
    int m_menuUndoCount = 0;
    std::unique_ptr<KeyboardShortcutMonitor> m_monitor;
};

TEST_F(KeyboardShortcutMonitorTest, EditsATextFieldWithTheRussianLayout)
{
    m_field->setFocus();
    m_field->setText(QStringLiteral("привет мир"));
    // Emptied so that the text found after the copy can come only from that copy.
    QGuiApplication::clipboard()->clear();

    press(m_field, kKeyEF, kCtrl, QStringLiteral("ф"));
    EXPECT_EQ(m_field->selectedText(), QStringLiteral("привет мир"));
    // This press carries a scan code and the others have none, so both ways of finding the
    // position are used on a real field.
    press(m_field, kKeyES, kCtrl, QStringLiteral("с"), 54);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("привет мир"));
    press(m_field, kKeyCHE, kCtrl, QStringLiteral("ч"));
    EXPECT_EQ(m_field->text(), QString());
    press(m_field, kKeyEM, kCtrl, QStringLiteral("м"));
    press(m_field, kKeyEM, kCtrl, QStringLiteral("м"));
    // The cut emptied the field, and each paste leaves the cursor behind its text, so the second
    // copy follows the first without a space.
    EXPECT_EQ(m_field->text(), QStringLiteral("привет мирпривет мир"));
}

TEST_F(KeyboardShortcutMonitorTest, UndoInATextFieldNeverReachesTheMenu)
{
    m_text->setFocus();
    // Typed through QTest, so shortcut overrides go through Qt's shortcut map as on a desktop.
    for (const QChar letter : QStringLiteral("абв"))
        QTest::sendKeyEvent(QTest::Click, m_text, Qt::Key(letter.toUpper().unicode()), QString(letter),
                            Qt::NoModifier);
    ASSERT_EQ(m_text->toPlainText(), QStringLiteral("абв"));

    QTest::sendKeyEvent(QTest::Click, m_text, Qt::Key(kKeyYA), QStringLiteral("я"), kCtrl); // the Z position
    // The three letters were typed without a break and form one undo step, so a single undo
    // empties the field.
    EXPECT_EQ(m_text->toPlainText(), QString());
    QTest::keyClick(m_text, Qt::Key_Z, kCtrlShift);
    EXPECT_EQ(m_text->toPlainText(), QStringLiteral("абв"));
    QTest::keyClick(m_text, Qt::Key_Z, kCtrl);
    EXPECT_EQ(m_text->toPlainText(), QString());
    EXPECT_EQ(m_menuUndoCount, 0);

    // Ctrl+Alt+Z is not an editing shortcut: it reaches the field as it is and undoes nothing.
    QTest::keyClick(m_text, Qt::Key_X);
    QTest::keyClick(m_text, Qt::Key_Z, kCtrlAlt);
    // Only the start is compared: the x must survive, whatever the key combination itself may add
    // after it.
    EXPECT_TRUE(m_text->toPlainText().startsWith(u'x'));
}

TEST_F(KeyboardShortcutMonitorTest, OutsideATextFieldTheMenuShortcutWorks)
{
    auto *button = new QWidget(m_window->centralWidget());
    button->setFocusPolicy(Qt::StrongFocus);
    m_window->centralWidget()->layout()->addWidget(button);
    // A child added to a window that is already visible stays hidden until it is shown, and a
    // hidden widget cannot hold the focus.
    button->show();
    button->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), button);
    QTest::keyClick(button, Qt::Key_Z, kCtrl);
    // The counterpart of the undo test: the same keys reach the menu action once the focus is on a
    // widget that edits no text.
    EXPECT_EQ(m_menuUndoCount, 1);
}

TEST_F(KeyboardShortcutMonitorTest, KeysGoToAnOpenPopupMenu)
{
    m_field->setText(QStringLiteral("текст"));
    m_field->setFocus();
    QMenu popup(m_window.get());
    popup.addAction(QStringLiteral("Пункт"));
    // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
    popup.popup(m_window->mapToGlobal(QPoint(10, 10)));
    ASSERT_EQ(QApplication::activePopupWidget(), &popup);
    // As the platform delivers it: to the popup's window.
    ASSERT_NE(popup.windowHandle(), nullptr);
    press(popup.windowHandle(), kKeyCHE, kCtrl, QStringLiteral("ч"));
    EXPECT_EQ(m_field->text(), QStringLiteral("текст"));
    popup.close();
}

TEST_F(KeyboardShortcutMonitorTest, ReadOnlyFieldsOnlyCopyAndSelect)
{
    m_field->setText(QStringLiteral("текст"));
    m_field->setReadOnly(true);
    m_field->setFocus();
    QClipboard *clipboard = QGuiApplication::clipboard();
    // A known text exposes both mistakes: a cut would replace it on the clipboard, and a paste
    // would bring it into the field.
    clipboard->setText(QStringLiteral("вставка"));
    press(m_field, kKeyEF, kCtrl, QStringLiteral("ф"));
    EXPECT_EQ(m_field->selectedText(), QStringLiteral("текст"));
    // Cut and paste change nothing, neither the field nor the clipboard.
    press(m_field, kKeyCHE, kCtrl, QStringLiteral("ч"));
    press(m_field, kKeyEM, kCtrl, QStringLiteral("м"));
    EXPECT_EQ(m_field->text(), QStringLiteral("текст"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("вставка"));
    press(m_field, kKeyES, kCtrl, QStringLiteral("с"));
    // The selection made by the first press still stands, so copying takes the whole field.
    EXPECT_EQ(clipboard->text(), QStringLiteral("текст"));
    EXPECT_EQ(m_field->text(), QStringLiteral("текст"));
}

TEST_F(KeyboardShortcutMonitorTest, FullScreenTogglesTheKeyWindowEvenFromATextField)
{
    m_field->setFocus();
    ASSERT_FALSE(m_window->isFullScreen());
    press(m_field, kKeyA, kCtrlMeta, QStringLiteral("а"));
    EXPECT_TRUE(m_window->isFullScreen());
    // The second press differs in key and scan code but means the same position, so it undoes the
    // first toggle.
    press(m_field, Qt::Key_F, kCtrlMeta, QStringLiteral("f"), 41);
    EXPECT_FALSE(m_window->isFullScreen());
    // The letters sent with the presses must not end up in the field.
    EXPECT_EQ(m_field->text(), QString());
}
