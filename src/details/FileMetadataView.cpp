/*
 * Builds the metadata sheet for one photo and keeps it in step with the store. User edits go into
 * m_draft and then refresh(), which recomputes the whole sheet state and applies it to the
 * widgets. Store signals go to followStore(), which reloads the draft only when a new reading of
 * this photo has arrived, and then refreshes. save() turns the draft into a change object and
 * sends it to the store as a command; the draft is replaced only by a later reading.
 */
#include "details/FileMetadataView.h"

#include "kit/DesignFont.h"
#include "kit/MetadataTextField.h"
#include "kit/PlainLabel.h"
#include "kit/SheetCloseLock.h"
#include "map/ShootingPlaceEditor.h"
#include "model/UncertainTexts.h"
#include "store/BackendProtocol.h"
#include "store/OwnCommandStatus.h"
#include "store/Store.h"

#include <QDialog>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// A field never narrower than its hint, in whatever font it is given: a field of the usual width
// cuts "ГГГГ или ДД.ММ.ГГГГ" to "ГГГГ или ДД.ММ.…".
class HintWideLineEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

    QSize sizeHint() const override { return hintWide(QLineEdit::sizeHint()); }
    QSize minimumSizeHint() const override { return hintWide(QLineEdit::minimumSizeHint()); }

private:
    QSize hintWide(QSize size) const
    {
        // What the style's frame takes of the width, measured on a wide field; then the two pixels
        // the field keeps on either side of its text.
        QStyleOptionFrame option;
        initStyleOption(&option);
        option.rect = QRect(0, 0, 1000, size.height());
        // The probe rectangle is 1000 wide, so whatever the contents rectangle lacks is the frame:
        // contents of 990 give a frame of 10.
        const int frame = 1000 - style()->subElementRect(QStyle::SE_LineEditContents, &option, this).width();
        const QMargins margins = textMargins();
        // The exact width, rounded up: rounded to the nearest pixel the hint may still be elided.
        const int needed = frame + margins.left() + margins.right() + 4 +
                           int(std::ceil(QFontMetricsF(font()).horizontalAdvance(placeholderText())));
        size.setWidth(std::max(size.width(), needed));
        return size;
    }
};

// Returns a box with the label above the field. Adding the field to the box's layout reparents it,
// so the box owns it afterwards whatever parent it was created with. The accessible name is set by
// hand because the label is not tied to the field as its buddy.
QWidget *labelledField(const QString &label, QLineEdit *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    // One line each, so that both fields of the row stand at the same height.
    QLabel *title = plainLabel(label, box);
    title->setWordWrap(false);
    column->addWidget(title);
    column->addWidget(field);
    field->setAccessibleName(label);
    return box;
}

} // namespace

FileMetadataView::FileMetadataView(Store &store, const QString &photoID, QDialog &sheet, QWidget *parent)
    : QWidget(parent), m_store(store), m_photoID(photoID), m_sheet(&sheet),
      m_saveStatus(new OwnCommandStatus(store, this))
{
    sheet.setFixedSize(650, 650);
    // The sheet's texts are sized in pixels like its frame: 17 for every text that sets no size.
    setFont(DesignFont::pixels(font(), 17));
    // While the store works the sheet stays, whichever way the user tries to close it.
    new SheetCloseLock(sheet, [&store] { return store.busy(); });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(plainPixelLabel(QStringLiteral("Сведения и метаданные"), this, 23, QFont::DemiBold));

    // The pages must be added in this order: refresh() selects them by index and looks for the
    // progress bar on page 1.
    m_body = new QStackedWidget(this);
    // Page 0: the file and its editors; page 1: reading, or the failure.
    addFilePage();
    addWaitingPage();
    column->addWidget(m_body, 1);

    addProgress(*column);
    addButtons(*column);

    // The handlers ask the store again instead of relying on the button being disabled, since that
    // state is only as fresh as the last refresh().
    connect(m_reread, &QPushButton::clicked, this, [this] {
        if (!m_store.busy())
            m_store.run({Command::metadata, m_photoID});
    });
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (!m_store.busy() && m_sheet)
            m_sheet->reject();
    });
    connect(m_save, &QPushButton::clicked, this, &FileMetadataView::save);
    followDraftEdits();
    // All four signals lead to followStore(), even those that only concern progress. Its token
    // comparison keeps such signals from overwriting what the user has typed.
    for (auto signal :
         {&Store::metadataChanged, &Store::busyChanged, &Store::syncingChanged, &Store::statusChanged})
        connect(&store, signal, this, &FileMetadataView::followStore);
    connect(m_saveStatus, &OwnCommandStatus::changed, this, &FileMetadataView::refresh);
    // Runs last because it fills and switches widgets that the add functions above create. It also
    // shows metadata the store already holds, for which no signal would come.
    followStore();
}

// The file name and path stand above the scroll area and the note below it, so they stay in view
// while the fields scroll between them.
void FileMetadataView::addFilePage()
{
    auto *page = new QWidget(m_body);
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(16);
    m_fileName = plainPixelLabel(QString(), page, 19, QFont::Medium);
    m_fileName->setObjectName(QStringLiteral("fileName"));
    pageColumn->addWidget(m_fileName);
    m_path = plainPixelLabel(QString(), page, 13, QFont::Normal, true);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for two lines of the path: with a line spacing of 16 the limit is 34 pixels. A longer
    // path cannot push the editors down.
    m_path->setMaximumHeight(m_path->fontMetrics().lineSpacing() * 2 + 2);
    pageColumn->addWidget(m_path);

    auto *scroll = new QScrollArea(page);
    // The content takes the width of the viewport, so long texts wrap. This matters because the
    // horizontal bar is switched off below and nothing wider could be reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar only when the fields overflow: an idle one beside a few fields reads as a broken control.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *scrolled = new QWidget(scroll);
    auto *scrolledColumn = new QVBoxLayout(scrolled);
    // The right margin keeps the fields clear of the vertical bar when it appears.
    scrolledColumn->setContentsMargins(0, 0, 8, 0);
    scrolledColumn->setSpacing(14);
    addEditors(*scrolledColumn, scrolled);
    // Outside the editors, which a file that cannot be edited disables: it explains what is shown.
    m_uncertainNote = plainPixelLabel(QString(), scrolled, 14, QFont::Normal, true);
    m_uncertainNote->setObjectName(QStringLiteral("uncertainTexts"));
    scrolledColumn->addWidget(m_uncertainNote);
    addNamesSection(*scrolledColumn, scrolled);
    // Takes up spare height, so that a few fields stay together at the top instead of spreading
    // out.
    scrolledColumn->addStretch(1);
    scroll->setWidget(scrolled);
    pageColumn->addWidget(scroll, 1);
    m_note = plainPixelLabel(QString(), page, 15, QFont::Normal, true);
    pageColumn->addWidget(m_note);
    m_body->addWidget(page);
}

void FileMetadataView::addEditors(QVBoxLayout &scrolledColumn, QWidget *scrolled)
{
    // All editors share this one parent, so refresh() enables or disables them with a single call.
    // Anything that must stay usable for a file that cannot be edited belongs outside it.
    m_editors = new QWidget(scrolled);
    auto *editors = new QVBoxLayout(m_editors);
    editors->setContentsMargins(0, 0, 0, 0);
    editors->setSpacing(14);
    auto *dateRow = new QHBoxLayout;
    dateRow->setSpacing(14);
    m_date = new HintWideLineEdit(m_editors);
    m_date->setPlaceholderText(QStringLiteral("ГГГГ или ДД.ММ.ГГГГ"));
    m_time = new QLineEdit(m_editors);
    m_time->setPlaceholderText(QStringLiteral("ЧЧ:ММ:СС"));
    dateRow->addWidget(labelledField(QStringLiteral("Дата съёмки"), m_date, m_editors), 0, Qt::AlignTop);
    dateRow->addWidget(labelledField(QStringLiteral("Время, если известно"), m_time, m_editors), 0,
                       Qt::AlignTop);
    dateRow->addStretch(1);
    editors->addLayout(dateRow);
    editors->addWidget(
        plainPixelLabel(QStringLiteral("Можно указать только год, без дня и месяца. Для полной даты при "
                                       "пустом времени запишется 00:00:00. Очистка удалит дату съёмки."),
                        m_editors, 14, QFont::Normal, true));
    editors->addWidget(plainLabel(QStringLiteral("Место съёмки"), m_editors));
    m_place = new ShootingPlaceEditor(1, m_editors);
    editors->addWidget(m_place);
    m_description = new MetadataTextField(QStringLiteral("Описание"), QString(), m_editors);
    editors->addWidget(m_description);
    m_keywords = new MetadataTextField(QStringLiteral("Ключевые слова"),
                                       QStringLiteral("Каждое слово или фраза с новой строки"), m_editors);
    editors->addWidget(m_keywords);
    scrolledColumn.addWidget(m_editors);
}

// Sits outside m_editors, so the names can still be selected and copied when editing is disabled.
// The section is one widget so that refresh() can hide heading, names and explanation together
// when the file holds no names.
void FileMetadataView::addNamesSection(QVBoxLayout &scrolledColumn, QWidget *scrolled)
{
    m_namesSection = new QWidget(scrolled);
    auto *names = new QVBoxLayout(m_namesSection);
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(5);
    names->addWidget(
        plainPixelLabel(QStringLiteral("Уже записанные имена в файле"), m_namesSection, 16, QFont::DemiBold));
    m_names = plainPixelLabel(QString(), m_namesSection, 15);
    m_names->setTextInteractionFlags(Qt::TextSelectableByMouse);
    names->addWidget(m_names);
    names->addWidget(
        plainPixelLabel(QStringLiteral("Имена и рамки из каталога автоматически в файл не записываются."),
                        m_namesSection, 14, QFont::Normal, true));
    scrolledColumn.addWidget(m_namesSection);
}

void FileMetadataView::addWaitingPage()
{
    auto *waiting = new QWidget(m_body);
    waiting->setMinimumHeight(280);
    auto *waitingRow = new QHBoxLayout(waiting);
    waitingRow->addStretch(1);
    m_stateText = plainLabel(QString(), waiting);
    m_stateText->setObjectName(QStringLiteral("metadataState"));
    // refresh() finds this indicator by its QProgressBar type, not through a member, so the page
    // has to keep a progress bar.
    waitingRow->addWidget(busyIndicator(waiting, 60));
    waitingRow->addWidget(m_stateText);
    waitingRow->addStretch(1);
    m_body->addWidget(waiting);
}

// The indicator and the status text are hidden separately: after a save has ended, the row can
// stay with its message while the indicator goes.
void FileMetadataView::addProgress(QVBoxLayout &column)
{
    m_progressRow = new QWidget(this);
    auto *progress = new QHBoxLayout(m_progressRow);
    progress->setContentsMargins(0, 0, 0, 0);
    m_progressIndicator = busyIndicator(m_progressRow, 40);
    progress->addWidget(m_progressIndicator);
    m_status = plainPixelLabel(QString(), m_progressRow, 14, QFont::Normal, true);
    progress->addWidget(m_status, 1);
    column.addWidget(m_progressRow);
}

void FileMetadataView::addButtons(QVBoxLayout &column)
{
    auto *buttons = new QHBoxLayout;
    m_reread = new QPushButton(QStringLiteral("Перечитать из файла"), this);
    m_close = new QPushButton(QStringLiteral("Закрыть"), this);
    m_save = new QPushButton(QStringLiteral("Сохранить в файл"), this);
    // Pressing Enter in the sheet's fields triggers saving, but only while refresh() has left the
    // button enabled.
    m_save->setDefault(true);
    buttons->addWidget(m_reread);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    buttons->addWidget(m_save);
    column.addLayout(buttons);
}

void FileMetadataView::followDraftEdits()
{
    // textEdited fires for the user's typing and not for setText(), so showDraft() can fill the
    // fields without the values coming back as edits.
    connect(m_date, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_draft.date = text;
        refresh();
    });
    connect(m_time, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_draft.time = text;
        refresh();
    });
    connect(m_place, &ShootingPlaceEditor::valueEdited, this, [this](const ShootingLocation &value) {
        m_draft.location = value;
        refresh();
    });
    // Guessed names are tracked apart from the place, because confirming them can make the draft
    // dirty while the location stays equal.
    connect(m_place, &ShootingPlaceEditor::derivedNamesEdited, this, [this](const DerivedPlaceNames &names) {
        m_draft.derivedNames = names;
        refresh();
    });
    MetadataTextField::followEdits(*m_description, *m_keywords, m_draft.textEdits, *this,
                                   [this] { refresh(); });
}

void FileMetadataView::setPlacesSettings(SettingsSuite *settings)
{
    m_place->setPlacesSettings(settings);
}

void FileMetadataView::followStore()
{
    const std::optional<FileMetadata> &metadata = m_store.metadata();
    // Two levels keep two cases apart: the outer one is empty when the store has no metadata for
    // this photo, the inner one when there is metadata without a read token.
    std::optional<std::optional<QString>> token;
    if (metadata && metadata->photoID == m_photoID)
        token = metadata->readToken;
    // Suppose token A was followed. A status change still finds A, so typed edits survive; a
    // reread that brings token B loads the draft anew and replaces them. The flag lets the first
    // call through even when there is no token to compare.
    if (!m_followedOnce || token != m_followedToken) {
        m_followedOnce = true;
        m_followedToken = token;
        // When load() refuses a reading without a revision, the fields keep what they show. The
        // token has been recorded by then, so the same reading is not tried again.
        if (metadata && metadata->photoID == m_photoID && m_draft.load(*metadata))
            showDraft();
    }
    refresh();
}

// Only called after a successful load(), since it overwrites the fields with the draft. Calling it
// from refresh() would reset the fields, and with them the cursor, on every keystroke.
void FileMetadataView::showDraft()
{
    m_date->setText(m_draft.date);
    m_time->setText(m_draft.time);
    m_place->setValue(m_draft.location, m_draft.derivedNames);
    MetadataTextField::showEdits(*m_description, *m_keywords, m_draft.textEdits);
}

// Recomputes the state from the store and the draft each time instead of patching it, so it may be
// called after any change and in any order. It leaves the date, time and place fields alone; those
// are filled by showDraft().
void FileMetadataView::refresh()
{
    m_state =
        FileMetadataSheetState::of(m_photoID, m_store.metadata(), m_store.busy(), m_store.syncing(), m_draft);
    const bool shown = m_state.body == FileMetadataSheetState::Body::metadata;
    m_body->setCurrentIndex(shown ? 0 : 1);
    if (shown) {
        // The body is set to metadata only when the state holds a value, so the optional can be
        // dereferenced here.
        const FileMetadata &metadata = *m_state.metadata;
        m_fileName->setText(m_state.fileName);
        m_path->setText(metadata.path);
        m_description->setCurrent(UncertainTexts::description(metadata));
        m_keywords->setCurrent(UncertainTexts::keywords(metadata));
        m_uncertainNote->setText(UncertainTexts::note(metadata));
        m_uncertainNote->setVisible(!m_uncertainNote->text().isEmpty());
        m_names->setText(m_state.writtenNames.join(QStringLiteral(", ")));
        m_namesSection->setVisible(!m_state.writtenNames.isEmpty());
        m_note->setText(m_state.note);
    } else {
        const bool reading = m_state.body == FileMetadataSheetState::Body::reading;
        m_stateText->setText(
            reading ? QStringLiteral("Читаю метаданные оригинала…")
                    : QStringLiteral("Не удалось прочитать сведения. Проверь, подключён ли диск."));
        // On failure the bar is hidden and only the message remains, so the page does not look as
        // if it were still working.
        m_body->widget(1)->findChild<QProgressBar *>()->setVisible(reading);
    }
    m_editors->setEnabled(m_state.editorsEnabled);
    // The row shows while the store is busy with metadata on display, and afterwards as long as
    // the save status has something to say. On the waiting page it stays hidden, because that page
    // has its own indicator.
    m_progressRow->setVisible(
        m_state.progressShown ||
        (m_saveStatus->shown() && m_state.body == FileMetadataSheetState::Body::metadata));
    m_progressIndicator->setVisible(m_state.progressShown);
    // The result of this sheet's own save goes before the store's general status, which may speak
    // of another command.
    m_status->setText(m_saveStatus->shown() ? m_saveStatus->text() : m_store.status());
    m_reread->setEnabled(m_state.rereadEnabled);
    m_close->setEnabled(m_state.closeEnabled);
    m_save->setEnabled(m_state.saveEnabled);
}

void FileMetadataView::save()
{
    // Brings m_state up to date with the store and the draft before it is relied on, so a save is
    // not decided on an older state.
    refresh();
    if (!m_state.saveEnabled)
        return;
    const MetadataChanges changes = m_draft.changes();
    if (changes.isEmpty())
        return;
    // The change travels in a file: a long description would not fit in one argument.
    if (const std::optional<QString> selection = m_store.selectionArgument(changes.json())) {
        // If the store cannot supply the argument, nothing is sent and the draft keeps the edits.
        const QString command = Command::writeMetadata;
        // Registered before the command runs, so that signals raised from within run() already
        // find it.
        m_saveStatus->sent(command);
        // saveEnabled implies writable(), which requires metadata with a revision, so both
        // dereferences hold here.
        m_store.run({command, m_photoID, *selection, *m_state.metadata->revision});
    }
}
