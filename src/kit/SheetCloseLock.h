#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Keeps a sheet open while `held` answers true: its window's close button and Escape do nothing.
class SheetCloseLock : public QObject
{
    Q_OBJECT
public:
    SheetCloseLock(QWidget &sheet, std::function<bool()> held);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Compared only: the sheet sends events while it is being destroyed.
    const QObject *m_sheet;
    std::function<bool()> m_held;
};
