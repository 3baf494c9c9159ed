#pragma once

#include <QObject>
#include <functional>

class QAbstractButton;
class QWidget;

// Keeps a sheet open while `held` answers true: its window's close button and Escape do nothing.
class SheetCloseLock : public QObject
{
    Q_OBJECT
public:
    SheetCloseLock(QWidget &sheet, std::function<bool()> held);

    // The rule every sheet with its own "Отмена" or "Закрыть" keeps: Escape and the window's close
    // button do what that button does, and nothing while it is disabled (a command of the sheet runs
    // and the sheet must see its answer).
    static void whileDisabled(QWidget &sheet, QAbstractButton &closeButton);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Compared only: the sheet sends events while it is being destroyed.
    const QObject *m_sheet;
    std::function<bool()> m_held;
};
