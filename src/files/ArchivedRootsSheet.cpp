/*
 * Lists the store's archived folders, with buttons to restore or purge each one. The constructor
 * builds the fixed parts, then rebuild() fills the rows; it runs again on dataChanged, while
 * busyChanged runs just refresh(), which switches the row buttons on or off. Restoring goes
 * straight to the store as a command, and purging opens a nested sheet first.
 */
#include "files/ArchivedRootsSheet.h"

#include "files/CatalogPurgeRequests.h"
#include "files/CatalogPurgeSheet.h"
#include "files/SheetText.h"
#include "kit/DesignFont.h"
#include "kit/ElidedLineLabel.h"
#include "store/BackendProtocol.h"
#include "store/Store.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ArchivedRootsSheet::ArchivedRootsSheet(Store &store, QDialog &sheet) : QWidget(&sheet), m_store(store)
{
    setObjectName(QStringLiteral("archivedRoots"));
    setFixedWidth(850);
    setFont(DesignFont::points(17));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(SheetText::label(QStringLiteral("Убранные папки"), 23, this, QFont::DemiBold));
    column->addWidget(
        SheetText::label(QStringLiteral("Эти папки исключены из просмотра и автоматической проверки. "
                                        "Файлы на дисках и сохранённая разметка остаются на месте."),
                         17, this, QFont::Normal, SheetText::Tone::secondary));
    m_list = std::make_unique<SheetList>(*column, *this, 180, 380);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_close = new QPushButton(QStringLiteral("Закрыть"), this);
    // Push buttons in a QDialog are auto-default, so Enter could press one of them; the row
    // buttons turn this off as well.
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, &sheet, &QDialog::reject);
    bottom->addWidget(m_close);
    column->addLayout(bottom);
    connect(&m_store, &Store::dataChanged, this, &ArchivedRootsSheet::rebuild);
    connect(&m_store, &Store::busyChanged, this, &ArchivedRootsSheet::refresh);
    // Has to follow the creation of m_list, which rebuild() uses at once.
    rebuild();
    SheetText::fitHeight(*this);
}

// Starts the rows and both button lists afresh together, so that refresh() walks the buttons of
// the current rows and not those of removed ones.
void ArchivedRootsSheet::rebuild()
{
    m_list->clear();
    m_restoreButtons.clear();
    m_purgeButtons.clear();
    // A catalog without this list is treated like one with an empty list, and the text for no
    // folders appears.
    const QList<ArchivedRoot> roots = m_store.data().archivedRoots.value_or(QList<ArchivedRoot>{});
    if (roots.isEmpty()) {
        QLabel *empty = SheetText::label(QStringLiteral("Убранных папок нет."), 17, m_list->content());
        empty->setContentsMargins(0, 24, 0, 24);
        m_list->addText(empty);
    }
    for (const ArchivedRoot &root : roots) {
        auto *row = new QWidget(m_list->content());
        // The name and the count beside the two buttons; the path under them all, as wide as the row.
        auto *grid = new QGridLayout(row);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(16);
        grid->setVerticalSpacing(8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(5);
        texts->addWidget(SheetText::label(SheetText::lastComponent(root.path), 18, row, QFont::Medium));
        texts->addWidget(SheetText::label(QStringLiteral("Фотографий: %1").arg(root.photos), 15, row,
                                          QFont::Normal, SheetText::Tone::secondary));
        // Keeps the name and the count at the top when the two buttons beside them are taller.
        texts->addStretch(1);
        grid->addLayout(texts, 0, 0, 2, 1);
        auto *restore = new QPushButton(QStringLiteral("Вернуть в программу"), row);
        restore->setAutoDefault(false);
        // The id is copied, since the list it comes from is gone by the time of a click. Busy is
        // asked again at that moment, so a click during other work does nothing.
        connect(restore, &QPushButton::clicked, this, [this, id = root.id] {
            if (!m_store.busy())
                m_store.run({Command::restoreRoot, id});
        });
        auto *purge = new QPushButton(QStringLiteral("Удалить из каталога и миниатюры…"), row);
        purge->setAutoDefault(false);
        // m_purgeSheet is shared by all rows, so a second purge sheet cannot open while one
        // exists. As a QPointer it turns null when the dialog is destroyed, which lets the next
        // click open a new one.
        connect(purge, &QPushButton::clicked, this, [this, root] {
            if (!m_store.busy() && !m_purgeSheet)
                m_purgeSheet =
                    openNestedPurgeSheet(*this, m_store, CatalogPurgeRequests::forArchivedRoot(root));
        });
        grid->addWidget(restore, 0, 1, Qt::AlignRight);
        grid->addWidget(purge, 1, 1, Qt::AlignRight);
        // One line; a path longer than the row keeps both its ends.
        auto *path = new ElidedLineLabel(row, Qt::ElideMiddle);
        path->setObjectName(QStringLiteral("path"));
        path->setFont(DesignFont::points(13));
        path->setForegroundRole(QPalette::PlaceholderText);
        path->setFullText(root.path);
        grid->addWidget(path, 2, 0, 1, 2);
        // Spare width goes to the texts, and the buttons stay at the right edge.
        grid->setColumnStretch(0, 1);
        m_list->addRow(row);
        m_restoreButtons.append(restore);
        m_purgeButtons.append(purge);
    }
    // New buttons start out enabled, so a rebuild while the store is busy has to switch them off
    // here.
    refresh();
}

void ArchivedRootsSheet::refresh()
{
    const bool enabled = !m_store.busy();
    // as_const keeps the loop from detaching, and so copying, a list that shares its data.
    for (QPushButton *button : std::as_const(m_restoreButtons))
        button->setEnabled(enabled);
    for (QPushButton *button : std::as_const(m_purgeButtons))
        button->setEnabled(enabled);
}
