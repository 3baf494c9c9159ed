#include "kit/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace {

// `start` moved so that [start, start + length) lies in [low, high); the low end wins when it cannot.
int within(int start, int length, int low, int high)
{
    return std::max(low, std::min(start, high - length));
}

// The preferred start when the window ends before `high` from there, else the other side's when the
// window starts at or after `low` from there; none when neither side has the room.
std::optional<int> side(int preferred, int other, int length, int low, int high)
{
    if (preferred + length <= high)
        return preferred;
    if (other >= low)
        return other;
    return std::nullopt;
}

} // namespace

QPoint WindowPlacement::popup(const QRect &anchor, QSize popup, const QRect &workArea, Align align, int gap)
{
    const int x = align == Align::trailing ? anchor.right() + 1 - popup.width()
                                           : anchor.left() + (anchor.width() - popup.width()) / 2;
    const int below = anchor.bottom() + 1 + gap;
    const int y = side(below, anchor.top() - gap - popup.height(), popup.height(), workArea.top(),
                       workArea.bottom() + 1)
                      .value_or(below);
    return {within(x, popup.width(), workArea.left(), workArea.right() + 1),
            within(y, popup.height(), workArea.top(), workArea.bottom() + 1)};
}

QRect WindowPlacement::sheet(const QRect &parentContent, QSize asked, const QRect &workArea,
                             const std::optional<QRect> &beside)
{
    const QSize frame = asked.boundedTo(workArea.size());
    std::optional<int> x;
    int y = 0;
    if (beside) {
        x = side(beside->right() + 1 + besideGap, beside->left() - besideGap - frame.width(), frame.width(),
                 workArea.left(), workArea.right() + 1);
        y = beside->center().y() - frame.height() / 2;
    }
    if (!x) {
        x = parentContent.left() + (parentContent.width() - frame.width()) / 2;
        y = std::max(parentContent.top() + (parentContent.height() - frame.height()) / 2,
                     parentContent.top());
    }
    return {QPoint(within(*x, frame.width(), workArea.left(), workArea.right() + 1),
                   within(y, frame.height(), workArea.top(), workArea.bottom() + 1)),
            frame};
}

QPoint WindowPlacement::centred(QSize size, const QRect &workArea)
{
    QRect frame(QPoint(), size);
    frame.moveCenter(workArea.center());
    return {within(frame.left(), size.width(), workArea.left(), workArea.right() + 1),
            within(frame.top(), size.height(), workArea.top(), workArea.bottom() + 1)};
}

QRect WindowPlacement::fitted(const QRect &frame, QSize minimum, const QRect &workArea)
{
    const QSize size = frame.size().boundedTo(workArea.size()).expandedTo(minimum);
    const int x = within(frame.left(), size.width(), workArea.left(), workArea.right() + 1);
    // Taller than the work area: its top edge on it, so the title bar and the menus stay in reach.
    const int y = within(frame.top(), size.height(), workArea.top(), workArea.bottom() + 1);
    return {QPoint(x, y), size};
}

QMargins WindowPlacement::decorations(const QWidget &window)
{
    const QRect client = window.geometry();
    const QRect frame = window.frameGeometry();
    QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                     frame.bottom() - client.bottom());
    // Until the window manager frames the window; the fit is made again once it has.
    if (margins.isNull())
        margins.setTop(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window));
    return margins;
}

QSize WindowPlacement::room(const QWidget &widget)
{
    const QWidget &window = *widget.window();
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    const QMargins frame = decorations(window);
    const QSize besides = &window == &widget ? QSize() : window.size() - widget.size();
    return screen->availableGeometry().size().shrunkBy(frame) - besides.expandedTo(QSize(0, 0));
}

void WindowPlacement::centre(QWidget &window)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen)
        window.move(centred(window.size(), screen->availableGeometry()));
}

namespace {

constexpr const char *keeperName = "popupPlacementKeeper";

// Keeps a popup placed for its anchor whenever its size changes: a layout settles once the popup is
// shown, and a form may grow while it is open (a list of names unfolding in it).
class PlacementKeeper : public QObject
{
public:
    PlacementKeeper(QWidget &popup, const QRect &anchor, WindowPlacement::Align align, int gap)
        : QObject(&popup), m_popup(popup), m_anchor(anchor), m_align(align), m_gap(gap)
    {
        setObjectName(QString::fromLatin1(keeperName));
        popup.installEventFilter(this);
    }

    void place()
    {
        QScreen *screen = QGuiApplication::screenAt(m_anchor.center());
        if (!screen)
            screen = m_popup.screen();
        m_popup.move(
            WindowPlacement::popup(m_anchor, m_popup.size(), screen->availableGeometry(), m_align, m_gap));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_popup && event->type() == QEvent::Resize)
            place();
        return false;
    }

private:
    QWidget &m_popup;
    QRect m_anchor;
    WindowPlacement::Align m_align;
    int m_gap;
};

} // namespace

void WindowPlacement::placePopup(QWidget &popup, const QRect &anchor, Align align, int gap)
{
    // One keeper per popup: placing it again replaces the anchor.
    delete popup.findChild<QObject *>(QString::fromLatin1(keeperName), Qt::FindDirectChildrenOnly);
    popup.adjustSize();
    (new PlacementKeeper(popup, anchor, align, gap))->place();
}
