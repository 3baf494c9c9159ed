#pragma once

#include <QObject>

class QWidget;

// Keeps a window at least as tall as its content needs at its width. Qt gives a window whose layout
// holds height-for-width items (word-wrapped labels) no minimum height, so a text that grows after
// the window was shown would be squeezed over its neighbours instead of making the window taller.
class SheetHeightFit : public QObject
{
public:
    static void install(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SheetHeightFit(QWidget &window);
    void fit();

    QWidget &m_window;
    bool m_queued = false;
};
