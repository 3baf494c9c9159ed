#include "kit/PopupPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// `start` moved so that [start, start + length) lies in [low, high); the low end wins when it cannot.
int within(int start, int length, int low, int high)
{
    return std::max(low, std::min(start, high - length));
}

} // namespace

QPoint PopupPlacement::position(const QRect &anchor, QSize popup, const QRect &screen, Align align, int gap)
{
    const int x = align == Align::trailing ? anchor.right() + 1 - popup.width()
                                           : anchor.left() + (anchor.width() - popup.width()) / 2;
    int y = anchor.bottom() + 1 + gap;
    const int above = anchor.top() - gap - popup.height();
    if (y + popup.height() > screen.bottom() + 1 && above >= screen.top())
        y = above;
    return {within(x, popup.width(), screen.left(), screen.right() + 1),
            within(y, popup.height(), screen.top(), screen.bottom() + 1)};
}

namespace {

constexpr const char *keeperName = "popupPlacementKeeper";

// Keeps a popup placed for its anchor whenever its size changes: a layout settles once the popup is
// shown, and a form may grow while it is open (a list of names unfolding in it).
class PlacementKeeper : public QObject
{
public:
    PlacementKeeper(QWidget &popup, const QRect &anchor, PopupPlacement::Align align, int gap)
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
            PopupPlacement::position(m_anchor, m_popup.size(), screen->availableGeometry(), m_align, m_gap));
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
    PopupPlacement::Align m_align;
    int m_gap;
};

} // namespace

void PopupPlacement::place(QWidget &popup, const QRect &anchor, Align align, int gap)
{
    // One keeper per popup: placing it again replaces the anchor.
    delete popup.findChild<QObject *>(QString::fromLatin1(keeperName), Qt::FindDirectChildrenOnly);
    popup.adjustSize();
    (new PlacementKeeper(popup, anchor, align, gap))->place();
}
