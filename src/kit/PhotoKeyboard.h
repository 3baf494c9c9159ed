#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <Qt>
#include <functional>
#include <optional>

// The design's modifier keys on this platform: Command is Ctrl, Control is Meta (the Super key),
// Option is Alt.
struct PhotoKeys
{
    static constexpr Qt::KeyboardModifier shift = Qt::ShiftModifier;
    static constexpr Qt::KeyboardModifier command = Qt::ControlModifier;
    static constexpr Qt::KeyboardModifier control = Qt::MetaModifier;
    static constexpr Qt::KeyboardModifier option = Qt::AltModifier;
};

// What a photo view wants of the keyboard: the keys it takes (Qt key codes: the arrows, Qt::Key_A,
// Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space), whether it is enabled, whether it takes them only
// while its key view has the focus, and its handlers.
struct PhotoKeyboardConfiguration
{
    // The four arrows. Made out of line: GCC 12 at -O3 takes the inlined initializer list of a
    // QSet member for a dangling pointer.
    static QSet<int> arrowKeys();

    bool enabled = true;
    QSet<int> keys = arrowKeys();
    bool onlyWhenFocused = false;
    // Gets the keys of the set; answers true when it handled the key.
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> action;
    // Used only without an action.
    std::function<void(int key)> move;
};

// The pure decision for one key press.
class PhotoKeyboardRules
{
public:
    enum class Decision
    {
        pass,
        action,
        move,
    };

    struct Facts
    {
        bool enabled = true;
        bool keyViewInWindow = true;
        bool eventInKeyViewWindow = true;
        bool sheetAttached = false;
        bool textEntryFocused = false;
        bool onlyWhenFocused = false;
        bool keyViewFocused = false;
        bool keyInSet = true;
        bool hasAction = false;
        Qt::KeyboardModifiers modifiers = {};
    };

    static Decision decide(const Facts &facts);

    // The key as the owners name it: Enter counts as Return, and the key in the A position (also on the
    // Russian layout, where it types "ф") as Qt::Key_A.
    static int ownerKey(int qtKey, quint32 nativeScanCode);
    // The hardware code the design's trace lines carry ("arrow-125"); none for other keys.
    static std::optional<int> designKeyCode(int ownerKey);
};

// Watches the key presses of the application, before menus and widgets see them, and hands those of
// its window that its owner wants to the owner. One per photo view (grid, viewer, slideshow,
// duplicate finder); each handles only the keys of its own window and stays silent while a sheet is
// over it or while a text field has the focus. A change of the focus token makes its key view take
// the keyboard focus, once.
class PhotoKeyboard : public QObject
{
    Q_OBJECT
public:
    // The key view is a zero-size focusable child of `host`.
    explicit PhotoKeyboard(QWidget *host);
    ~PhotoKeyboard() override;

    QWidget *keyView() const { return m_keyView; }
    const PhotoKeyboardConfiguration &configuration() const { return m_configuration; }

    // The owner's current wishes; a focus token different from the last one asks for the focus.
    void update(PhotoKeyboardConfiguration configuration, qint64 focusToken);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PhotoKeyboardRules::Decision decide(QObject *receiver, int key, Qt::KeyboardModifiers modifiers) const;
    bool carryOut(PhotoKeyboardRules::Decision decision, int key, Qt::KeyboardModifiers modifiers);

    QPointer<QWidget> m_keyView;
    PhotoKeyboardConfiguration m_configuration;
    qint64 m_focusToken = 0;
    // The answer given at the shortcut-override stage of a key press, reused for its key press event so
    // that the owner is asked once.
    struct Answer
    {
        quint64 timestamp = 0;
        int key = 0;
        bool handled = false;
    };
    std::optional<Answer> m_answer;
};
