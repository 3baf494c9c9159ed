/*
 * Lays out the settings window as one scrolling column and keeps its widgets in step with the
 * preferences and the store. Control flows one way: a user's click goes to the model or the
 * preferences, their change signals call render(), and render() writes the state back into the
 * widgets. This does not loop, because the handlers listen to signals that Qt emits for user
 * actions and not for programmatic changes. The confirmation and the storage sheet are separate
 * windows, held so that at most one of each is open and both go with the view.
 */
#include "storage/SyncSettingsView.h"

#include "kit/AlertBox.h"
#include "kit/ClassicButtonStyle.h"
#include "kit/DesignFont.h"
#include "kit/HairlineDivider.h"
#include "kit/SheetWindow.h"
#include "storage/StorageView.h"
#include "storage/StorageWidgets.h"
#include "store/Store.h"
#include "store/SyncPreferences.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

using namespace StorageWidgets;

namespace {

// Settings texts wrap and are in the primary colour unless said otherwise.
QLabel *text(const QString &content, QWidget *parent, int pixels, bool secondary = false,
             QFont::Weight weight = QFont::Normal)
{
    return note(content, parent, pixels, secondary, weight);
}

} // namespace

SyncSettingsView::SyncSettingsView(Store &store, SyncPreferences &preferences,
                                   SyncSettingsModel::ApplyAppearance applyAppearance, QWidget *parent)
    : QWidget(parent), m_model(store, preferences, std::move(applyAppearance))
{
    setObjectName(QStringLiteral("syncSettings"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    // Set before the sections are built: text() derives its fonts from the parent's, and the
    // buttons and check boxes inherit this one.
    content->setFont(DesignFont::pixels(font(), 17));
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(26, 26, 26, 26);
    column->setSpacing(18);

    // The order of these calls is the order of the sections from top to bottom. Together they
    // create the widgets render() uses without null checks, so all of them must run before the
    // first render().
    addAppearance(*column, content);
    addChecking(*column, content);
    addAnnotations(*column, content);
    addWork(*column, content);
    addFooter(*column, content);

    SyncPreferences &prefs = m_model.preferences();
    // A braced list has a single element type, so the signals in one loop must share a signature;
    // intervalChanged is connected on its own below.
    for (auto signal : {&SyncPreferences::onLaunchChanged, &SyncPreferences::onMountChanged,
                        &SyncPreferences::recognizeNewChanged, &SyncPreferences::periodicChanged,
                        &SyncPreferences::portableAnnotationsChanged})
        connect(&prefs, signal, this, &SyncSettingsView::render);
    connect(&prefs, &SyncPreferences::intervalChanged, this, &SyncSettingsView::render);
    for (auto signal : {&Store::busyChanged, &Store::syncingChanged, &Store::statusChanged,
                        &Store::progressFractionChanged, &Store::annotationsMessageChanged})
        connect(&store, signal, this, &SyncSettingsView::render);
    // The widgets were built without their values, so this first pass fills them in.
    render();
}

void SyncSettingsView::addAppearance(QVBoxLayout &column, QWidget *content)
{
    auto *appearance = new QVBoxLayout;
    appearance->setSpacing(8);
    appearance->addWidget(text(QStringLiteral("Оформление"), content, 17, false, QFont::DemiBold));
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    m_appearance = new QButtonGroup(this);
    for (const KestrelaAppearance choice : allKestrelaAppearances()) {
        auto *segment = new QPushButton(title(choice), content);
        segment->setCheckable(true);
        segment->setAccessibleName(QStringLiteral("Оформление: ") + title(choice));
        // The enum value serves as the button's id, which the click handler casts back and
        // render() compares with the stored choice.
        m_appearance->addButton(segment, int(choice));
        segments->addWidget(segment);
    }
    segments->addStretch(1);
    appearance->addLayout(segments);
    column.addLayout(appearance);
    connect(m_appearance, &QButtonGroup::idClicked, this, [this](int id) {
        const auto choice = KestrelaAppearance(id);
        // idClicked also comes for a click on the segment already chosen; the check avoids storing
        // and applying the same appearance again.
        if (choice != m_model.appearance())
            m_model.chooseAppearance(choice);
        // No signal connected in the constructor reports a changed appearance, so the segments are
        // redrawn here.
        render();
    });
    column.addWidget(hairlineDivider(content));
}

void SyncSettingsView::addChecking(QVBoxLayout &column, QWidget *content)
{
    column.addWidget(
        text(QStringLiteral("Синхронизация с файловым менеджером"), content, 23, false, QFont::DemiBold));
    // Adds one check box bound to a setter of SyncPreferences. It listens to clicked, not toggled,
    // because setChecked() in render() emits toggled and would write the preference back.
    auto flag = [this, content, &column](const QString &title, void (SyncPreferences::*set)(bool)) {
        auto *box = new QCheckBox(title, content);
        connect(box, &QCheckBox::clicked, this, [this, set](bool on) { (m_model.preferences().*set)(on); });
        column.addWidget(box);
        return box;
    };
    m_onLaunch = flag(QStringLiteral("Проверять при запуске программы"), &SyncPreferences::setOnLaunch);
    m_onMount =
        flag(QStringLiteral("Проверять при подключении диска с фотографиями"), &SyncPreferences::setOnMount);
    m_recognizeNew = flag(QStringLiteral("Автоматически распознавать лица на новых фотографиях"),
                          &SyncPreferences::setRecognizeNew);
    column.addWidget(hairlineDivider(content));
    m_periodic = flag(QStringLiteral("Включить периодическую проверку"), &SyncPreferences::setPeriodic);
    auto *intervalRow = new QHBoxLayout;
    QLabel *intervalTitle = text(QStringLiteral("Интервал проверки:"), content, 17);
    // text() turns wrapping on; the title has to stay on one line beside the box.
    intervalTitle->setWordWrap(false);
    intervalRow->addWidget(intervalTitle);
    m_interval = new QComboBox(content);
    m_interval->setAccessibleName(QStringLiteral("Интервал проверки"));
    m_interval->setFixedWidth(170);
    for (const int seconds : SyncPreferences::intervals())
        m_interval->addItem(SyncPreferences::intervalLabel(seconds), seconds);
    // activated comes only from a user's choice, so render() can set the index without storing an
    // interval.
    connect(m_interval, &QComboBox::activated, this,
            [this](int index) { m_model.preferences().setInterval(m_interval->itemData(index).toInt()); });
    intervalRow->addWidget(m_interval);
    intervalRow->addStretch(1);
    column.addLayout(intervalRow);
    column.addWidget(text(QStringLiteral("По умолчанию включены проверки при запуске и подключении диска. "
                                         "Периодическая проверка выключена."),
                          content, 15, true));
    column.addWidget(
        text(QStringLiteral("Проверка замечает переименование, перемещение, удаление и изменение "
                            "файлов. Уже обработанные фотографии повторно не распознаются. При "
                            "отключении диска миниатюры, имена и рамки сохраняются."),
             content, 15, true));
    column.addWidget(hairlineDivider(content));
}

void SyncSettingsView::addAnnotations(QVBoxLayout &column, QWidget *content)
{
    column.addWidget(
        text(QStringLiteral("Переносимые данные распознавания"), content, 17, false, QFont::DemiBold));
    m_portable =
        new QCheckBox(QStringLiteral("Автоматически сохранять разметку рядом с фотографиями"), content);
    // Qt has already flipped the box when clicked arrives, so askPortable() has to draw it back
    // while the question is open.
    connect(m_portable, &QCheckBox::clicked, this, &SyncSettingsView::askPortable);
    column.addWidget(m_portable);
    column.addWidget(
        text(QStringLiteral("Скрытые файлы .kestrela.ini содержат имена и рамки лиц. База остаётся "
                            "основным хранилищем; исходные фотографии не меняются. По умолчанию "
                            "выключено."),
             content, 14, true));
    // Both actions sit in one widget, so disabling it in render() disables their buttons together.
    m_actions = new QWidget(content);
    auto *actions = new QVBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(10);
    // Builds a row with the title and detail on the left and the button on the right, and returns
    // the button for its connection. The stretch of 1 gives spare width to the texts, and the
    // detail doubles as the button's description for screen readers.
    auto action = [this, actions](const QString &title, const QString &detail, const QString &button) {
        auto *row = new QHBoxLayout;
        row->setSpacing(16);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(note(title, m_actions, 17, false, QFont::Medium));
        texts->addWidget(note(detail, m_actions, 14, true));
        row->addLayout(texts, 1);
        auto *push = new QPushButton(button, m_actions);
        push->setMinimumWidth(128);
        push->setAccessibleDescription(detail);
        row->addWidget(push);
        actions->addLayout(row);
        return push;
    };
    QPushButton *exportButton =
        action(QStringLiteral("Переносимая копия разметки"),
               QStringLiteral("Записать имена и рамки лиц в файлы рядом с фотографиями."),
               QStringLiteral("Создать копию"));
    connect(exportButton, &QPushButton::clicked, this, [this] { m_model.exportAnnotations(); });
    actions->addWidget(hairlineDivider(m_actions));
    QPushButton *restoreButton =
        action(QStringLiteral("Восстановление разметки"),
               QStringLiteral("Выбрать папку с фотографиями и файлами .kestrela.ini."),
               QStringLiteral("Восстановить…"));
    connect(restoreButton, &QPushButton::clicked, this, [this] { m_model.chooseRestore(); });
    column.addWidget(m_actions);

    m_result = text(QString(), content, 14);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_resultBox = new QScrollArea(content);
    m_resultBox->setWidgetResizable(true);
    m_resultBox->setFrameShape(QFrame::NoFrame);
    m_resultBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The box grows no higher than this; a longer result scrolls inside it and does not push the
    // sections below away.
    m_resultBox->setMaximumHeight(85);
    m_resultBox->setWidget(m_result);
    column.addWidget(m_resultBox);
}

void SyncSettingsView::addWork(QVBoxLayout &column, QWidget *content)
{
    // The status, the stop button and the progress bar share this widget, so one setVisible() in
    // render() hides the row whole.
    m_workRow = new QWidget(content);
    auto *work = new QVBoxLayout(m_workRow);
    work->setContentsMargins(0, 0, 0, 0);
    auto *statusRow = new QHBoxLayout;
    m_workStatus = text(QString(), m_workRow, 14);
    statusRow->addWidget(m_workStatus, 1);
    m_stop = new QPushButton(QStringLiteral("Остановить"), m_workRow);
    connect(m_stop, &QPushButton::clicked, this, [this] { m_model.stop(); });
    statusRow->addWidget(m_stop);
    work->addLayout(statusRow);
    m_workProgress = new QProgressBar(m_workRow);
    // QProgressBar counts in integers, so the fraction is shown in thousandths: 0.375 becomes 375.
    m_workProgress->setRange(0, 1000);
    m_workProgress->setTextVisible(false);
    work->addWidget(m_workProgress);
    column.addWidget(m_workRow);
}

void SyncSettingsView::addFooter(QVBoxLayout &column, QWidget *content)
{
    column.addWidget(hairlineDivider(content));
    auto *storage = new QPushButton(QStringLiteral("Хранение и резервные копии…"), content);
    connect(storage, &QPushButton::clicked, this, &SyncSettingsView::openStorage);
    auto *storageRow = new QHBoxLayout;
    storageRow->addWidget(storage);
    storageRow->addStretch(1);
    column.addLayout(storageRow);
    auto *footer = new QHBoxLayout;
    footer->addWidget(text(QStringLiteral("Настройки сохраняются автоматически."), content, 14, true), 1);
    m_syncNow = new QPushButton(QStringLiteral("Проверить сейчас"), content);
    connect(m_syncNow, &QPushButton::clicked, this, [this] { m_model.syncNow(); });
    footer->addWidget(m_syncNow);
    column.addLayout(footer);
    // Takes up the height left over in a tall window, which keeps the sections together at the
    // top.
    column.addStretch(1);
}

// Closes whatever is still open together with the view; deleting a null pointer does nothing, so
// neither needs a check.
SyncSettingsView::~SyncSettingsView()
{
    delete m_confirmation;
    delete m_storageSheet;
}

// Redraws everything from the current state, whichever signal called it, so it can run at any time
// after construction and as often as needed. A new widget that shows state needs its line here and
// its change signal connected in the constructor.
void SyncSettingsView::render()
{
    const SyncPreferences &prefs = m_model.preferences();
    const Store &store = m_model.store();
    const KestrelaAppearance appearance = m_model.appearance();
    for (QAbstractButton *segment : m_appearance->buttons()) {
        const bool chosen = m_appearance->id(segment) == int(appearance);
        // An exclusive button group refuses to uncheck its current button, so the old segment is
        // released when the chosen one is checked, whichever comes first in the loop.
        segment->setChecked(chosen);
        ClassicButtonStyle::setSelected(segment, chosen);
    }
    m_onLaunch->setChecked(prefs.onLaunch());
    m_onMount->setChecked(prefs.onMount());
    m_recognizeNew->setChecked(prefs.recognizeNew());
    m_periodic->setChecked(prefs.periodic());
    // findData() gives -1 for a value that is not in the list, which would leave the box blank;
    // the stored interval therefore goes through effectiveInterval() first.
    m_interval->setCurrentIndex(m_interval->findData(SyncPreferences::effectiveInterval(prefs.interval())));
    m_interval->setEnabled(prefs.periodic());
    m_portable->setChecked(prefs.portableAnnotations());
    m_actions->setEnabled(m_model.actionsEnabled());
    m_result->setText(store.annotationsMessage());
    m_resultBox->setVisible(!store.annotationsMessage().isEmpty());
    // The row can outlast the work: after a command sent from here ends, its status text stays
    // while the stop button and the bar below are hidden.
    m_workRow->setVisible(m_model.showsStatus());
    m_workStatus->setText(store.status());
    m_stop->setVisible(m_model.showsWork());
    const auto fraction = m_model.progress();
    m_workProgress->setVisible(m_model.showsWork() && fraction.has_value());
    // Without a fraction the bar is hidden and set to 0. Otherwise the value is clamped before
    // scaling, so 1.2 gives 1000 and 0.4567 gives 456.
    m_workProgress->setValue(int(std::clamp(fraction.value_or(0), 0.0, 1.0) * 1000));
    m_syncNow->setEnabled(m_model.actionsEnabled());
}

// Handles a click on the annotation box. Unticking is finished by the model at once; ticking opens
// a question, and only its first button turns the setting on.
void SyncSettingsView::askPortable(bool on)
{
    if (!m_model.setPortableAnnotations(on)) {
        render();
        return;
    }
    // The box stays clear until the user confirms.
    render();
    // A question still open from an earlier click is replaced, so two can never answer for the
    // same box.
    delete m_confirmation;
    // The answer may come after the view is gone, so the callback holds a guarded pointer that
    // turns null, not a bare this.
    QPointer<SyncSettingsView> self(this);
    m_confirmation =
        AlertBox::open(this,
                       {.icon = QMessageBox::Question,
                        .text = SyncSettingsModel::confirmationTitle(),
                        .message = SyncSettingsModel::confirmationMessage(),
                        .buttons = {{QStringLiteral("Включить")},
                                    {QStringLiteral("Отмена"), MessageBoxButtons::Kind::cancel}}},
                       [self](qsizetype chosen) {
                           if (!self)
                               return;
                           // The index follows the order of .buttons above: 0 is "Включить" and 1
                           // is "Отмена". Any answer but 0 leaves the setting off, so reordering
                           // the buttons means changing this test.
                           if (chosen == 0)
                               self->m_model.confirmPortableAnnotations();
                           self->m_confirmation.clear();
                           // After a refusal no preference changes and no signal comes, so the
                           // redraw is asked for here.
                           self->render();
                       });
}

// Opens the storage sheet over this window, or raises the one already open, so that two sheets
// never show the same store side by side.
void SyncSettingsView::openStorage()
{
    if (m_storageSheet) {
        m_storageSheet->raise();
        return;
    }
    QDialog *sheet = SheetWindow::make(window(), QStringLiteral("Хранение и резервные копии"));
    sheet->setObjectName(QStringLiteral("storageSheet"));
    sheet->resize(1030, 790);
    SheetWindow::column(*sheet).addWidget(new StorageView(m_model.store(), *sheet, {}, sheet));
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        // Cleared at once, not when the deferred deletion happens, so that the next click makes a
        // new sheet and does not raise a closed one.
        m_storageSheet.clear();
        // The sheet is still emitting finished here; deleting it directly would destroy it in the
        // middle of its own signal.
        sheet->deleteLater();
    });
    m_storageSheet = sheet;
    SheetWindow::open(*sheet);
}
