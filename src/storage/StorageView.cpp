/*
 * Puts together the storage window: sizes, compaction, backup policy, two tabs of copies and a
 * status line, all tied to the store through `m_model`. Controls pass a change to the model, and
 * `render` then writes the model's state back to the widgets. A new report reaches the model
 * first, then the manual rows, then `render`, inside which the entries tab remakes its own rows if
 * needed. Clean-up and removal from the list go through `ask`, which runs them only after a
 * confirmation.
 */
#include "storage/StorageView.h"

#include "kit/AlertBox.h"
#include "kit/DesignFont.h"
#include "kit/ElidedLineLabel.h"
#include "kit/HairlineDivider.h"
#include "model/ByteCountText.h"
#include "storage/BackupPolicyRules.h"
#include "storage/ContentHeightScrollArea.h"
#include "storage/ManualBackupRules.h"
#include "storage/ManualBackupsTab.h"
#include "storage/StorageCleanup.h"
#include "storage/StorageEntriesTab.h"
#include "storage/StorageWidgets.h"
#include "store/Store.h"
#include "window/RevealFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace StorageWidgets;

StorageView::StorageView(Store &store, QDialog &sheet, Reveal reveal, QWidget *parent)
    : QWidget(parent), m_store(store), m_sheet(sheet), m_reveal(std::move(reveal)), m_model(store)
{
    setObjectName(QStringLiteral("storageView"));
    if (!m_reveal)
        m_reveal = RevealFiles::oneReportingTo(store);
    // Comes before the connections and the first redraw, which use the widgets made here without
    // null checks.
    build();
    connect(&store, &Store::storageInfoChanged, this, [this] {
        // The order matters: `rebuildRows` reads the report from the model, so the model has to
        // hear of the new one first.
        m_model.reportChanged();
        m_manual->rebuildRows();
        render();
    });
    // These signals need only a redraw; the manual rows depend on the report and are left
    // standing.
    for (auto signal :
         {&Store::busyChanged, &Store::syncingChanged, &Store::statusChanged, &Store::dataChanged})
        connect(&store, signal, this, &StorageView::render);
    // Done once without waiting for a signal, so a report the model already has is shown at once.
    m_manual->rebuildRows();
    render();
}

// Both alerts are opened on the sheet and are not children of this view, so the view has to end
// them itself.
StorageView::~StorageView()
{
    delete m_alert;
    delete m_errorAlert;
}

void StorageView::setRestore(Restore restore)
{
    m_entries->setRestore(std::move(restore));
}

void StorageView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the widget reappears, while the steps below are meant to run
    // once.
    if (m_shown)
        return;
    m_shown = true;
    // The sheet's padding is the view's own.
    if (QLayout *frame = m_sheet.layout())
        frame->setContentsMargins(0, 0, 0, 0);
    // Called before the redraw so that `render` reads the state the model has afterwards.
    m_model.shown();
    render();
    // Errors are shown here only once the sheet is on screen.
    m_errorAlert = new StoreErrorAlert(m_store, m_sheet, QStringLiteral("Не удалось завершить"));
}

void StorageView::build()
{
    setFont(DesignFont::pixels(font(), 16));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    addHeader(*column);

    m_waiting = label(QStringLiteral("Подсчитываю размер базы и копий…"), this, 16, true);
    // While there is no report, this stretch and the one near the end centre the waiting line
    // between them. Once the report is visible, its factor of 100 against 1 and 1 leaves them
    // hardly any room.
    column->addStretch(1);
    column->addWidget(m_waiting);

    m_report = new QWidget(this);
    auto *reportColumn = new QVBoxLayout(m_report);
    reportColumn->setContentsMargins(0, 0, 0, 0);
    reportColumn->setSpacing(14);
    column->addWidget(m_report, 100);
    // The sizes and the backup policy scroll where the window is short, so that the list of copies
    // under them keeps its rows in sight (`StorageRows::keepRowsInSight`).
    auto *policy = new QWidget;
    auto *report = new QVBoxLayout(policy);
    report->setContentsMargins(0, 0, 0, 0);
    report->setSpacing(14);
    m_policyArea = new ContentHeightScrollArea(policy, m_report);
    m_policyArea->viewport()->setAutoFillBackground(false);
    // QScrollArea switches on the background filling of a widget it takes, so this is switched off
    // only after the area has been made.
    policy->setAutoFillBackground(false);
    reportColumn->addWidget(m_policyArea);
    addSizes(*report);
    addCompaction(*report);
    addPolicy(*report);
    addTabs(*reportColumn);

    column->addStretch(1);
    addStatusRow(*column);
}

void StorageView::addHeader(QVBoxLayout &column)
{
    auto *header = new QHBoxLayout;
    header->addWidget(label(QStringLiteral("Хранение и резервные копии"), this, 25, false, QFont::DemiBold));
    header->addStretch(1);
    m_refresh = new QPushButton(QStringLiteral("Обновить"), this);
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_model.refresh(); });
    header->addWidget(m_refresh);
    auto *done = new QPushButton(QStringLiteral("Готово"), this);
    // Push buttons in a dialog are auto-default, so Enter could otherwise press this one and close
    // the sheet.
    done->setAutoDefault(false);
    connect(done, &QPushButton::clicked, &m_sheet, &QDialog::reject);
    header->addWidget(done);
    column.addLayout(header);
}

void StorageView::addSizes(QVBoxLayout &report)
{
    auto *sizes = new QHBoxLayout;
    sizes->setSpacing(24);
    // Returns only the value label, which `render` fills later; the title never changes, so no
    // pointer to it is kept.
    auto summary = [this, sizes](const QString &title) {
        auto *block = new QVBoxLayout;
        block->setSpacing(4);
        block->addWidget(label(title, m_report, 14, true));
        QLabel *value = label(QString(), m_report, 21, false, QFont::Medium);
        block->addWidget(value);
        sizes->addLayout(block);
        return value;
    };
    m_database = summary(QStringLiteral("База"));
    m_thumbnails = summary(QStringLiteral("Миниатюры"));
    m_backups = summary(QStringLiteral("Резервные копии базы"));
    m_originals = summary(QStringLiteral("Исходники до правок"));
    sizes->addStretch(1);
    report.addLayout(sizes);
}

void StorageView::addCompaction(QVBoxLayout &report)
{
    auto *service = new QHBoxLayout;
    m_cache = label(QString(), m_report, 14, true);
    service->addWidget(m_cache);
    service->addStretch(1);
    m_optimize = new QPushButton(QStringLiteral("Уменьшить размер базы"), m_report);
    connect(m_optimize, &QPushButton::clicked, this, [this] { m_model.optimize(); });
    service->addWidget(m_optimize);
    report.addLayout(service);
    report.addWidget(
        note(QStringLiteral("Уплотнение сохраняет имена, лица, рамки, альбомы и связи. В резервные "
                            "копии базы пересоздаваемый кэш поиска дублей не включается."),
             m_report, 13));
    report.addWidget(hairlineDivider(m_report));
}

void StorageView::addPolicy(QVBoxLayout &report)
{
    m_enabled = new QCheckBox(QStringLiteral("Создавать автоматические резервные копии базы"), m_report);
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) {
        // `render` sets the box as well, and that emits `toggled`; without the check a redraw
        // would be taken for the user's choice.
        if (m_rendering)
            return;
        m_model.setEnabled(on);
        // Redraws at once, since the limits, the estimate and the warning all follow from the
        // policy just changed.
        render();
    });
    report.addWidget(m_enabled);

    m_limits = new QWidget(m_report);
    auto *limits = new QHBoxLayout(m_limits);
    limits->setContentsMargins(0, 0, 0, 0);
    limits->addWidget(label(QStringLiteral("Хранить не больше"), m_limits, 16));
    m_copies = new QSpinBox(m_limits);
    m_copies->setRange(int(BackupPolicyRules::fewestCopies), int(BackupPolicyRules::mostCopies));
    // Set by hand for the starting value, because `valueChanged` is connected only further down.
    m_copies->setSuffix(BackupPolicyRules::copiesSuffix(m_copies->value()));
    m_copies->setFixedWidth(155);
    m_copies->setAccessibleName(QStringLiteral("Число копий"));
    connect(m_copies, &QSpinBox::valueChanged, this, [this](int copies) {
        // Comes before the check on purpose: the suffix has to suit the number even when `render`
        // sets it, while the model may hear only of the user's changes.
        m_copies->setSuffix(BackupPolicyRules::copiesSuffix(copies));
        if (m_rendering)
            return;
        m_model.setMaxCopies(copies);
        render();
    });
    limits->addWidget(m_copies);
    limits->addWidget(label(QStringLiteral("и суммарно до"), m_limits, 16));
    m_size = new QComboBox(m_limits);
    m_size->setFixedWidth(120);
    m_size->setAccessibleName(QStringLiteral("Объём"));
    // Each item carries its limit in bytes, so a choice of 2 is stored as 2 * `mebibyte`. `render`
    // finds the current item by that number, which therefore has to be in the same unit as
    // `maxBytes`.
    for (const qint64 choice : BackupPolicyRules::sizeChoices())
        m_size->addItem(BackupPolicyRules::sizeChoiceLabel(choice), choice * BackupPolicyRules::mebibyte);
    // `activated` is emitted only for a user's choice, not by `setCurrentIndex`, so this slot
    // needs no `m_rendering` check.
    connect(m_size, &QComboBox::activated, this, [this](int index) {
        m_model.setMaxBytes(m_size->itemData(index).toLongLong());
        render();
    });
    limits->addWidget(m_size);
    m_save = new QPushButton(QStringLiteral("Сохранить ограничения"), m_limits);
    // Changing the count or the size only updates the model's policy; in this view `savePolicy` is
    // called from this button alone. The redraw then refreshes the button's own enabled state.
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_model.savePolicy();
        render();
    });
    limits->addWidget(m_save);
    limits->addStretch(1);
    report.addWidget(m_limits);
    report.addWidget(
        note(QStringLiteral("Ограничения применяются к новым автоматическим копиям после создания "
                            "очередной исправной копии. Последняя копия остаётся даже при превышении "
                            "лимита. Прежние копии и исходники до правок автоматически не удаляются."),
             m_report, 13));
    // Starts empty; `render` hides it whenever the rules give no estimate.
    m_estimate = note(QString(), m_report, 14);
    report.addWidget(m_estimate);
    m_warning =
        note(QStringLiteral("Без автоматических копий ошибочное объединение или повреждение базы можно будет "
                            "отменить только из сохранённой вручную копии."),
             m_report, 14);
    report.addWidget(m_warning);
    m_location = note(QString(), m_report, 13);
    m_location->setTextInteractionFlags(Qt::TextSelectableByMouse);
    report.addWidget(m_location);
    report.addWidget(hairlineDivider(m_report));
}

void StorageView::addTabs(QVBoxLayout &reportColumn)
{
    m_tabs = new QTabWidget(m_report);
    // Both tabs get the same model, so their ticks outlast any rebuild of the rows. They are made
    // without a parent because `addTab` takes them over.
    m_entries = new StorageEntriesTab(m_model, m_reveal);
    connect(m_entries, &StorageEntriesTab::edited, this, &StorageView::render);
    connect(m_entries, &StorageEntriesTab::cleanupRequested, this, &StorageView::confirmCleanup);
    m_tabs->addTab(m_entries, QStringLiteral("Копии на этом компьютере"));
    m_manual = new ManualBackupsTab(m_model, m_reveal);
    connect(m_manual, &ManualBackupsTab::edited, this, &StorageView::render);
    connect(m_manual, &ManualBackupsTab::forgetRequested, this, &StorageView::confirmForget);
    // The title holds a count, so `render` sets it, addressing this tab by index 1. Another tab
    // placed before it would shift that index.
    m_tabs->addTab(m_manual, QString());
    reportColumn.addWidget(m_tabs, 1);
}

void StorageView::addStatusRow(QVBoxLayout &column)
{
    // The store's status line, with the spinner while the store works (`StorageWindowModel::statusShown`).
    m_statusRow = new QWidget(this);
    auto *busy = new QHBoxLayout(m_statusRow);
    busy->setContentsMargins(0, 0, 0, 0);
    m_spinner = new QProgressBar(m_statusRow);
    // An equal minimum and maximum of 0 make the bar a busy indicator with no percentage.
    m_spinner->setRange(0, 0);
    m_spinner->setFixedSize(80, 8);
    m_spinner->setTextVisible(false);
    busy->addWidget(m_spinner);
    m_status = new ElidedLineLabel(m_statusRow);
    m_status->setFont(DesignFont::pixels(font(), 14));
    m_status->setKeepsQuotedFileNames(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    busy->addWidget(m_status, 1);
    column.addWidget(m_statusRow);
}

void StorageView::render()
{
    // Setting widgets below can emit signals that lead back here; such a nested call returns, and
    // the outer one finishes the redraw.
    if (m_rendering)
        return;
    m_rendering = true;
    // A reference to the model's report, not a copy. Without a report the widgets in `m_report`
    // keep their last values, unseen because their parent is hidden.
    const std::optional<StorageInfo> &info = m_model.report();
    const bool commands = m_model.commandsEnabled();
    m_refresh->setEnabled(commands);
    m_waiting->setVisible(!info);
    m_report->setVisible(info.has_value());
    // The spinner follows the store directly, while the model decides whether the row around it is
    // shown at all.
    const bool working = m_store.busy() || m_store.syncing();
    m_spinner->setVisible(working);
    m_statusRow->setVisible(m_model.statusShown());
    m_status->setFullText(m_store.status());
    if (info) {
        m_database->setText(byteCountText(info->databaseBytes));
        m_thumbnails->setText(byteCountText(info->thumbnailBytes));
        m_backups->setText(byteCountText(info->backupBytes));
        m_originals->setText(byteCountText(info->originalBytes));
        m_cache->setText(QStringLiteral("Служебные данные поиска дублей: ") +
                         byteCountText(info->cacheBytes) + QLatin1Char('.'));
        m_optimize->setEnabled(commands);

        // Taken from the model, where the policy controls write their changes, so edits not yet
        // saved survive a redraw.
        const StoragePolicy &policy = m_model.policy();
        m_enabled->setChecked(policy.enabled);
        m_limits->setEnabled(m_model.limitsEnabled());
        // Brought into the range set on the spin box. `valueChanged` may fire here, but
        // `m_rendering` keeps the clamped number from being written back to the policy.
        m_copies->setValue(int(BackupPolicyRules::clampedCopies(policy.maxCopies)));
        // A limit that is not among the choices gives -1, which leaves the box with no current
        // item; the policy itself stays as it is.
        m_size->setCurrentIndex(m_size->findData(policy.maxBytes));
        m_save->setEnabled(m_model.saveEnabled());
        const auto estimate = BackupPolicyRules::estimate(*info, policy);
        m_estimate->setVisible(estimate.has_value());
        if (estimate) {
            m_estimate->setText(estimate->text);
            // The colour is passed on every redraw, so a warning from an earlier estimate does not
            // depend on what was shown before.
            setTextColour(m_estimate, estimate->short_ ? std::optional(warningColour(*this)) : std::nullopt);
        }
        m_warning->setVisible(BackupPolicyRules::warnsWithoutBackups(policy));
        setTextColour(m_warning, warningColour(*this));
        m_location->setText(BackupPolicyRules::locationNote(m_store.data().catalog, QDir::homePath()));
        m_location->setVisible(!m_store.data().catalog.isEmpty());
        m_tabs->setTabText(1, ManualBackupRules::tabTitle(info));
    }
    // Runs with or without a report: the rules behind both tabs treat a missing one as an empty
    // list.
    m_entries->render();
    m_manual->render();
    m_rendering = false;
}

void StorageView::ask(const QString &title, const QString &message, const QString &actionTitle,
                      bool destructive, const std::function<void()> &action)
{
    // One question at a time: a box still open from an earlier call is deleted before the new one
    // is made.
    delete m_alert;
    using Kind = MessageBoxButtons::Kind;
    // Becomes null if the view is destroyed while the box is open. It is tested before `action`
    // runs, since the actions passed in capture a plain `this`.
    QPointer<StorageView> self(this);
    m_alert = AlertBox::open(&m_sheet,
                             {.icon = destructive ? QMessageBox::Warning : QMessageBox::Question,
                              .text = title,
                              .message = message,
                              .buttons = {{QStringLiteral("Отмена"), Kind::cancel, true},
                                          {actionTitle, destructive ? Kind::destructive : Kind::plain}}},
                             [self, action](qsizetype chosen) {
                                 if (!self)
                                     return;
                                 // Indexes follow the button list above: 0 is the cancel button, 1
                                 // the action. Any other result runs nothing, but the redraw still
                                 // follows.
                                 if (chosen == 1)
                                     action();
                                 // Forgets the answered box, so that the next question does not
                                 // delete it again.
                                 self->m_alert.clear();
                                 self->render();
                             });
}

void StorageView::confirmCleanup()
{
    // The count and size in the message are fixed when the question opens. The clean-up starts
    // only from the callback and takes no list from here; it works from the model.
    ask(StorageCleanup::confirmationTitle(), StorageCleanup::confirmationMessage(m_model.chosen()),
        QStringLiteral("В Корзину"), true, [this] { m_model.cleanUp(); });
}

void StorageView::confirmForget()
{
    // Asked as a plain question, not a destructive one, because only records leave the list and
    // the message says that the files stay.
    ask(ManualBackupRules::forgetTitle(), ManualBackupRules::forgetMessage(),
        QStringLiteral("Убрать из списка"), false, [this] { m_model.forgetManual(); });
}
