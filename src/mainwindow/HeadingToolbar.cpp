/*
 * Builds the heading's controls once, in groups inside one wrapping flow, and afterwards only
 * shows, hides, relabels and enables them. Clicks and edits go out to the window's commands, its
 * view or its dispatcher, and nothing here changes a control in answer, save that confirming
 * closes the name list. The new state comes back through show(), which the heading calls with
 * freshly made content on each refresh. The order in which controls are added is their order on
 * the toolbar and in the overflow menu, so moving an add call moves the control in both.
 */
#include "mainwindow/HeadingToolbar.h"

#include "kit/NameAutocomplete.h"
#include "kit/PaletteSymbols.h"
#include "kit/SymbolPainter.h"
#include "mainwindow/GroupedActionFlow.h"
#include "mainwindow/OverflowMenu.h"
#include "mainwindow/PhotoSortButtons.h"
#include "store/Store.h"
#include "window/HeadingRules.h"
#include "window/MainWindowController.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>

// The flow is made without a parent, and the heading puts it into its column, while the controls
// are children of the heading from the start. The three group calls set the toolbar's order:
// people, photos, common. The slideshow buttons are set up last because one comes from the
// people's groups and the other from the photos', and both pointers must be set by then.
HeadingToolbar::HeadingToolbar(MainWindowController &window, QWidget &heading)
    : QObject(&heading), m_window(window), m_heading(heading), m_flow(new GroupedActionFlow)
{
    m_overflow = makeOverflowMenu();
    addPeopleGroups();
    addPhotoGroups();
    addCommonGroups();
    setUpSlideshowButtons();
}

void HeadingToolbar::addPeopleGroups()
{
    // A local reference, yet the handlers below may capture it by reference: they bind to the
    // object it names, not to this function's variable, so they stay valid after the return for as
    // long as the window's commands live. The same holds for the view.
    WindowCommands &commands = m_window.commands();
    ContentView &view = m_window.view();
    // People: the count of ticked faces comes first, so the name field's floating list, which opens
    // under the field, never covers it when the group wraps.
    m_ticked = headingToolbarLabel(&m_heading);
    m_ticked->setForegroundRole(QPalette::PlaceholderText);
    m_flow->addWidget(m_ticked, true);
    // Starts no group, so the count of ticked faces, the title and the name field stand as one
    // group.
    m_nameTitle = addGroupTitle(QStringLiteral("Имя:"), false);
    m_nameField = new NameAutocomplete(&m_heading);
    m_nameField->setFixedWidth(250);
    m_flow->addWidget(m_nameField, false);
    connect(m_nameField, &NameAutocomplete::textEdited, this,
            [&view](const QString &text) { view.setName(text); });
    connect(m_nameField, &NameAutocomplete::submitted, this, [&commands] { commands.confirmOpenedGroup(); });
    // The name is taken: the floating list must not stay over the rows below.
    m_confirm = addButton(QStringLiteral("Подтвердить отмеченные"), [this, &commands] {
        m_nameField->closeList();
        commands.confirmOpenedGroup();
    });
    m_namingMerge =
        addButton(QStringLiteral("Объединить группы…"), [&commands] { commands.showMergePeople(); });

    m_personSortTitle = addGroupTitle(QStringLiteral("Сортировка:"));
    m_personSort = new PhotoSortButtons(&m_heading);
    // A person's photos have an order of their own in the view, apart from the one
    // addPhotoGroups() writes. Both halves are set while one Change is alive, which lasts until
    // the handler ends.
    connect(m_personSort, &PhotoSortButtons::sortChosen, this, [&view](PhotoSort sort) {
        ContentView::Change change(view);
        view.setPersonByDate(sort.byDate);
        view.setPersonAscending(sort.ascending);
    });
    m_flow->addWidget(m_personSort, false);
    // Made without a text, since its title depends on the content; show() fills it in and hides
    // the button when there is none.
    m_pendingJump = addButton(QString(), [&commands] { commands.jumpToPendingFaces(); });
    m_pendingJump->setToolTip(QStringLiteral("Перейти к неподтверждённым лицам в конце списка"));
    // No action is given here: setUpSlideshowButtons() connects the click, together with that of
    // the photos' slideshow button.
    m_personSlideshow = addButton(slideshowText, {}, true);
}

void HeadingToolbar::addPhotoGroups()
{
    WindowCommands &commands = m_window.commands();
    ContentView &view = m_window.view();
    m_photoSortTitle = addGroupTitle(QStringLiteral("Сортировка:"));
    m_photoSort = new PhotoSortButtons(&m_heading);
    connect(m_photoSort, &PhotoSortButtons::sortChosen, this, [&view](PhotoSort sort) {
        ContentView::Change change(view);
        view.setPhotosByDate(sort.byDate);
        view.setPhotosAscending(sort.ascending);
    });
    m_flow->addWidget(m_photoSort, false);

    // What the photos are filtered by follows their order, and stays in sight with it however low
    // the window: the view's buttons and folder checking after them are what waits in "Ещё".
    m_placeFilter = new HeadingFilter(QStringLiteral("Сбросить фильтр места"), true, &m_heading);
    connect(m_placeFilter->resetButton(), &QPushButton::clicked, this,
            [&commands] { commands.resetPlace(); });
    // Each filter starts a group of its own, as does the year's reset, so any of them can be shown
    // without the others.
    m_flow->addWidget(m_placeFilter, true);
    m_jointFilter = new HeadingFilter(QStringLiteral("Сбросить людей"), false, &m_heading);
    connect(m_jointFilter->resetButton(), &QPushButton::clicked, this,
            [&commands] { commands.resetJointPeople(); });
    m_flow->addWidget(m_jointFilter, true);
    m_resetYear = addButton(
        QStringLiteral("Сбросить год"), [&commands] { commands.resetYear(); }, true);

    // The ticked photos' count and actions come next and stay in sight too, but for the album's: ticking
    // a photo must not send "Снять выделение" into "Ещё". Where the group has no line of its own (the
    // narrowest windows), the album's actions wait there rather than take the grid's second row. The
    // room kept for the actions holds the group whole on its line.
    m_selectionTitle = addGroupTitle(QStringLiteral("Отмечено: 0"));
    m_selectAll = addButton(QStringLiteral("Выделить все"), [&commands] { commands.selectAll(); });
    m_clearSelection =
        addButton(QStringLiteral("Снять выделение"), [&commands] { commands.clearSelection(); });
    m_toAlbum = addButton(QStringLiteral("В альбом…"), [&commands] { commands.addCheckedToAlbum(); });
    m_removeFromAlbum =
        addButton(QStringLiteral("Убрать из альбома"), [&commands] { commands.removeCheckedFromAlbum(); });
    // Starting values only: show() sets them anew from the section on every refresh. The button
    // that removes from an album is left out here, as its room also depends on whether an album is
    // open.
    m_flow->setReserved(m_clearSelection, true);
    m_flow->setReserved(m_toAlbum, true);
    for (QWidget *staying :
         std::initializer_list<QWidget *>{m_photoSortTitle, m_photoSort, m_placeFilter, m_jointFilter,
                                          m_resetYear, m_selectionTitle, m_selectAll, m_clearSelection})
        m_flow->setStaysInSight(staying);

    m_viewTitle = addGroupTitle(QStringLiteral("Просмотр:"));
    m_joint = addButton(QString(), [&commands] { commands.showJointPeople(); });
    m_years = addButton(QString(), [&commands] { commands.toggleYears(); });
    m_places = addButton(QStringLiteral("Место съёмки"), [&commands] { commands.showPlaces(); });
    m_duplicates = addButton(QStringLiteral("Дубли…"), [&commands] { commands.showDuplicates(); });
    m_photoSlideshow = addButton(slideshowText, {});
}

void HeadingToolbar::addCommonGroups()
{
    WindowCommands &commands = m_window.commands();
    // Folder checking.
    // The two wrap together: "Проверить связи" alone would take a line of its own.
    m_checkChanges = addButton(
        QStringLiteral("Проверить изменения"), [&commands] { commands.checkChanges(); }, true, true);
    m_checkChanges->setToolTip(QStringLiteral("Найти новые фотографии и обновить сведения о переименованных, "
                                              "перемещённых, изменённых и удалённых файлах"));
    // Its text comes from show(), which keeps the button hidden while the content has no title for
    // it.
    m_checkLinks = addButton(QString(), [&commands] { commands.showMissingFiles(); });

    // The name-proposal notice, in both sections.
    m_bannerLabel = headingToolbarLabel(&m_heading);
    QPalette orange = m_bannerLabel->palette();
    // Only the text colour is replaced, in a copy of the label's palette that has to be set back
    // to take effect.
    orange.setColor(QPalette::WindowText, QColor(255, 149, 0));
    m_bannerLabel->setPalette(orange);
    m_flow->addWidget(m_bannerLabel, true, true);
    m_showSuggestions = addButton(QStringLiteral("Посмотреть"), [&commands] { commands.showSuggestions(); });
}

// Makes the button and its menu but does not place them: the flow shows and hides the button, and
// the heading puts it into the title row.
QPushButton *HeadingToolbar::makeOverflowMenu()
{
    // What the window is too low for waits here, in the toolbar's order.
    auto *more = new QPushButton(QStringLiteral("Ещё"), &m_heading);
    more->setObjectName(QStringLiteral("headingOverflow"));
    more->setToolTip(QStringLiteral("Остальные кнопки: окну не хватает высоты, чтобы показать их все"));
    // The policy is returned by value, so the changed copy must be set again.
    QSizePolicy kept = more->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    more->setSizePolicy(kept);
    auto *menu = new QMenu(more);
    // Filled each time it is about to open, from what is collapsed at that moment, so no change of
    // size or content has to keep the menu up to date while it is closed.
    connect(menu, &QMenu::aboutToShow, this,
            [this, menu] { OverflowMenu::fill(*menu, m_flow->collapsed()); });
    more->setMenu(menu);
    m_flow->setOverflowControl(more);
    return more;
}

// Gives both slideshow buttons the same name, icon and action, and gathers them in the list
// through which show() enables them together. Both must exist before this runs.
void HeadingToolbar::setUpSlideshowButtons()
{
    for (QPushButton *button : {m_photoSlideshow, m_personSlideshow}) {
        button->setObjectName(QStringLiteral("slideshowButton"));
        // The button is captured by value: the loop variable moves on to the next button and is
        // gone when the loop ends, while these functions run later.
        PaletteSymbols::follow(*button, [button] {
            button->setIcon(SymbolPainter::playIcon(HeadingFilter::symbolSize,
                                                    PaletteSymbols::ink(*button, QPalette::ButtonText)));
        });
        connect(button, &QPushButton::clicked, this,
                [this] { m_window.dispatcher().dispatch(KestrelaMenuAction::slideshow); });
        m_slideshowButtons.append(button);
    }
}

// A title keeps with the control added right after it, so that it is not left alone at the end of
// a line. The next add call must therefore be the control it names.
QLabel *HeadingToolbar::addGroupTitle(const QString &text, bool startsGroup)
{
    auto *title = headingToolbarLabel(&m_heading);
    title->setText(text);
    m_flow->addWidget(title, startsGroup, true);
    return title;
}

// Adds the button at the end of the flow as it stands now, so the place of the call decides the
// button's place. An empty action leaves the click unconnected, for the caller to connect later.
QPushButton *HeadingToolbar::addButton(const QString &text, std::function<void()> action, bool startsGroup,
                                       bool keepsWithNext)
{
    auto *button = new QPushButton(text, &m_heading);
    // Calling an empty function throws, so one must not be connected to the click.
    if (action)
        connect(button, &QPushButton::clicked, this, std::move(action));
    m_flow->addWidget(button, startsGroup, keepsWithNext);
    return button;
}

void HeadingToolbar::showControl(QWidget *control, bool shown)
{
    // Through the toolbar, which may keep a control collapsed in its menu.
    m_flow->setShown(control, shown);
}

// Brings every control in line with the content and the view, whatever was shown before, so it may
// run after any change and as often as needed. Visibility goes through showControl(), while texts
// and enabled states are set directly, also on hidden controls, so that a control is already up to
// date when it appears.
void HeadingToolbar::show(const HeadingContent &c)
{
    ContentView &view = m_window.view();
    for (QWidget *naming :
         std::initializer_list<QWidget *>{m_ticked, m_nameTitle, m_nameField, m_confirm, m_namingMerge})
        showControl(naming, c.showsNamingRow);
    m_nameField->setNames(m_window.store().index().nameChoices);
    // Typing has already passed the text to the view through textEdited, so a refresh that follows
    // finds the two equal and leaves the field alone. It is written only when the view's name
    // differs, for instance after it was changed elsewhere.
    if (m_nameField->text() != view.name())
        m_nameField->setText(view.name());
    m_confirm->setEnabled(c.confirmEnabled);
    m_namingMerge->setEnabled(c.mergeEnabled);
    m_ticked->setText(c.tickedText);

    for (QWidget *photos : std::initializer_list<QWidget *>{m_photoSortTitle, m_photoSort, m_viewTitle,
                                                            m_joint, m_years, m_places, m_duplicates,
                                                            m_photoSlideshow, m_selectionTitle, m_selectAll})
        showControl(photos, c.photosSection);
    m_photoSort->setSort(PhotoSort{view.photosByDate(), view.photosAscending()});
    m_joint->setText(c.jointPeopleTitle);
    m_years->setText(c.yearsTitle);
    // The filter needs both the photos' section and a title. Without a title it is hidden and its
    // text emptied, so no earlier place lingers in it; the joint people's filter below works the
    // same way.
    showControl(m_placeFilter, c.photosSection && c.placeTitle.has_value());
    m_placeFilter->setText(c.placeTitle.value_or(QString()));
    showControl(m_jointFilter, c.photosSection && c.jointPeopleNames.has_value());
    m_jointFilter->setText(c.jointPeopleNames.value_or(QString()));
    showControl(m_resetYear, c.photosSection && c.showsResetYear);
    m_selectionTitle->setText(c.selectionTitle);
    m_selectAll->setEnabled(c.selectAllEnabled);
    // Ticking photos shows their actions in room the toolbar keeps for them, so the grid stays put.
    m_flow->setReserved(m_clearSelection, c.photosSection);
    // With no photo ticked in the photos' section, the actions are hidden but reserved, and the
    // first tick shows them in that room. Outside the section the reservation is dropped as well,
    // so they take no room among the people's controls.
    m_flow->setReserved(m_toAlbum, c.photosSection);
    // Room is kept for this one only inside an album; elsewhere it would be a gap that never
    // fills.
    m_flow->setReserved(m_removeFromAlbum, c.photosSection && c.inAlbum);
    showControl(m_clearSelection, c.photosSection && c.showsCheckedActions);
    showControl(m_toAlbum, c.photosSection && c.showsCheckedActions);
    m_toAlbum->setEnabled(c.toAlbumEnabled);
    showControl(m_removeFromAlbum, c.photosSection && c.showsRemoveFromAlbum);
    m_removeFromAlbum->setEnabled(c.removeFromAlbumEnabled);

    for (QWidget *sort : std::initializer_list<QWidget *>{m_personSortTitle, m_personSort, m_personSlideshow})
        showControl(sort, c.showsPersonSortRow);
    m_personSort->setSort(PhotoSort{view.personByDate(), view.personAscending()});
    // Needs the person's sort row as well as a title, so it never stands without the row it
    // belongs to.
    showControl(m_pendingJump, c.showsPersonSortRow && c.pendingJumpTitle.has_value());
    m_pendingJump->setText(c.pendingJumpTitle.value_or(QString()));
    // Asked once for both buttons: with no photos to play, neither can be pressed, whichever
    // section is shown.
    const bool canPlay = !m_window.dispatcher().slideshowPhotos().isEmpty();
    // The constant view of the list keeps the loop from detaching, that is copying, a shared Qt
    // list.
    for (QPushButton *button : std::as_const(m_slideshowButtons))
        button->setEnabled(canPlay);

    // The notice and its button hang on the same condition, so neither appears without the other.
    showControl(m_bannerLabel, c.suggestionsBanner.has_value());
    showControl(m_showSuggestions, c.suggestionsBanner.has_value());
    m_bannerLabel->setText(c.suggestionsBanner.value_or(QString()));

    showControl(m_checkChanges, c.showsStatusPanel);
    m_checkChanges->setEnabled(c.checkChangesEnabled);
    // Without a title for it, only the button that checks for changes is left of this group.
    showControl(m_checkLinks, c.showsStatusPanel && c.checkLinksTitle.has_value());
    m_checkLinks->setText(c.checkLinksTitle.value_or(QString()));
}
