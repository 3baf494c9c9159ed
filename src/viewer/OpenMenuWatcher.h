#pragma once

#include <QObject>
#include <QSet>

class QMenu;

// Tells when the application's first menu opens and when its last one closes, whichever window or
// control the menu belongs to (a context menu, the menu bar, a pop-up button): the slideshow keeps its
// controls up while the user reads any menu. Submenus count as part of the menu they open from.
class OpenMenuWatcher : public QObject
{
    Q_OBJECT
public:
    explicit OpenMenuWatcher(QObject *parent = nullptr);
    ~OpenMenuWatcher() override;

    bool tracking() const { return !m_open.isEmpty(); }

Q_SIGNALS:
    void trackingChanged(bool tracking);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void closed(QObject *menu);

    QSet<QObject *> m_open;
};
