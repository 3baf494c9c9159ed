#pragma once

#include "mainwindow/HeadingFilter.h"
#include "window/HeadingRules.h"

#include <QWidget>

class ElidedLineLabel;
class GroupedActionFlow;
class HeadingToolbar;
class MainWindowController;
class QLabel;
class NameAutocomplete;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

// The block at the top of the centre column: title, hint and the summary of folder checking; one
// wrapping toolbar of titled groups (`HeadingToolbar`); and the year strip. One toolbar instead of a
// box per row leaves the grid below room for its rows; and where the window is too low for all of its
// lines besides two rows of cards, the toolbar's last lines wait in the menu "Ещё" at the title's end,
// though the photos' sort and the filters in force always stay in sight: the panel tells the toolbar
// what its height budget leaves it, and keeps its own minimum at what its wrapped rows need. Its
// widgets are made once and shown, hidden and relabelled from `HeadingRules` after every change.
class HeadingPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int symbolSize = HeadingFilter::symbolSize;

    explicit HeadingPanel(MainWindowController &window, QWidget *parent = nullptr);

    const HeadingContent &content() const { return m_content; }
    // Lets a test find a control by its text.
    QPushButton *button(const QString &text) const;
    ElidedLineLabel *title() const { return m_title; }
    NameAutocomplete *nameField() const;
    // The toolbar of the groups, for tests of its arrangement.
    GroupedActionFlow *toolbar() const;
    // The button of the menu that holds the controls the toolbar has no room for.
    QPushButton *overflowButton() const;
    HeadingFilter *placeFilter() const;
    HeadingFilter *jointFilter() const;
    // The most the panel may take of its column's height; its toolbar collapses controls to keep to it.
    void setHeightBudget(int height);
    // Its height at the present width were the budget as small as can be: the title and the toolbar's
    // first line with "Ещё". What a lower window leaves it, it makes do with.
    int leastHeight() const;

    void refresh();
    // The height its wrapped texts need at the present width, so the pane below never squeezes it.
    QSize sizeHint() const override;

Q_SIGNALS:
    // The height its rows need at the present width changed; it is the panel's minimum height.
    void neededHeightChanged();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The title with the menu "Ещё" beside it, the hint and the summary of folder checking.
    void addTitleBlock(QVBoxLayout &column);
    void watchChanges();
    void keepRowsWhole();
    // The height of everything but the toolbar at the panel's `width`.
    int othersHeight(int width) const;
    // The most the toolbar may take at its `toolbarWidth` under the budget.
    int toolbarLimit(int toolbarWidth) const;
    void remeasureLater();

    MainWindowController &m_window;
    HeadingContent m_content;
    bool m_remeasureQueued = false;
    int m_heightBudget = QWIDGETSIZE_MAX;

    ElidedLineLabel *m_title;
    ElidedLineLabel *m_hint;
    QPushButton *m_titleMerge;
    HeadingToolbar *m_toolbar;
    QWidget *m_yearStrip;
    QWidget *m_statusLine;
    QProgressBar *m_spinner;
    ElidedLineLabel *m_statusLabel;
};
