/*
 * Builds a sheet that edits the metadata of a draft's photos through one form object and sends the
 * result as a single store command. User edits go from the widgets into m_form, and showEntries()
 * pushes the form back into the widgets. refresh() works out what is visible and enabled from
 * m_form, the store and m_saveStatus. The store's signals drive the rest: busy and status changes
 * reach refresh(), progress reaches showProgress(), and a new reading may fill the form through
 * followMetadata(). The widgets have to exist before those signals are connected, since the
 * handlers use nearly all of them unchecked.
 */
#include "files/BatchMetadataView.h"

#include "files/SheetText.h"
#include "kit/DesignFont.h"
#include "kit/MetadataTextField.h"
#include "kit/RevealInScrollArea.h"
#include "kit/SheetCloseLock.h"
#include "kit/StoreErrorAlert.h"
#include "map/ShootingPlaceEditor.h"
#include "model/UncertainTexts.h"
#include "store/BackendProtocol.h"
#include "store/OwnCommandStatus.h"
#include "store/Store.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace {

// The bar counts in whole steps, so a fraction from 0 to 1 is scaled to thousandths: 0.25 becomes
// step 250.
constexpr int progressSteps = 1000;

// Gives nullopt both when the store has no metadata and when its metadata carries no token;
// followMetadata() treats the two alike.
std::optional<QString> readToken(const Store &store)
{
    return store.metadata() ? store.metadata()->readToken : std::nullopt;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// Turns a menu row into a mode by its position in allCases, the order in which fieldMode() fills
// the menu. An index outside the list, such as the -1 of an empty selection, falls back to keep.
MetadataFieldMode modeAt(int index)
{
    return index >= 0 && index < int(MetadataFieldModes::allCases.size())
               ? MetadataFieldModes::allCases[size_t(index)]
               : MetadataFieldMode::keep;
}

} // namespace

BatchMetadataView::BatchMetadataView(Store &store, const BatchMetadataDraft &draft, QDialog &sheet)
    : QWidget(&sheet), m_store(store), m_draft(draft), m_form(BatchMetadataForm::opened(draft)),
      m_saveStatus(new OwnCommandStatus(store, this))
{
    setObjectName(QStringLiteral("batchMetadata"));
    setFont(DesignFont::points(17));
    // The sheet's designed width; its height is the screen's to give, the fields scrolling in what is
    // left of it.
    setMinimumWidth(720);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);

    addTitle(*column);
    addFields(*column);

    column->addWidget(SheetText::label(QStringLiteral("Изменятся только выбранные поля в самих файлах. "
                                                      "Исходники до правок сохраняются отдельно; имена и "
                                                      "рамки лиц сохранятся."),
                                       14, this, QFont::Normal, SheetText::Tone::secondary));

    addProgress(*column);
    addButtons(*column);

    // refresh() also disables this button while the store is busy; the check asks the store itself
    // at the moment of the click.
    connect(m_close, &QPushButton::clicked, &sheet, [this, &sheet] {
        if (!m_store.busy())
            sheet.reject();
    });
    connect(m_save, &QPushButton::clicked, this, &BatchMetadataView::save);
    followFormEdits();

    // The lambda holds the store by reference, as the view does, so the store has to outlive the
    // sheet.
    new SheetCloseLock(sheet, [&store] { return store.busy(); });
    for (auto signal : {&Store::busyChanged, &Store::statusChanged})
        connect(&store, signal, this, &BatchMetadataView::refresh);
    connect(m_saveStatus, &OwnCommandStatus::changed, this, &BatchMetadataView::refresh);
    connect(&store, &Store::progressFractionChanged, this, &BatchMetadataView::showProgress);
    connect(&store, &Store::metadataChanged, this, &BatchMetadataView::followMetadata);

    // The old metadata is dropped before the command runs, so a reading left from another photo is
    // not taken for this one. Dropping it makes readToken() give nullopt, which equals the initial
    // m_seenToken, so followMetadata() returns early. first() needs a non-empty list, so
    // readsFile() may hold only for a draft with photos.
    if (BatchMetadataForm::readsFile(m_draft)) {
        m_store.setMetadata(std::nullopt);
        m_store.run({Command::metadata, m_draft.photos.first().id});
    }
    // Whatever the store holds now counts as seen; only a later reading with a different token can
    // fill the form.
    m_seenToken = readToken(m_store);
    showEntries();
    showProgress();
    refresh();
    m_alert = new StoreErrorAlert(store, sheet, QStringLiteral("Не удалось сохранить все изменения"));
}

// The file name and the note are created only for a draft of exactly one photo. Otherwise both
// pointers stay null, so users of fileNameLabel() and uncertainNote() must check them, as
// refresh() does.
void BatchMetadataView::addTitle(QVBoxLayout &column)
{
    auto *titleRow = new QHBoxLayout;
    QLabel *title = SheetText::label(QStringLiteral("Редактировать метаданные"), 24, this, QFont::DemiBold);
    title->setObjectName(QStringLiteral("title"));
    // The title takes the row but for the count, on one line where the two fit and wrapped where a
    // count of many digits or a large font leaves it less: never cut under the count.
    titleRow->addWidget(title, 1);
    m_count = SheetText::label(QStringLiteral("Файлов: ") + QString::number(m_draft.photos.size()), 17, this);
    m_count->setWordWrap(false);
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titleRow->addWidget(m_count);
    column.addLayout(titleRow);
    if (m_draft.photos.size() == 1) {
        m_fileName = SheetText::label(SheetText::lastComponent(m_draft.photos.first().rel), 17, this);
        m_fileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column.addWidget(m_fileName);
        // Shown once the photo's reading finds texts of an unknown character set in it.
        m_uncertainNote = SheetText::label(QString(), 13, this, QFont::Normal, SheetText::Tone::secondary);
        m_uncertainNote->setObjectName(QStringLiteral("uncertainTexts"));
        m_uncertainNote->hide();
        column.addWidget(m_uncertainNote);
    }
}

// The date and the place each get a mode menu and, below it, a box with their inputs. The inputs
// are children of the box so that refresh() can hide them all at once when the mode is not set.
void BatchMetadataView::addFields(QVBoxLayout &column)
{
    m_fields = new QScrollArea(this);
    m_fields->setWidgetResizable(true);
    m_fields->setFrameShape(QFrame::NoFrame);
    m_fields->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar only when the fields overflow: an idle one beside a few fields reads as a broken control.
    m_fields->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *content = new QWidget(m_fields);
    auto *fields = new QVBoxLayout(content);
    fields->setContentsMargins(4, 4, 4, 4);
    fields->setSpacing(16);

    m_dateMode = fieldMode(QStringLiteral("Дата съёмки"), content, *fields);
    m_dateBox = new QWidget(content);
    auto *dateColumn = new QVBoxLayout(m_dateBox);
    dateColumn->setContentsMargins(0, 0, 0, 0);
    auto *dateRow = new QHBoxLayout;
    m_date = new QLineEdit(m_dateBox);
    m_date->setPlaceholderText(QStringLiteral("ГГГГ или ДД.ММ.ГГГГ"));
    m_date->setAccessibleName(QStringLiteral("Дата съёмки"));
    m_time = new QLineEdit(m_dateBox);
    m_time->setPlaceholderText(QStringLiteral("ЧЧ:ММ:СС"));
    m_time->setAccessibleName(QStringLiteral("Время съёмки"));
    dateRow->addWidget(m_date);
    dateRow->addWidget(m_time);
    dateColumn->addLayout(dateRow);
    dateColumn->addWidget(SheetText::label(
        QStringLiteral("Можно указать только год. При полной дате без времени сохранится 00:00:00."), 13,
        m_dateBox, QFont::Normal, SheetText::Tone::secondary));
    fields->addWidget(m_dateBox);
    fields->addWidget(divider(content));

    m_locationMode = fieldMode(QStringLiteral("Место съёмки"), content, *fields);
    m_placeBox = new QWidget(content);
    auto *placeColumn = new QVBoxLayout(m_placeBox);
    placeColumn->setContentsMargins(0, 0, 0, 0);
    m_place = new ShootingPlaceEditor(int(m_draft.photos.size()), m_placeBox);
    placeColumn->addWidget(m_place);
    placeColumn->addWidget(
        SheetText::label(QStringLiteral("Имеющиеся точные GPS-координаты сохраняются. Для города без GPS "
                                        "можно выбрать приблизительную точку из подсказок."),
                         13, m_placeBox, QFont::Normal, SheetText::Tone::secondary));
    fields->addWidget(m_placeBox);
    fields->addWidget(divider(content));

    m_description = new MetadataTextField(QStringLiteral("Описание"), QString(), content);
    fields->addWidget(m_description);
    fields->addWidget(divider(content));
    m_keywords = new MetadataTextField(QStringLiteral("Ключевые слова"),
                                       QStringLiteral("Каждое слово или фраза с новой строки"), content);
    fields->addWidget(m_keywords);
    // Takes up the spare height, so the fields stay together at the top when the boxes are hidden.
    fields->addStretch(1);
    // The content must already have its layout here: Qt does not show a scroll area's widget whose
    // layout is added after setWidget().
    m_fields->setWidget(content);
    // The only item of the column with a stretch factor, so extra height goes to the fields and
    // not to the texts or buttons.
    column.addWidget(m_fields, 1);
}

void BatchMetadataView::addProgress(QVBoxLayout &column)
{
    m_progressBox = new QWidget(this);
    auto *progressColumn = new QVBoxLayout(m_progressBox);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    m_progress = new QProgressBar(m_progressBox);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(QStringLiteral("Прогресс сохранения метаданных"));
    // Hidden once the save has ended, the result under it staying where it was.
    QSizePolicy keepsPlace = m_progress->sizePolicy();
    keepsPlace.setRetainSizeWhenHidden(true);
    m_progress->setSizePolicy(keepsPlace);
    // The stop beside the bar, as in the main window's status bar, which the sheet covers: a batch
    // of many photos on a slow card would otherwise run to its end.
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progress, 1);
    m_stop = new QPushButton(QStringLiteral("Остановить"), m_progressBox);
    m_stop->setAutoDefault(false);
    m_stop->setAccessibleName(QStringLiteral("Остановить сохранение метаданных"));
    // This is a copy of the bar's whole policy, so the button takes over its horizontal and
    // vertical behaviour along with the retained size.
    m_stop->setSizePolicy(keepsPlace);
    progressRow->addWidget(m_stop);
    progressColumn->addLayout(progressRow);
    // The button shows whenever the store is busy, so a click can also end a command other than
    // this sheet's save.
    connect(m_stop, &QPushButton::clicked, this, [this] { m_store.terminateProcess(); });
    m_status = SheetText::label(QString(), 14, m_progressBox);
    // Always two lines high, so a status that changes between one and two lines does not move the
    // buttons below; a third line has no room.
    m_status->setFixedHeight(m_status->fontMetrics().lineSpacing() * 2);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    progressColumn->addWidget(m_status);
    column.addWidget(m_progressBox);
    m_progressAnimation = new QVariantAnimation(this);
    m_progressAnimation->setDuration(180);
    m_progressAnimation->setEasingCurve(QEasingCurve::OutCubic);
    // With the bar as context object, Qt drops this connection when the bar is destroyed.
    connect(m_progressAnimation, &QVariantAnimation::valueChanged, m_progress,
            [this](const QVariant &value) { m_progress->setValue(value.toInt()); });
}

void BatchMetadataView::addButtons(QVBoxLayout &column)
{
    auto *buttons = new QHBoxLayout;
    m_close = new QPushButton(QStringLiteral("Закрыть"), this);
    // Push buttons in a QDialog are auto-default, so Return in the date or time field would press
    // one of them. Turning this off for the stop, close and save buttons leaves them to explicit
    // presses.
    m_close->setAutoDefault(false);
    m_save = new QPushButton(QStringLiteral("Сохранить в файлы"), this);
    m_save->setAutoDefault(false);
    buttons->addWidget(m_close);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    column.addLayout(buttons);
}

// Listens to activated and textEdited, which Qt emits for the user's actions but not for
// setCurrentIndex() or setText(). That lets showEntries() fill the menus and line edits without
// writing back into the form.
void BatchMetadataView::followFormEdits()
{
    connect(m_dateMode, &QComboBox::activated, this, [this](int index) {
        m_form.dateMode = modeAt(index);
        // Has to come before the reveal: the box is hidden until refresh() sees the new mode, and
        // a hidden box has no place to scroll to.
        refresh();
        if (m_form.dateMode == MetadataFieldMode::set)
            revealInScrollArea(*m_dateBox);
    });
    connect(m_locationMode, &QComboBox::activated, this, [this](int index) {
        m_form.locationMode = modeAt(index);
        refresh();
        if (m_form.locationMode == MetadataFieldMode::set)
            revealInScrollArea(*m_placeBox);
    });
    connect(m_date, &QLineEdit::textEdited, this, [this](const QString &text) { m_form.date = text; });
    connect(m_time, &QLineEdit::textEdited, this, [this](const QString &text) { m_form.time = text; });
    connect(m_place, &ShootingPlaceEditor::valueEdited, this,
            [this](const ShootingLocation &value) { m_form.location = value; });
    connect(m_place, &ShootingPlaceEditor::derivedNamesEdited, this,
            [this](const DerivedPlaceNames &names) { m_form.derivedNames = names; });
    MetadataTextField::followEdits(*m_description, *m_keywords, m_form.textEdits, *this,
                                   [this] { refresh(); });
}

void BatchMetadataView::setPlacesSettings(SettingsSuite *settings)
{
    m_place->setPlacesSettings(settings);
}

// Adds a titled row with a mode menu to the column and returns the menu, which the widget tree
// owns. Row numbers follow allCases, which modeAt() relies on. showEntries() casts the mode to int
// instead, so the enum's values must count from 0 in that same order.
QComboBox *BatchMetadataView::fieldMode(const QString &title, QWidget *parent, QLayout &column)
{
    auto *row = new QHBoxLayout;
    row->addWidget(SheetText::label(title, 17, parent, QFont::Medium));
    row->addStretch(1);
    auto *menu = new QComboBox(parent);
    for (MetadataFieldMode mode : MetadataFieldModes::allCases)
        menu->addItem(MetadataFieldModes::title(mode));
    menu->setFixedWidth(220);
    menu->setAccessibleName(title);
    row->addWidget(menu);
    // QLayout can take a widget but has no addLayout(), so the row goes into a holder widget,
    // which becomes the parent of the label and the menu.
    auto *holder = new QWidget(parent);
    holder->setLayout(row);
    row->setContentsMargins(0, 0, 0, 0);
    column.addWidget(holder);
    return menu;
}

// The store may announce metadata more than once for one reading. Comparing tokens lets each new
// reading reach the form once, so a repeated signal does not overwrite what the user has typed
// since.
void BatchMetadataView::followMetadata()
{
    const std::optional<QString> token = readToken(m_store);
    if (token == m_seenToken)
        return;
    // Recorded before prefill(), so a reading that the form turns down is not offered to it again.
    m_seenToken = token;
    if (m_form.prefill(m_draft, m_store.metadata()))
        showEntries();
}

// Copies the whole form into the widgets. Setting a menu from code does not emit activated, so
// refresh() is called at the end to bring the boxes in line with the modes.
void BatchMetadataView::showEntries()
{
    m_dateMode->setCurrentIndex(int(m_form.dateMode));
    m_locationMode->setCurrentIndex(int(m_form.locationMode));
    m_date->setText(m_form.date);
    m_time->setText(m_form.time);
    m_place->setValue(m_form.location, m_form.derivedNames);
    MetadataTextField::showEdits(*m_description, *m_keywords, m_form.textEdits);
    refresh();
}

// Works everything out afresh from the current state and changes only widgets, so it can be called
// at any time and repeatedly.
void BatchMetadataView::refresh()
{
    const bool busy = m_store.busy();
    m_dateBox->setVisible(m_form.dateMode == MetadataFieldMode::set);
    m_placeBox->setVisible(m_form.locationMode == MetadataFieldMode::set);
    m_fields->setEnabled(!busy);
    // The box outlasts the command when this sheet's save has a result to show, while the bar and
    // the stop go as soon as the store is idle.
    m_progressBox->setVisible(busy || m_saveStatus->shown());
    m_progress->setVisible(busy);
    m_stop->setVisible(busy);
    // The result of this sheet's own save takes precedence over the store's general status.
    m_status->setText(m_saveStatus->shown() ? m_saveStatus->text() : m_store.status());
    m_close->setEnabled(!busy);
    m_save->setEnabled(m_form.canSave(busy));
    if (m_uncertainNote) {
        const std::optional<FileMetadata> &metadata = m_store.metadata();
        // The store's metadata may belong to another photo, in which case the note stays as it
        // was. first() is valid here because the note exists only for a draft of one photo.
        if (metadata && metadata->photoID == m_draft.photos.first().id) {
            m_uncertainNote->setText(UncertainTexts::note(*metadata));
            m_uncertainNote->setVisible(!m_uncertainNote->text().isEmpty());
        }
    }
}

void BatchMetadataView::showProgress()
{
    const std::optional<double> fraction = m_store.progressFraction();
    // Stopped first, since a running animation would go on setting values after the range has
    // changed.
    m_progressAnimation->stop();
    if (!fraction) {
        // A range of 0 to 0 is Qt's busy indicator, used while the store knows no fraction.
        m_progress->setRange(0, 0);
        return;
    }
    const bool wasIndeterminate = m_progress->maximum() == 0;
    m_progress->setRange(0, progressSteps);
    // A fraction outside 0 to 1 is held to the ends: 1.2 gives 1000 and -0.1 gives 0.
    const int target = int(std::clamp(*fraction, 0.0, 1.0) * progressSteps);
    // Coming from the busy indicator there is no earlier position to move from, so the value is
    // set at once.
    if (wasIndeterminate) {
        m_progress->setValue(target);
        return;
    }
    // Starts from the value on show, not from the last target. If a move from 300 to 500 is cut
    // short at 420 by a fraction of 0.6, the next one runs from 420 to 600.
    m_progressAnimation->setStartValue(m_progress->value());
    m_progressAnimation->setEndValue(target);
    m_progressAnimation->start();
}

// Public, so it can be called without the button; that is why canSave() is asked again.
void BatchMetadataView::save()
{
    if (!m_form.canSave(m_store.busy()))
        return;
    const BatchMetadataForm::Outcome outcome = m_form.save();
    if (outcome.error) {
        // The form's own errors go through the store, where the sheet's StoreErrorAlert watches
        // for them.
        m_store.setError(outcome.error);
        return;
    }
    if (outcome.changes.isEmpty())
        return;
    QStringList ids;
    // as_const keeps the loop from detaching the implicitly shared list, which would copy it.
    for (const Photo &photo : std::as_const(m_draft.photos))
        ids.append(photo.id);
    // The change travels in a file of its own: a long description would not fit in one argument.
    if (const std::optional<QString> changes = m_store.selectionArgument(outcome.changes.json())) {
        const QString command = Command::photoBatchMetadata;
        // m_saveStatus is told first, so signals that the store raises during photoCommand()
        // already find it waiting for this command. Without an argument for the changes neither
        // call is made.
        m_saveStatus->sent(command);
        m_store.photoCommand(command, ids, {*changes});
    }
}
