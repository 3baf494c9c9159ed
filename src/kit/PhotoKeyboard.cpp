/*
 * An application-wide event filter turns key events into calls to a photo view's handlers.
 * eventFilter normalises the key, decide gathers the window, focus and modal state into Facts for
 * the pure rules to judge, and carryOut performs the verdict with the handlers of the current
 * configuration. A press usually comes twice, first as a shortcut override and then as the key
 * press; m_answer carries the result of the first to the second. update replaces the configuration
 * and can move the focus to the key view.
 */
#include "kit/PhotoKeyboard.h"

#include "kit/KeyboardShortcutMonitor.h"
#include "kit/KeyboardShortcutRules.h"
#include "store/PerformanceTrace.h"

#include <QApplication>
#include <QKeyEvent>

QSet<int> PhotoKeyboardConfiguration::arrowKeys()
{
    return {Qt::Key_Left, Qt::Key_Right, Qt::Key_Down, Qt::Key_Up};
}

PhotoKeyboardRules::Decision PhotoKeyboardRules::decide(const Facts &facts)
{
    if (!facts.enabled || !facts.keyViewInWindow || !facts.eventInKeyViewWindow || facts.sheetAttached ||
        facts.textEntryFocused)
        return Decision::pass;
    if (facts.onlyWhenFocused && !facts.keyViewFocused)
        return Decision::pass;
    if (!facts.keyInSet)
        return Decision::pass;
    // An action gets the key whatever its modifiers and may refuse it by returning false, so the
    // modifier test below concerns move alone: Ctrl+Left reaches an action but not a move handler.
    if (facts.hasAction)
        return Decision::action;
    // Shift does not matter to plain movement; the other modifiers leave the key to the menus.
    if (facts.modifiers & (PhotoKeys::command | PhotoKeys::control | PhotoKeys::option))
        return Decision::pass;
    return Decision::move;
}

int PhotoKeyboardRules::ownerKey(int qtKey, quint32 nativeScanCode)
{
    // Qt reports the keypad's Enter as a key of its own; folded into Return here, a key set needs
    // to list only Return.
    if (qtKey == Qt::Key_Enter)
        return Qt::Key_Return;
    if (KeyboardShortcutRules::positionLetter(qtKey, nativeScanCode) == QChar(u'a'))
        return Qt::Key_A;
    return qtKey;
}

std::optional<int> PhotoKeyboardRules::designKeyCode(int ownerKey)
{
    switch (ownerKey) {
    case Qt::Key_A:
        return 0;
    case Qt::Key_Return:
        return 36;
    case Qt::Key_Space:
        return 49;
    case Qt::Key_Escape:
        return 53;
    case Qt::Key_Left:
        return 123;
    case Qt::Key_Right:
        return 124;
    case Qt::Key_Down:
        return 125;
    case Qt::Key_Up:
        return 126;
    default:
        return std::nullopt;
    }
}

PhotoKeyboard::PhotoKeyboard(QWidget *host) : QObject(host), m_keyView(new QWidget(host))
{
    m_keyView->setObjectName(QStringLiteral("photoKeyView"));
    m_keyView->setFocusPolicy(Qt::StrongFocus);
    m_keyView->setFixedSize(0, 0);
    m_keyView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // On the application object the filter sees events before their receivers do, in every window;
    // decide narrows them down to the host's window.
    qApp->installEventFilter(this);
}

PhotoKeyboard::~PhotoKeyboard()
{
    // qApp is null when the application object has gone first.
    if (qApp)
        qApp->removeEventFilter(this);
}

void PhotoKeyboard::update(PhotoKeyboardConfiguration configuration, qint64 focusToken)
{
    m_configuration = std::move(configuration);
    // m_focusToken starts at 0, so a first update with token 0 leaves the focus alone, and passing
    // 1 twice takes it at most once.
    if (focusToken == m_focusToken)
        return;
    // The token is used up even when the focus cannot be taken now.
    m_focusToken = focusToken;
    if (!m_configuration.enabled || !m_keyView || !m_keyView->window())
        return;
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != m_keyView->window())
        return;
    m_keyView->setFocus(Qt::OtherFocusReason);
}

PhotoKeyboardRules::Decision PhotoKeyboard::decide(QObject *receiver, int key,
                                                   Qt::KeyboardModifiers modifiers) const
{
    PhotoKeyboardRules::Facts facts;
    facts.enabled = m_configuration.enabled;
    QWidget *window = m_keyView ? m_keyView->window() : nullptr;
    facts.keyViewInWindow = window != nullptr;
    QWidget *focus = window ? window->focusWidget() : nullptr;
    // A key event goes to the focus widget and, when it is not accepted, on to each parent; the
    // filter sees every step. Deciding at the first one only keeps one press from being handled twice.
    auto *target = qobject_cast<QWidget *>(receiver);
    // Without a focus widget Qt sends keys to the window itself, so that is then the receiver to
    // match. A receiver that is no widget, such as a QWindow, casts to null and its event is
    // passed.
    facts.eventInKeyViewWindow =
        target && window && target->window() == window && target == (focus ? focus : window);
    QWidget *modal = QApplication::activeModalWidget();
    // The host's own window may be the modal one; that does not silence it.
    facts.sheetAttached = modal && modal != window;
    facts.textEntryFocused = KeyboardShortcutMonitor::textEditor(focus) != nullptr;
    facts.onlyWhenFocused = m_configuration.onlyWhenFocused;
    facts.keyViewFocused = focus && focus == m_keyView;
    facts.keyInSet = m_configuration.keys.contains(key);
    facts.hasAction = bool(m_configuration.action);
    facts.modifiers = modifiers;
    return PhotoKeyboardRules::decide(facts);
}

bool PhotoKeyboard::carryOut(PhotoKeyboardRules::Decision decision, int key, Qt::KeyboardModifiers modifiers)
{
    switch (decision) {
    case PhotoKeyboardRules::Decision::pass:
        return false;
    case PhotoKeyboardRules::Decision::action:
        return m_configuration.action(key, modifiers);
    case PhotoKeyboardRules::Decision::move:
        if (const auto code = PhotoKeyboardRules::designKeyCode(key))
            PerformanceTrace::record(QStringLiteral("arrow-") + QString::number(*code));
        // Without a move handler the key still counts as handled.
        if (m_configuration.move)
            m_configuration.move(key);
        return true;
    }
    return false;
}

bool PhotoKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const int key = PhotoKeyboardRules::ownerKey(keyEvent->key(), keyEvent->nativeScanCode());
    // Drops flags such as KeypadModifier, so a handler can compare the modifiers without regard to
    // where the key sits.
    const Qt::KeyboardModifiers modifiers = keyEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                                     Qt::AltModifier | Qt::MetaModifier);

    // Checked before decide, so the answer given at the override stands even if the handler has
    // moved the focus or opened a sheet since. The timestamp tells this press from another one of
    // the same key.
    if (type == QEvent::KeyPress && m_answer && m_answer->timestamp == keyEvent->timestamp() &&
        m_answer->key == key) {
        const bool handled = m_answer->handled;
        m_answer.reset();
        return handled;
    }
    const PhotoKeyboardRules::Decision decision = decide(watched, key, modifiers);
    if (decision == PhotoKeyboardRules::Decision::pass)
        return false;
    const bool handled = carryOut(decision, key, modifiers);
    if (type == QEvent::ShortcutOverride) {
        // Menus and shortcuts are matched before the key press is delivered; answering here keeps a
        // handled key from them, and the press that follows is then swallowed without asking again.
        m_answer = Answer{keyEvent->timestamp(), key, handled};
        if (handled)
            event->accept();
        return handled;
    }
    return handled;
}
