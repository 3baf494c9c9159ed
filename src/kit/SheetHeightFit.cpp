#include "kit/SheetHeightFit.h"

#include "kit/WindowPlacement.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>
#include <algorithm>

void SheetHeightFit::install(QWidget &window)
{
    window.installEventFilter(new SheetHeightFit(window));
}

SheetHeightFit::SheetHeightFit(QWidget &window) : QObject(&window), m_window(window) {}

bool SheetHeightFit::eventFilter(QObject *watched, QEvent *event)
{
    // The layout takes in its items' new hints while handling the request; fit once it has.
    if (watched == &m_window && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) &&
        !m_queued) {
        m_queued = true;
        QMetaObject::invokeMethod(this, &SheetHeightFit::fit, Qt::QueuedConnection);
    }
    return false;
}

void SheetHeightFit::fit()
{
    m_queued = false;
    QLayout *layout = m_window.layout();
    if (!layout || !layout->hasHeightForWidth())
        return;
    // Never past the screen's room: there the sheet's lists give up rows instead.
    const int needed =
        std::min(layout->totalHeightForWidth(m_window.width()), WindowPlacement::room(m_window).height());
    if (needed > m_window.height())
        m_window.resize(m_window.width(), needed);
}
