#pragma once

#include "mainwindow/HeadingFilter.h"

#include <QList>
#include <QObject>
#include <functional>

class GroupedActionFlow;
class MainWindowController;
class NameAutocomplete;
class PhotoSortButtons;
class QLabel;
class QPushButton;
class QWidget;
struct HeadingContent;

// The controls of the heading's one wrapping toolbar, in its order: an opened person's (ticked count,
// name field, confirm, merge; the sort of its faces, the jump to pending faces, the slideshow), the
// photos' (sort, the filters in force, "Сбросить год", the ticked photos' count and actions; the view's
// buttons), folder checking and the name-proposal notice. Made once into their `GroupedActionFlow` as
// children of the heading, and shown, hidden and relabelled from `HeadingContent` after every change,
// so the name field keeps its focus while the user types. The menu "Ещё" of what the flow has no room
// for is made here too; the heading places it.
class HeadingToolbar : public QObject
{
    Q_OBJECT
public:
    static inline const QString slideshowText = QStringLiteral("Слайд-шоу");

    HeadingToolbar(MainWindowController &window, QWidget &heading);

    // The flow the heading puts in its column (the column owns it once added).
    GroupedActionFlow *flow() const { return m_flow; }
    QPushButton *overflowButton() const { return m_overflow; }
    NameAutocomplete *nameField() const { return m_nameField; }
    HeadingFilter *placeFilter() const { return m_placeFilter; }
    HeadingFilter *jointFilter() const { return m_jointFilter; }

    void show(const HeadingContent &content);

private:
    void addPeopleGroups();
    void addPhotoGroups();
    void addCommonGroups();
    QPushButton *makeOverflowMenu();
    void setUpSlideshowButtons();
    void showControl(QWidget *control, bool shown);
    QLabel *addGroupTitle(const QString &text, bool startsGroup = true);
    QPushButton *addButton(const QString &text, std::function<void()> action, bool startsGroup = false,
                           bool keepsWithNext = false);

    MainWindowController &m_window;
    QWidget &m_heading;
    GroupedActionFlow *m_flow;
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

    QPushButton *m_checkChanges;
    QPushButton *m_checkLinks;

    QList<QPushButton *> m_slideshowButtons;
};
