/*
 * Builds the sheet that gives a name to a box drawn by hand and follows the save to its end.
 * save() asks m_rules for a command and runs it in the store; the sheet then stays open, and when
 * the store's saved face id changes, m_rules decides whether that ends this save, after which
 * saved() goes out and the sheet is accepted. Busy changes and edits of the name go through
 * refresh(), which sets the buttons and the progress bar.
 */
#include "viewer/ManualFaceEditor.h"

#include "kit/DesignFont.h"
#include "kit/NameAutocomplete.h"
#include "kit/PaletteSymbols.h"
#include "kit/SheetButtonRow.h"
#include "kit/SheetWindow.h"
#include "kit/SymbolPainter.h"
#include "model/LocalizedCollator.h"
#include "store/Store.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *secondary(const QString &text, int points, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(DesignFont::points(label->font(), points));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

ManualFaceEditor::ManualFaceEditor(Store &store, const Photo &photo, const QList<double> &box, QDialog &sheet)
    : QWidget(&sheet), m_store(store), m_photo(photo), m_box(box), m_sheet(sheet)
{
    setObjectName(QStringLiteral("manualFaceEditor"));
    setFixedWidth(450);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto *title = new QLabel(QStringLiteral("Добавить лицо"), this);
    title->setFont(DesignFont::points(title->font(), 22, QFont::DemiBold));
    column->addWidget(title);
    column->addWidget(secondary(QStringLiteral("Выбери имя для выделенной области. Подойдёт и видимая часть "
                                               "лица, если остальное закрыто."),
                                16, this));
    m_name = new NameAutocomplete(this, true, QStringLiteral("Введи имя или часть фамилии"));
    m_name->setNames(store.index().nameChoices);
    column->addWidget(m_name);
    connect(m_name, &NameAutocomplete::textEdited, this, &ManualFaceEditor::refresh);
    connect(m_name, &NameAutocomplete::submitted, this, &ManualFaceEditor::save);

    // A push button keeps room for its menu arrow beside the title; a tool button drew it over the text.
    m_choose = new QPushButton(QStringLiteral("Выбрать из имеющихся имён"), this);
    m_choose->setAutoDefault(false);
    QPushButton *choose = m_choose;
    PaletteSymbols::follow(*choose, [choose] {
        choose->setIcon(SymbolPainter::personIcon(18, PaletteSymbols::ink(*choose, QPalette::ButtonText),
                                                  SymbolPainter::PersonBadge::check));
    });
    m_choose->setIconSize(QSize(18, 18));
    auto *menu = new QMenu(m_choose);
    // Filled once, from the names in the catalog when the sheet is built.
    for (const QString &name : menuNames())
        menu->addAction(name, this, [this, name] {
            m_name->setText(name);
            // Called directly, so the save button follows a chosen name without depending on
            // textEdited.
            refresh();
        });
    m_choose->setMenu(menu);
    column->addWidget(m_choose, 0, Qt::AlignLeft);
    column->addWidget(secondary(QStringLiteral("Рамка и имя сохранятся в каталоге. Частичное лицо не будет "
                                               "образцом для автоматического подбора совпадений."),
                                15, this));

    // Return belongs to the name field, which saves when no list of names is shown.
    const SheetButtonRow buttons =
        SheetButtonRow::add(*column, *this, sheet, QStringLiteral("Сохранить лицо"));
    m_cancel = buttons.cancel;
    m_progress = buttons.progress;
    m_save = buttons.action;
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &ManualFaceEditor::save);

    connect(&store, &Store::busyChanged, this, [this] {
        // m_rules hears that the store is idle before refresh() reads inFlight() and canSave()
        // from it.
        if (!m_store.busy())
            m_rules.storeIdle();
        refresh();
    });
    connect(&store, &Store::savedManualFaceIDChanged, this, [this] {
        if (const auto id = m_rules.savedFaceChanged(m_store.savedManualFaceID())) {
            // Emitted before the sheet closes, so listeners get the id while the sheet is still
            // open.
            Q_EMIT saved(*id);
            m_sheet.accept();
        }
    });
    refresh();
}

QDialog *ManualFaceEditor::makeSheet(Store &store, const Photo &photo, const QList<double> &box,
                                     QWidget *parent)
{
    QDialog *sheet = SheetWindow::make(parent, QStringLiteral("Добавить лицо"));
    QVBoxLayout &column = SheetWindow::column(*sheet);
    // Ties the sheet's size to its content, so the user cannot resize it.
    column.setSizeConstraint(QLayout::SetFixedSize);
    column.addWidget(new ManualFaceEditor(store, photo, box, *sheet));
    return sheet;
}

QStringList ManualFaceEditor::menuNames() const
{
    QStringList names;
    for (const Person &person : m_store.data().people)
        if (!person.name.isEmpty())
            names.append(person.name);
    QStringList sorted;
    // stableOrder() yields positions in names, not the names themselves: two names in the wrong
    // order give 1, 0.
    for (const qsizetype i : LocalizedCollator().stableOrder(names))
        sorted.append(names[i]);
    return sorted;
}

void ManualFaceEditor::save()
{
    // No command comes back when the rules refuse the save, and then nothing changes. Return can
    // lead here while the button is disabled, so the busy state goes in as well.
    const auto command = m_rules.save(m_photo.id, m_box, m_name->text(), m_store.busy());
    if (!command)
        return;
    // Dropped before the command runs, so the id of an earlier save cannot be taken for this
    // one's.
    m_store.setSavedManualFaceID(std::nullopt);
    m_store.run(*command);
    refresh();
}

void ManualFaceEditor::refresh()
{
    const bool busy = m_store.busy();
    m_cancel->setEnabled(!busy);
    // The bar shows for a busy store or a save in flight, while cancelling is blocked only by a
    // busy store.
    m_progress->setVisible(busy || m_rules.inFlight());
    m_save->setEnabled(m_rules.canSave(m_name->text(), busy));
}
