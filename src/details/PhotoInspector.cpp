/*
 * Shows the selected photo's file summary, faces and metadata in a scrolling column and starts the
 * commands on them. Store signals and local changes lead to refreshNow(), mostly through a queued
 * call; it computes m_content from the store, the photo and the drawing flag, then rebuilds the
 * body and refills the tags from it. The body's widgets are thrown away at each rebuild, so
 * whatever must outlast one, such as the place choices, the open tags section or the editor sheet,
 * is held outside it. Button handlers read m_content when they are clicked.
 */
#include "details/PhotoInspector.h"

#include "details/FileMetadataView.h"
#include "details/InspectorIcons.h"
#include "details/InspectorLabels.h"
#include "details/InspectorTagsSection.h"
#include "details/MetadataSummary.h"
#include "kit/ClassicPalette.h"
#include "kit/HairlineDivider.h"
#include "kit/PaletteSymbols.h"
#include "kit/PlainLabel.h"
#include "kit/SheetWindow.h"
#include "model/CatalogIndex.h"
#include "model/UncertainTexts.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The faces section is given the member m_actions, because the parameter has already been moved
// from. This relies on m_actions being declared before m_faces in the class, as members are
// initialised in that order.
PhotoInspector::PhotoInspector(Store &store, PhotoInspectorActions actions, QWidget *parent)
    : QWidget(parent), m_store(store), m_actions(std::move(actions)),
      m_faces(new InspectorFacesSection(store, m_actions, *this))
{
    setObjectName(QStringLiteral("inspector"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClassicPalette::of(*this).inspector());
    setPalette(pal);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    addHeader(*column);
    column->addWidget(hairlineDivider(this));

    m_choosePhoto = InspectorLabels::text(QStringLiteral("Выбери фотографию"), this, true);
    m_choosePhoto->setAlignment(Qt::AlignCenter);
    column->addWidget(m_choosePhoto, 1);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    // The content takes the column's width, whatever its controls would like.
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_scrollColumn = new QVBoxLayout(content);
    m_scrollColumn->setContentsMargins(10, 10, 10, 10);
    m_scrollColumn->setSpacing(9);

    // The tags section sits beside the rebuilt body, not inside it, so a refresh leaves its search
    // field and focus alone. rebuildBody() inserts the body at index 0, which keeps it above the
    // tags.
    m_tags = new InspectorTagsSection(content);
    m_scrollColumn->addWidget(m_tags);
    m_scrollColumn->addStretch(1);
    m_scroll->setWidget(content);
    column->addWidget(m_scroll, 1);

    for (auto signal : {&Store::dataChanged, &Store::metadataChanged, &Store::busyChanged})
        connect(&store, signal, this, &PhotoInspector::scheduleRefresh);
    // The first refresh needs the scroll area, its column, the prompt label and the tags section,
    // so it comes after all of them are made.
    refreshNow();
}

void PhotoInspector::addHeader(QVBoxLayout &column)
{
    auto *header = new QHBoxLayout;
    header->setContentsMargins(10, 10, 10, 10);
    // The column has no spacing of its own to pass down: the symbol keeps a gap from the title.
    header->setSpacing(6);
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Сведения"));
    PaletteSymbols::follow(*icon, [icon] {
        icon->setPixmap(InspectorIcons::icon(InspectorIcons::Symbol::info, 18,
                                             PaletteSymbols::ink(*icon, QPalette::WindowText))
                            .pixmap(18, 18));
    });
    header->addWidget(icon);
    auto *title = InspectorLabels::text(QStringLiteral("Сведения"), this, false, 16, QFont::DemiBold);
    title->setTextInteractionFlags(Qt::NoTextInteraction);
    header->addWidget(title);
    header->addStretch(1);
    auto *close = new QToolButton(this);
    close->setAutoRaise(true);
    PaletteSymbols::follow(*close, [close] {
        close->setIcon(InspectorIcons::icon(InspectorIcons::Symbol::close, 16,
                                            PaletteSymbols::ink(*close, QPalette::WindowText)));
    });
    close->setToolTip(QStringLiteral("Закрыть сведения"));
    close->setAccessibleName(QStringLiteral("Закрыть сведения"));
    close->setObjectName(QStringLiteral("Закрыть сведения"));
    connect(close, &QToolButton::clicked, this, [this] { m_actions.close(); });
    header->addWidget(close);
    column.addLayout(header);
}

PhotoInspector::~PhotoInspector()
{
    // The popover and the sheet are windows of their own.
    delete m_faces;
    // The pointer is null once the sheet was closed and deleted itself, and deleting null does
    // nothing.
    delete m_editorSheet;
}

void PhotoInspector::setPhotoID(const std::optional<QString> &photoID)
{
    // Setting the same photo again must not throw away the user's search, map position or source
    // choice.
    if (photoID == m_photoID)
        return;
    m_photoID = photoID;
    // A new photo starts the per-photo choices afresh; the map style stays.
    m_tags->reset();
    m_place.reset();
    m_faces->closePopover();
    // This comes after the resets, so the new body is built from fresh choices, and runs at once,
    // so content() describes the new photo on return. A refresh still queued from before then
    // finds its flag cleared and does nothing.
    refreshNow();
}

void PhotoInspector::setDrawingFace(bool drawing)
{
    if (drawing == m_drawingFace)
        return;
    m_drawingFace = drawing;
    scheduleRefresh();
}

QWidget *PhotoInspector::control(const QString &name) const
{
    // Visibility is asked relative to the inspector, so the search works even while the inspector
    // itself is not on screen. It also passes over an old body that rebuildBody() has hidden but
    // that is not deleted yet. The first match wins.
    for (QWidget *widget : findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(const_cast<PhotoInspector *>(this)))
            continue;
        const auto *label = qobject_cast<const QLabel *>(widget);
        if (widget->objectName() == name || widget->accessibleName() == name ||
            (label && label->text() == name))
            return widget;
    }
    return nullptr;
}

void PhotoInspector::scheduleRefresh()
{
    // Several signals in one turn of the event loop end in a single rebuild.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    // Controls are rebuilt after the event that changed the state, never under a button's own click.
    QTimer::singleShot(0, this, [this] {
        // A direct refreshNow() in the meantime has cleared the flag, and a second rebuild would
        // only repeat it.
        if (m_refreshQueued)
            refreshNow();
    });
}

void PhotoInspector::refreshNow()
{
    // Cleared before the work, so a change announced during the rebuild can queue another refresh.
    // The content is computed next because the popover, the body and the tags all depend on it.
    m_refreshQueued = false;
    m_content =
        InspectorContent::of({m_store.index(), m_store.metadata(), m_photoID, m_store.busy(), m_drawingFace});
    m_faces->keepPopover(m_content);
    rebuildBody();
    refreshTags();
}

void PhotoInspector::rebuildBody()
{
    // Read before the old body goes, since a scroll bar limits its value to its range and shorter
    // content could lower it.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    if (m_body) {
        // Hidden at once, so the old body does not appear beside the new one, but deleted later,
        // as one of its own controls may still be handling an event. m_body is a QPointer and
        // turns null by itself when no new body replaces it.
        m_body->hide();
        m_body->deleteLater();
    }
    const bool hasPhoto = m_content.photo.has_value();
    m_choosePhoto->setVisible(!hasPhoto);
    m_scroll->setVisible(hasPhoto);
    if (!hasPhoto)
        return;
    // Set before the sections are added, because addFileSummary() and addMetadata() take m_body as
    // the parent of their widgets.
    m_body = new QWidget(m_scroll->widget());
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    addFileSummary(*column);
    column->addWidget(hairlineDivider(m_body));
    m_faces->add(*column, m_body, m_content);
    column->addWidget(hairlineDivider(m_body));
    addMetadata(*column);
    m_scrollColumn->insertWidget(0, m_body);
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_body->show();
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

void PhotoInspector::addFileSummary(QVBoxLayout &column)
{
    const Photo &photo = *m_content.photo;
    auto *summary = new QVBoxLayout;
    summary->setSpacing(5);
    summary->addWidget(InspectorLabels::text(m_content.fileName, m_body, false, 15, QFont::DemiBold));
    summary->addWidget(InspectorLabels::text(m_content.sizeLine, m_body, true));
    if (!m_content.damage.isEmpty()) {
        QLabel *damage = InspectorLabels::text(m_content.damage, m_body);
        damage->setObjectName(QStringLiteral("fileDamage"));
        QPalette orange = damage->palette();
        orange.setColor(QPalette::WindowText, QColor(255, 149, 0));
        damage->setPalette(orange);
        summary->addWidget(damage);
    }
    QLabel *path = InspectorLabels::text(photo.path, m_body, true);
    path->setObjectName(QStringLiteral("photoPath"));
    path->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(path, &QLabel::customContextMenuRequested, this, [this, path](const QPoint &at) {
        QMenu menu(path);
        QAction *reveal = menu.addAction(QStringLiteral("Показать в файловом менеджере"));
        reveal->setEnabled(m_content.revealEnabled);
        if (menu.exec(path->mapToGlobal(at)) == reveal && m_content.photo)
            m_actions.reveal(m_content.photo->path);
    });
    summary->addWidget(path);
    auto *dates = new QGridLayout;
    dates->setHorizontalSpacing(8);
    dates->setVerticalSpacing(5);
    for (int i = 0; i < m_content.dates.size(); ++i) {
        dates->addWidget(InspectorLabels::text(m_content.dates[i].label + u':', m_body, true), i, 0);
        QLabel *value = InspectorLabels::text(m_content.dates[i].value, m_body);
        // The value carries the label's text as its name, while the visible label ends in a colon.
        // control() asked for the plain label therefore finds the value and not the caption.
        value->setObjectName(m_content.dates[i].label);
        dates->addWidget(value, i, 1);
    }
    dates->setColumnStretch(1, 1);
    summary->addLayout(dates);
    column.addLayout(summary);
}

void PhotoInspector::addMetadata(QVBoxLayout &column)
{
    auto *section = new QVBoxLayout;
    section->setSpacing(6);
    section->addWidget(
        InspectorLabels::text(QStringLiteral("Метаданные"), m_body, false, 14, QFont::DemiBold));
    switch (m_content.metadataState) {
    case InspectorContent::MetadataState::shown: {
        // The shown state has to come with both metadata and a photo, since both are dereferenced
        // in this branch.
        const FileMetadata &metadata = *m_content.metadata;
        auto *rows = new QVBoxLayout;
        rows->setSpacing(5);
        for (const MetadataSummaryRow &row :
             MetadataSummary::rows(metadata, MetadataTagTable(metadata.allTags)))
            rows->addWidget(InspectorLabels::detailRow(row, m_body));
        const QString uncertain = UncertainTexts::note(metadata);
        if (!uncertain.isEmpty()) {
            QLabel *note = InspectorLabels::text(uncertain, m_body, true);
            note->setObjectName(QStringLiteral("uncertainTexts"));
            rows->addWidget(note);
        }
        section->addLayout(rows);
        // The rebuild is queued and not run directly, because the choice comes from a control
        // inside the body that the rebuild replaces.
        m_place.add(*section, m_body, metadata, m_content.photo->id, [this] { scheduleRefresh(); });
        break;
    }
    case InspectorContent::MetadataState::reading: {
        // Aligned, so its narrow width does not narrow the whole section's layout: the section's
        // wrapping rows would be measured at that width and squeeze the rows above.
        section->addWidget(busyIndicator(m_body, 80), 0, Qt::AlignLeft);
        break;
    }
    case InspectorContent::MetadataState::unavailable:
        section->addWidget(InspectorLabels::text(QStringLiteral("Сведения пока недоступны."), m_body, true));
        break;
    case InspectorContent::MetadataState::driveOffline:
        section->addWidget(InspectorLabels::text(
            QStringLiteral("Подключи диск с оригиналом, чтобы прочитать метаданные."), m_body, true));
        break;
    }

    // Both buttons are added in every metadata state; only whether they are enabled varies.
    QPushButton *edit = InspectorLabels::smallButton(QStringLiteral("Редактировать метаданные"), m_body);
    edit->setEnabled(m_content.editEnabled);
    connect(edit, &QPushButton::clicked, this, &PhotoInspector::openEditor);
    section->addWidget(edit);
    QPushButton *reread = InspectorLabels::smallButton(QStringLiteral("Перечитать из файла"), m_body);
    reread->setEnabled(m_content.rereadEnabled);
    connect(reread, &QPushButton::clicked, this, [this] {
        // Checked again at the click, so the command goes to the photo m_content describes now and
        // only while rereading is allowed.
        if (m_content.photo && m_content.rereadEnabled)
            m_store.run({Command::metadata, m_content.photo->id});
    });
    section->addWidget(reread);
    column.addLayout(section);
}

void PhotoInspector::refreshTags()
{
    const std::optional<FileMetadata> &metadata = m_content.metadata;
    const bool hasTags = m_content.photo && metadata && metadata->allTags;
    // An empty list hides the section, which covers no photo, metadata not read yet and metadata
    // without raw tags alike.
    m_tags->setTags(hasTags ? *metadata->allTags : QList<MetadataItem>{});
}

void PhotoInspector::openEditor()
{
    if (!m_content.photo || !m_content.editEnabled)
        return;
    const QString photoID = m_content.photo->id;
    // This comes before the check for an open sheet, so the button still asks for a fresh read
    // when the editor is already up.
    if (m_content.editReadsFirst)
        m_store.run({Command::metadata, photoID});
    // One sheet at a time: while it is open a further click opens no second one, and setPhotoID()
    // does not touch it. Deletion on close, set below, makes the QPointer null again, which lets
    // the next click open a new sheet.
    if (m_editorSheet)
        return;
    m_editorSheet = SheetWindow::make(window(), QStringLiteral("Сведения и метаданные"));
    m_editorSheet->setAttribute(Qt::WA_DeleteOnClose);
    auto *view = new FileMetadataView(m_store, photoID, *m_editorSheet, m_editorSheet);
    view->setPlacesSettings(m_actions.placesSettings);
    SheetWindow::column(*m_editorSheet).addWidget(view);
    SheetWindow::open(*m_editorSheet);
}
