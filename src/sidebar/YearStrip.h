#pragma once

#include "sidebar/YearStripRules.h"

#include <QList>
#include <QWidget>

class MainWindowController;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;

// The row of year buttons over the photos the grid would show without its year and place filters,
// with the help line under it. It only sets the window's year; its buttons are made again only when
// the entries change, and nothing is counted while it is hidden.
class YearStrip : public QWidget
{
    Q_OBJECT
public:
    explicit YearStrip(MainWindowController &window, QWidget *parent = nullptr);

    const QList<YearStripRules::Entry> &entries() const { return m_entries; }
    QList<QPushButton *> buttons() const { return m_buttons; }
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();

    MainWindowController &m_window;
    QScrollArea *m_scroll;
    QWidget *m_row;
    QHBoxLayout *m_rowLayout;
    QLabel *m_help;
    QList<YearStripRules::Entry> m_entries;
    QList<QPushButton *> m_buttons;
};
