/*
 * Builds the face part of the inspector column from a ready InspectorContent. Clicks go to the
 * callbacks in the actions, except for ignoring unknown faces, which runs a store command. The
 * widgets made by add belong to the parent it is given, while the popover for naming a face hangs
 * on the inspector, so a rebuilt column does not take it away. The id of the face being named
 * links the two: keepPopover looks for it in new content and closes the popover when it is gone.
 */
#include "details/InspectorFacesSection.h"

#include "details/InspectorContent.h"
#include "details/InspectorIcons.h"
#include "details/InspectorLabels.h"
#include "details/PhotoInspector.h"
#include "kit/ElidedLineLabel.h"
#include "kit/PaletteSymbols.h"
#include "kit/Thumb.h"
#include "kit/WindowPlacement.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// The store and the actions are kept by reference and read at each click, so both must outlive the
// section. As a child of `popoverParent`, the section is deleted with it.
InspectorFacesSection::InspectorFacesSection(Store &store, const PhotoInspectorActions &actions,
                                             QWidget &popoverParent)
    : QObject(&popoverParent), m_store(store), m_actions(actions), m_popoverParent(popoverParent)
{
}

// The guarded pointer is null once a closed popover has been deleted, and deleting null does
// nothing.
InspectorFacesSection::~InspectorFacesSection()
{
    // The popover is a window of its own.
    delete m_popover;
}

void InspectorFacesSection::keepPopover(const InspectorContent &content)
{
    if (!m_editingFaceID)
        return;
    // Faces are compared by id, since a row's number can change when the list is sorted again.
    // Content without a photo has no faces, so it closes the popover too.
    const bool stillThere = std::any_of(content.faces.cbegin(), content.faces.cend(),
                                        [this](const auto &row) { return row.face.id == *m_editingFaceID; });
    if (!stillThere)
        closePopover();
}

void InspectorFacesSection::add(QVBoxLayout &column, QWidget *parent, const InspectorContent &content)
{
    auto *faces = new QVBoxLayout;
    faces->setSpacing(6);
    faces->addWidget(
        InspectorLabels::text(QStringLiteral("Лица на фотографии"), parent, false, 14, QFont::DemiBold));

    QPushButton *add = InspectorLabels::smallButton(content.addFaceTitle, parent);
    add->setEnabled(content.addFaceEnabled);
    connect(add, &QPushButton::clicked, this, [this] { m_actions.addFace(); });
    faces->addWidget(add);
    QPushButton *ignore =
        InspectorLabels::smallButton(QStringLiteral("Не распознавать неопознанные лица"), parent);
    ignore->setToolTip(
        QStringLiteral("Подписанные лица останутся. Остальные можно вернуть к распознаванию из "
                       "раздела «Не распознавать»."));
    ignore->setEnabled(content.ignoreUnknownEnabled);
    // Read again at the click: the store may have turned busy since the column was built.
    m_content = &content;
    // Only the address of the content is kept: the object must live as long as this button can be
    // clicked, and what is written into it later is what the click sees, the photo id included.
    connect(ignore, &QPushButton::clicked, this, [this] {
        if (m_content->photo && m_content->ignoreUnknownEnabled)
            m_store.run({Command::ignoreUnknownPhoto, m_content->photo->id});
    });
    faces->addWidget(ignore);
    if (content.drawingHint)
        faces->addWidget(InspectorLabels::text(QStringLiteral("Обведи лицо на фотографии."), parent, true));
    if (content.faces.isEmpty())
        faces->addWidget(InspectorLabels::text(QStringLiteral("Отмеченных лиц нет"), parent, true));

    for (const InspectorFaceRow &row : content.faces)
        faces->addLayout(faceLine(row, parent, content.renameEnabled));
    column.addLayout(faces);
}

// The returned layout has no parent yet; add gives it one by putting it into the column. The
// widgets belong to `parent` from the start.
QHBoxLayout *InspectorFacesSection::faceLine(const InspectorFaceRow &row, QWidget *parent, bool renameEnabled)
{
    auto *line = new QHBoxLayout;
    line->setSpacing(7);
    auto *thumbButton = new QToolButton(parent);
    thumbButton->setAutoRaise(true);
    thumbButton->setFixedSize(34, 34);
    thumbButton->setToolTip(row.thumbToolTip);
    thumbButton->setAccessibleName(row.thumbAccessibleName);
    // Margins of 1 on each side of the 34-pixel button leave exactly the 32 pixels of the
    // thumbnail.
    auto *thumbLayout = new QVBoxLayout(thumbButton);
    thumbLayout->setContentsMargins(1, 1, 1, 1);
    auto *thumb = new Thumb(row.face.thumb, true, thumbButton);
    // The thumbnail covers almost the whole button; without this it would be the target of the
    // clicks meant for the button.
    thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
    thumb->setFixedSize(32, 32);
    thumbLayout->addWidget(thumb);
    // The row is captured by value, because the list it comes from may be replaced before the
    // click.
    connect(thumbButton, &QToolButton::clicked, this, [this, row] {
        if (row.opensPhoto)
            m_actions.openFace(row.face);
        else
            m_actions.openPerson(row.personToOpen);
    });
    line->addWidget(thumbButton);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // One line, cut with its whole text in a tooltip: a name of one long word neither widens the
    // column nor runs off its edge.
    auto *name = new ElidedLineLabel(parent);
    QFont medium = name->font();
    medium.setWeight(QFont::Medium);
    name->setFont(medium);
    name->setFullText(row.shownName);
    texts->addWidget(name);
    if (row.status)
        texts->addWidget(InspectorLabels::text(*row.status, parent, true, 11));
    // The texts take all the spare width, which keeps the pencils of all rows at the right edge.
    line->addLayout(texts, 1);

    auto *pencil = new QToolButton(parent);
    pencil->setAutoRaise(true);
    pencil->setFixedSize(28, 28);
    // The icon is a picture in one fixed colour, so it is drawn inside a callback that can run
    // again and take the ink from the palette of that moment.
    PaletteSymbols::follow(*pencil, [pencil] {
        pencil->setIcon(InspectorIcons::icon(InspectorIcons::Symbol::pencil, 16,
                                             PaletteSymbols::ink(*pencil, QPalette::WindowText)));
    });
    pencil->setToolTip(QStringLiteral("Изменить имя"));
    pencil->setAccessibleName(row.renameAccessibleName);
    pencil->setEnabled(renameEnabled);
    // The pencil goes along as the anchor that the popover is placed against.
    connect(pencil, &QToolButton::clicked, this, [this, row, pencil] { openPopover(row, pencil); });
    line->addWidget(pencil);
    return line;
}

void InspectorFacesSection::openPopover(const InspectorFaceRow &row, QWidget *anchor)
{
    // An earlier popover closes first, even when there is no editor to open in its place.
    closePopover();
    if (!m_actions.faceNameEditor)
        return;
    m_editingFaceID = row.face.id;
    auto *popover = new QFrame(&m_popoverParent, Qt::Popup);
    // A popup also closes when the user clicks outside it. Deleting on close makes that end the
    // same way as closePopover, and m_popover becomes null by itself.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(popover);
    // The name list opens inside the form: the popover grows with it and shrinks back, as the viewer's.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The editor may report that it is done after the popover has gone; the guard is null by then
    // and the call does nothing.
    QPointer<QFrame> guard(popover);
    layout->addWidget(m_actions.faceNameEditor(
        row.face.id,
        [guard] {
            if (guard)
                guard->close();
        },
        popover));
    connect(popover, &QObject::destroyed, this, [this] { m_editingFaceID.reset(); });
    m_popover = popover;
    // The popover is a top-level window, so the anchor's rectangle is given in screen coordinates.
    // It is placed before it is shown, so it does not appear elsewhere first.
    WindowPlacement::placePopup(*popover, QRect(anchor->mapToGlobal(QPoint()), anchor->size()),
                                WindowPlacement::Align::trailing);
    popover->show();
}

// May be called with no popover open; then only the id is cleared.
void InspectorFacesSection::closePopover()
{
    m_editingFaceID.reset();
    if (m_popover)
        m_popover->close();
}
