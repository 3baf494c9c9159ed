#pragma once

#include "mainwindow/HeadingFilter.h"
#include "window/HeadingRules.h"

#include <QWidget>

class GroupedActionFlow;
class MainWindowController;
class PhotoSortButtons;
class QLabel;
class NameAutocomplete;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

// The block at the top of the centre column: title, hint and the summary of folder checking; one
// wrapping toolbar of titled groups (the naming controls of an opened person and the sort of its
// faces; the sort, filters and view controls of the photos; the folder-checking buttons; the
// name-proposals notice; the photos' selection); and the year strip. One toolbar instead of a box per
// row leaves the grid below room for its rows; and where the window is too low for all of its lines
// besides two rows of cards, the toolbar's last lines wait in the menu "Ещё" at the title's end,
// though the photos' sort and the filters in force always stay in sight. Its
// widgets are made once and shown, hidden and relabelled from `HeadingRules` after every change, so
// the name field keeps its focus while the user types.
class HeadingPanel : public QWidget
{
    Q_OBJECT
public:
    static inline const QString slideshowText = QStringLiteral("Слайд-шоу");
    static constexpr int symbolSize = HeadingFilter::symbolSize;

    explicit HeadingPanel(MainWindowController &window, QWidget *parent = nullptr);

    const HeadingContent &content() const { return m_content; }
    // Lets a test find a control by its text.
    QPushButton *button(const QString &text) const;
    NameAutocomplete *nameField() const { return m_nameField; }
    // The toolbar of the groups, for tests of its arrangement.
    GroupedActionFlow *toolbar() const { return m_toolbar; }
    // The button of the menu that holds the controls the toolbar has no room for.
    QPushButton *overflowButton() const { return m_overflow; }
    HeadingFilter *placeFilter() const { return m_placeFilter; }
    HeadingFilter *jointFilter() const { return m_jointFilter; }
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
    // The groups of the toolbar, in its order: an opened person's, the photos', then those of both.
    void addPeopleGroups();
    void addPhotoGroups();
    void addCommonGroups();
    QPushButton *makeOverflowMenu();
    void setUpSlideshowButtons();
    void watchChanges();
    void keepRowsWhole();
    // The height of everything but the toolbar at the panel's `width`.
    int othersHeight(int width) const;
    // The most the toolbar may take at its `toolbarWidth` under the budget.
    int toolbarLimit(int toolbarWidth) const;
    void remeasureLater();
    void showControl(QWidget *control, bool shown);
    QLabel *addGroupTitle(const QString &text, bool startsGroup = true);
    QPushButton *addButton(const QString &text, std::function<void()> action, bool startsGroup = false);

    MainWindowController &m_window;
    HeadingContent m_content;
    bool m_remeasureQueued = false;
    int m_heightBudget = QWIDGETSIZE_MAX;

    QLabel *m_title;
    QLabel *m_hint;
    QPushButton *m_titleMerge;
    GroupedActionFlow *m_toolbar;
    QPushButton *m_overflow;

    QLabel *m_ticked;
    QLabel *m_nameTitle;
    NameAutocomplete *m_nameField;
    QPushButton *m_confirm;
    QPushButton *m_namingMerge;

    QLabel *m_personSortTitle;
    PhotoSortButtons *m_personSort;
    QPushButton *m_pendingJump;
    QPushButton *m_personSlideshow;

    QLabel *m_photoSortTitle;
    PhotoSortButtons *m_photoSort;
    QLabel *m_viewTitle;
    QPushButton *m_joint;
    QPushButton *m_years;
    QPushButton *m_places;
    QPushButton *m_duplicates;
    QPushButton *m_photoSlideshow;
    HeadingFilter *m_placeFilter;
    HeadingFilter *m_jointFilter;
    QPushButton *m_resetYear;
    QLabel *m_selectionTitle;
    QPushButton *m_selectAll;
    QPushButton *m_clearSelection;
    QPushButton *m_toAlbum;
    QPushButton *m_removeFromAlbum;

    QLabel *m_bannerLabel;
    QPushButton *m_showSuggestions;

    QWidget *m_yearStrip;

    QWidget *m_statusLine;
    QProgressBar *m_spinner;
    QLabel *m_statusLabel;
    QPushButton *m_checkChanges;
    QPushButton *m_checkLinks;

    QList<QPushButton *> m_slideshowButtons;
};
