#include "storage/StorageView.h"

#include "kit/ClassicButtonStyle.h"
#include "kit/ClassicPalette.h"
#include "kit/MessageBoxButtons.h"
#include "kit/PlainToolTip.h"
#include "platform/FileManagerReveal.h"
#include "storage/BackupPolicyRules.h"
#include "storage/ManualBackupRules.h"
#include "storage/StorageCleanup.h"
#include "storage/StorageFormat.h"
#include "storage/StorageWidgets.h"
#include "store/Store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace StorageWidgets;

namespace {

QColor orange(const QWidget &widget)
{
    return ClassicPalette::of(widget).color(QColor(255, 149, 0), 0xff9f0a);
}

// Colours a label's text in its own role: `color`, or the role's colour of its parent when none.
void colour(QLabel *label, std::optional<QColor> color)
{
    QPalette palette = label->palette();
    const QPalette::ColorRole role = label->foregroundRole();
    palette.setColor(role, color.value_or(label->parentWidget()->palette().color(role)));
    label->setPalette(palette);
}

// One row of a list, on the control background with rounded corners.
class RowFrame : public QFrame
{
public:
    explicit RowFrame(QWidget *parent) : QFrame(parent)
    {
        setObjectName(QStringLiteral("storageRow"));
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRoundedRect(QRectF(rect()), 5, 5);
    }
};

// A scrolling column of rows, packed at the top; `rows` receives the column's layout.
QScrollArea *scrollingRows(int spacing, QWidget *parent, QVBoxLayout *&rows)
{
    auto *list = new QWidget;
    rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(spacing);
    auto *holder = new QWidget;
    auto *holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    holderColumn->addWidget(list);
    holderColumn->addStretch(1);
    auto *area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(holder);
    return area;
}

void clear(QVBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        delete item;
    }
}

// The frame of one list row: a tick box, then a column of texts; the caller adds the rest.
struct ListRow
{
    RowFrame *frame;
    QHBoxLayout *line;
    QCheckBox *tick;
    QVBoxLayout *texts;
};

ListRow listRow(QWidget *list, const QString &tickName, bool tickable)
{
    auto *frame = new RowFrame(list);
    auto *line = new QHBoxLayout(frame);
    line->setContentsMargins(8, 8, 8, 8);
    line->setSpacing(12);
    auto *tick = new QCheckBox(frame);
    tick->setAccessibleName(tickName);
    tick->setEnabled(tickable);
    line->addWidget(tick, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    return {frame, line, tick, texts};
}

} // namespace

StorageView::StorageView(Store &store, QDialog &sheet, Reveal reveal, QWidget *parent)
    : QWidget(parent), m_store(store), m_sheet(sheet), m_reveal(std::move(reveal)), m_model(store)
{
    setObjectName(QStringLiteral("storageView"));
    if (!m_reveal)
        m_reveal = [](const QString &path) { FileManagerReveal().reveal({path}); };
    build();
    connect(&store, &Store::storageInfoChanged, this, [this] {
        m_model.reportChanged();
        rebuildManualRows();
        render();
    });
    for (auto signal :
         {&Store::busyChanged, &Store::syncingChanged, &Store::statusChanged, &Store::dataChanged})
        connect(&store, signal, this, &StorageView::render);
    rebuildManualRows();
    render();
}

StorageView::~StorageView()
{
    delete m_alert;
    delete m_errorAlert;
}

void StorageView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The sheet's padding is the view's own.
    if (QLayout *frame = m_sheet.layout())
        frame->setContentsMargins(0, 0, 0, 0);
    m_model.shown();
    render();
    // Errors are shown here only once the sheet is on screen.
    m_errorAlert = new StoreErrorAlert(m_store, m_sheet, QStringLiteral("Не удалось завершить"));
}

void StorageView::build()
{
    setFont(sized(font(), 16));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->addWidget(label(QStringLiteral("Хранение и резервные копии"), this, 25, false, QFont::DemiBold));
    header->addStretch(1);
    m_refresh = new QPushButton(QStringLiteral("Обновить"), this);
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_model.refresh(); });
    header->addWidget(m_refresh);
    auto *done = new QPushButton(QStringLiteral("Готово"), this);
    done->setAutoDefault(false);
    connect(done, &QPushButton::clicked, &m_sheet, &QDialog::reject);
    header->addWidget(done);
    column->addLayout(header);

    m_waiting = label(QStringLiteral("Подсчитываю размер базы и копий…"), this, 16, true);
    column->addStretch(1);
    column->addWidget(m_waiting);

    m_report = new QWidget(this);
    auto *report = new QVBoxLayout(m_report);
    report->setContentsMargins(0, 0, 0, 0);
    report->setSpacing(14);
    column->addWidget(m_report, 100);

    auto *sizes = new QHBoxLayout;
    sizes->setSpacing(24);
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
    report->addLayout(sizes);

    auto *service = new QHBoxLayout;
    m_cache = label(QString(), m_report, 14, true);
    service->addWidget(m_cache);
    service->addStretch(1);
    m_optimize = new QPushButton(QStringLiteral("Уменьшить размер базы"), m_report);
    connect(m_optimize, &QPushButton::clicked, this, [this] { m_model.optimize(); });
    service->addWidget(m_optimize);
    report->addLayout(service);
    report->addWidget(
        note(QStringLiteral("Уплотнение сохраняет имена, лица, рамки, альбомы и связи. В резервные "
                            "копии базы пересоздаваемый кэш поиска дублей не включается."),
             m_report, 13));
    report->addWidget(divider(m_report));

    m_enabled = new QCheckBox(QStringLiteral("Создавать автоматические резервные копии базы"), m_report);
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) {
        if (m_rendering)
            return;
        m_model.setEnabled(on);
        render();
    });
    report->addWidget(m_enabled);

    m_limits = new QWidget(m_report);
    auto *limits = new QHBoxLayout(m_limits);
    limits->setContentsMargins(0, 0, 0, 0);
    limits->addWidget(label(QStringLiteral("Хранить не больше"), m_limits, 16));
    m_copies = new QSpinBox(m_limits);
    m_copies->setRange(int(BackupPolicyRules::fewestCopies), int(BackupPolicyRules::mostCopies));
    m_copies->setSuffix(QStringLiteral(" копий"));
    m_copies->setFixedWidth(155);
    m_copies->setAccessibleName(QStringLiteral("Число копий"));
    connect(m_copies, &QSpinBox::valueChanged, this, [this](int copies) {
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
    for (const qint64 choice : BackupPolicyRules::sizeChoices())
        m_size->addItem(BackupPolicyRules::sizeChoiceLabel(choice), choice * BackupPolicyRules::mebibyte);
    connect(m_size, &QComboBox::activated, this, [this](int index) {
        m_model.setMaxBytes(m_size->itemData(index).toLongLong());
        render();
    });
    limits->addWidget(m_size);
    m_save = new QPushButton(QStringLiteral("Сохранить ограничения"), m_limits);
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_model.savePolicy();
        render();
    });
    limits->addWidget(m_save);
    limits->addStretch(1);
    report->addWidget(m_limits);
    report->addWidget(
        note(QStringLiteral("Ограничения применяются к новым автоматическим копиям после создания "
                            "очередной исправной копии. Последняя копия остаётся даже при превышении "
                            "лимита. Прежние копии и исходники до правок автоматически не удаляются."),
             m_report, 13));
    m_estimate = note(QString(), m_report, 14);
    report->addWidget(m_estimate);
    m_warning =
        note(QStringLiteral("Без автоматических копий ошибочное объединение или повреждение базы можно будет "
                            "отменить только из сохранённой вручную копии."),
             m_report, 14);
    report->addWidget(m_warning);
    m_location = note(QString(), m_report, 13);
    m_location->setTextInteractionFlags(Qt::TextSelectableByMouse);
    report->addWidget(m_location);
    report->addWidget(divider(m_report));

    m_tabs = new QTabWidget(m_report);
    m_tabs->addTab(buildEntriesTab(), QStringLiteral("Копии на этом компьютере"));
    m_tabs->addTab(buildManualTab(), QString());
    report->addWidget(m_tabs, 1);

    column->addStretch(1);
    m_busyRow = new QWidget(this);
    auto *busy = new QHBoxLayout(m_busyRow);
    busy->setContentsMargins(0, 0, 0, 0);
    auto *spinner = new QProgressBar(m_busyRow);
    spinner->setRange(0, 0);
    spinner->setFixedSize(80, 8);
    spinner->setTextVisible(false);
    busy->addWidget(spinner);
    m_busyStatus = label(QString(), m_busyRow, 14);
    busy->addWidget(m_busyStatus, 1);
    column->addWidget(m_busyRow);
}

QWidget *StorageView::buildEntriesTab()
{
    auto *tab = new QWidget;
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->addWidget(label(QStringLiteral("Копии на этом компьютере"), tab, 16, false, QFont::DemiBold));
    m_entryCounts = label(QString(), tab, 13, true);
    header->addWidget(m_entryCounts);
    auto *all = new QPushButton(QStringLiteral("Выделить доступные"), tab);
    connect(all, &QPushButton::clicked, this, [this] {
        m_model.selectAvailable();
        render();
    });
    header->addWidget(all);
    auto *none = new QPushButton(QStringLiteral("Снять выделение"), tab);
    connect(none, &QPushButton::clicked, this, [this] {
        m_model.clearSelection();
        render();
    });
    header->addWidget(none);
    header->addStretch(1);
    m_showOriginals = new QCheckBox(QStringLiteral("Показать исходники до правок"), tab);
    connect(m_showOriginals, &QCheckBox::toggled, this, [this](bool shown) {
        if (m_rendering)
            return;
        m_model.setShowOriginals(shown);
        render();
    });
    header->addWidget(m_showOriginals);
    column->addLayout(header);

    column->addWidget(scrollingRows(9, tab, m_entryRows), 1);

    auto *footer = new QHBoxLayout;
    m_entryFooter = label(QString(), tab, 16);
    footer->addWidget(m_entryFooter);
    footer->addStretch(1);
    m_cleanup = new QPushButton(QStringLiteral("Переместить выбранные копии в Корзину…"), tab);
    ClassicButtonStyle::setDestructive(m_cleanup, true);
    connect(m_cleanup, &QPushButton::clicked, this, &StorageView::confirmCleanup);
    footer->addWidget(m_cleanup);
    column->addLayout(footer);
    column->addWidget(note(
        QStringLiteral("Последняя резервная копия базы защищена. Очистка перемещает только "
                       "выбранные копии; место освободится после очистки Корзины. Размеры "
                       "отражают объём файлов, общие блоки файловой системы могут занимать меньше места."),
        tab, 13));
    return tab;
}

QWidget *StorageView::buildManualTab()
{
    auto *tab = new QWidget;
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->addWidget(
        label(QStringLiteral("Резервные копии, сохранённые вручную"), tab, 16, false, QFont::DemiBold));
    header->addStretch(1);
    m_forget = new QPushButton(QStringLiteral("Убрать из списка…"), tab);
    connect(m_forget, &QPushButton::clicked, this, &StorageView::confirmForget);
    header->addWidget(m_forget);
    m_register = new QPushButton(QStringLiteral("Добавить существующую копию…"), tab);
    connect(m_register, &QPushButton::clicked, this, [this] { m_model.registerBackup(); });
    header->addWidget(m_register);
    column->addLayout(header);
    column->addWidget(note(
        QStringLiteral(
            "Новые копии добавляются автоматически после полной проверки. Прежние можно добавить кнопкой "
            "справа. Доступность проверяется по известным путям и идентификаторам дисков, без обхода "
            "папок с фотографиями. Удаление записи не удаляет саму копию. Последняя по дате создания "
            "запись защищена. Этот список не участвует в автоматической очистке."),
        tab, 13));

    m_manualEmpty = label(QStringLiteral("Ручные резервные копии ещё не зарегистрированы."), tab, 16, true);
    m_manualEmpty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_manualEmpty, 1);
    m_manualList = scrollingRows(8, tab, m_manualRows);
    column->addWidget(m_manualList, 1);
    return tab;
}

void StorageView::rebuildEntryRows()
{
    const QList<StorageEntry> rows = m_model.rows();
    QStringList ids;
    for (const StorageEntry &entry : rows)
        ids.append(entry.id);
    if (ids == m_entryRowIDs && m_entryTicks.size() == rows.size())
        return;
    m_entryRowIDs = ids;
    m_entryTicks.clear();
    clear(m_entryRows);
    QWidget *list = m_entryRows->parentWidget();
    for (const StorageEntry &entry : rows) {
        const ListRow parts = listRow(list, QStringLiteral("Выбрать"), !entry.isProtected);
        QWidget *row = parts.frame;
        QHBoxLayout *line = parts.line;
        QVBoxLayout *texts = parts.texts;
        connect(parts.tick, &QCheckBox::toggled, this, [this, id = entry.id](bool on) {
            if (m_rendering)
                return;
            m_model.setTicked(id, on);
            render();
        });
        m_entryTicks.append(parts.tick);
        texts->addWidget(label(entry.label, row, 16, false, QFont::Medium));
        texts->addWidget(label(StorageFormat::longDate(entry.created), row, 13, true));
        // One line: a long name is cut, and shown whole as the tool tip.
        constexpr int nameWidth = 520;
        QLabel *name = label(QString(), row, 12, true);
        name->setText(name->fontMetrics().elidedText(entry.name, Qt::ElideMiddle, nameWidth));
        name->setMaximumWidth(nameWidth);
        name->setToolTip(plainToolTip(entry.name));
        texts->addWidget(name);
        line->addLayout(texts);
        if (entry.isProtected)
            line->addWidget(label(QStringLiteral("Защищена"), row, 13, true), 0, Qt::AlignTop);
        line->addStretch(1);
        line->addWidget(sizeLabel(byteCountText(entry.bytes), row), 0, Qt::AlignTop);
        if (m_restore) {
            auto *restore = new QPushButton(QStringLiteral("Восстановить…"), row);
            restore->setAccessibleDescription(entry.path);
            connect(restore, &QPushButton::clicked, this, [this, path = entry.path] { m_restore(path); });
            line->addWidget(restore, 0, Qt::AlignTop);
        }
        line->addWidget(revealButton(entry.path, row), 0, Qt::AlignTop);
        m_entryRows->addWidget(row);
    }
}

QPushButton *StorageView::revealButton(const QString &path, QWidget *row)
{
    auto *reveal = new QPushButton(QStringLiteral("Файловый менеджер"), row);
    reveal->setAccessibleDescription(path);
    connect(reveal, &QPushButton::clicked, this, [this, path] { m_reveal(path); });
    return reveal;
}

void StorageView::rebuildManualRows()
{
    m_manualTicks.clear();
    clear(m_manualRows);
    QWidget *list = m_manualRows->parentWidget();
    for (const ManualBackup &record : ManualBackupRules::records(m_store.storageInfo())) {
        const ManualBackupRules::Row content = ManualBackupRules::row(record);
        const ListRow parts = listRow(list, QStringLiteral("Выбрать запись"), content.tickable);
        QWidget *row = parts.frame;
        QHBoxLayout *line = parts.line;
        QVBoxLayout *texts = parts.texts;
        parts.tick->setProperty("recordID", record.id);
        connect(parts.tick, &QCheckBox::toggled, this, [this, id = record.id](bool on) {
            if (m_rendering)
                return;
            m_model.setManualTicked(id, on);
            render();
        });
        m_manualTicks.append(parts.tick);
        texts->addWidget(label(content.name, row, 16, false, QFont::Medium));
        if (content.protectedLine)
            texts->addWidget(label(*content.protectedLine, row, 13, true));
        texts->addWidget(label(content.created, row, 13));
        QLabel *path = note(content.path, row, 13);
        path->setForegroundRole(QPalette::WindowText);
        path->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(path);
        QLabel *state = note(content.state, row, 13);
        colour(state, content.stateWarns ? std::optional(orange(*this)) : std::nullopt);
        texts->addWidget(state);
        line->addLayout(texts, 1);
        line->addWidget(sizeLabel(content.size, row), 0, Qt::AlignTop);
        QPushButton *reveal = revealButton(record.path, row);
        reveal->setEnabled(content.revealable);
        line->addWidget(reveal, 0, Qt::AlignTop);
        m_manualRows->addWidget(row);
    }
}

void StorageView::render()
{
    if (m_rendering)
        return;
    m_rendering = true;
    const std::optional<StorageInfo> &info = m_model.report();
    const bool commands = m_model.commandsEnabled();
    m_refresh->setEnabled(commands);
    m_waiting->setVisible(!info);
    m_report->setVisible(info.has_value());
    m_busyRow->setVisible(m_store.busy() || m_store.syncing());
    m_busyStatus->setText(m_store.status());
    if (info) {
        m_database->setText(byteCountText(info->databaseBytes));
        m_thumbnails->setText(byteCountText(info->thumbnailBytes));
        m_backups->setText(byteCountText(info->backupBytes));
        m_originals->setText(byteCountText(info->originalBytes));
        m_cache->setText(QStringLiteral("Служебные данные поиска дублей: ") +
                         byteCountText(info->cacheBytes) + QLatin1Char('.'));
        m_optimize->setEnabled(commands);

        const StoragePolicy &policy = m_model.policy();
        m_enabled->setChecked(policy.enabled);
        m_limits->setEnabled(m_model.limitsEnabled());
        m_copies->setValue(int(BackupPolicyRules::clampedCopies(policy.maxCopies)));
        m_size->setCurrentIndex(m_size->findData(policy.maxBytes));
        m_save->setEnabled(m_model.saveEnabled());
        const auto estimate = BackupPolicyRules::estimate(*info, policy);
        m_estimate->setVisible(estimate.has_value());
        if (estimate) {
            m_estimate->setText(estimate->text);
            colour(m_estimate, estimate->short_ ? std::optional(orange(*this)) : std::nullopt);
        }
        m_warning->setVisible(BackupPolicyRules::warnsWithoutBackups(policy));
        colour(m_warning, orange(*this));
        m_location->setText(BackupPolicyRules::locationNote(m_store.data().catalog, QDir::homePath()));
        m_location->setVisible(!m_store.data().catalog.isEmpty());
        m_tabs->setTabText(1, ManualBackupRules::tabTitle(info));
    }
    renderEntries();
    renderManual();
    m_rendering = false;
}

void StorageView::renderEntries()
{
    rebuildEntryRows();
    const QList<StorageEntry> rows = m_model.rows();
    for (qsizetype i = 0; i < rows.size() && i < m_entryTicks.size(); ++i)
        m_entryTicks[i]->setChecked(m_model.selected().contains(rows[i].id));
    m_entryCounts->setText(StorageCleanup::headerCounts(rows));
    m_showOriginals->setChecked(m_model.showOriginals());
    m_entryFooter->setText(StorageCleanup::footer(m_model.chosen()));
    m_cleanup->setEnabled(m_model.cleanupEnabled());
}

void StorageView::renderManual()
{
    const bool empty = ManualBackupRules::records(m_store.storageInfo()).isEmpty();
    m_manualEmpty->setVisible(empty);
    m_manualList->setVisible(!empty);
    for (QCheckBox *tick : std::as_const(m_manualTicks))
        tick->setChecked(m_model.selectedManual().contains(tick->property("recordID").toString()));
    m_forget->setEnabled(m_model.forgetEnabled());
    m_register->setEnabled(m_model.registerEnabled());
}

void StorageView::ask(const QString &title, const QString &message, const QString &actionTitle,
                      bool destructive, const std::function<void()> &action)
{
    delete m_alert;
    auto *alert = new QMessageBox(destructive ? QMessageBox::Warning : QMessageBox::Question, title, title,
                                  QMessageBox::NoButton, &m_sheet);
    alert->setTextFormat(Qt::PlainText);
    alert->setInformativeText(message);
    using Kind = MessageBoxButtons::Kind;
    QPushButton *cancel = MessageBoxButtons::add(*alert, QStringLiteral("Отмена"), Kind::cancel);
    QPushButton *act =
        MessageBoxButtons::add(*alert, actionTitle, destructive ? Kind::destructive : Kind::plain);
    alert->setDefaultButton(cancel);
    alert->setWindowModality(Qt::WindowModal);
    connect(alert, &QMessageBox::finished, this, [this, alert, act, action] {
        if (alert->clickedButton() == act)
            action();
        m_alert.clear();
        alert->deleteLater();
        render();
    });
    m_alert = alert;
    alert->open();
}

void StorageView::confirmCleanup()
{
    if (m_model.cleanupEnabled())
        ask(StorageCleanup::confirmationTitle(), StorageCleanup::confirmationMessage(m_model.chosen()),
            QStringLiteral("В Корзину"), true, [this] { m_model.cleanUp(); });
}

void StorageView::confirmForget()
{
    if (m_model.forgetEnabled())
        ask(ManualBackupRules::forgetTitle(), ManualBackupRules::forgetMessage(),
            QStringLiteral("Убрать из списка"), false, [this] { m_model.forgetManual(); });
}
