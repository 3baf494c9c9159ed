/*
 * Lets the user name a folder group and tick its folders, keeping the edits in a
 * FolderGroupEditorModel and the widgets in step with it. Typing and ticking write to the model
 * and then call update(), which refreshes the count and the save button. A catalog change goes
 * through fillFolders(), which rebuilds the rows if needed and takes their ticks from the model.
 * Saving hands the command to the store and closes the sheet.
 */
#include "sidebar/FolderGroupEditor.h"

#include "kit/DesignFont.h"
#include "kit/PlainToolTip.h"
#include "model/DisplayedFileName.h"
#include "sidebar/EditorSheetParts.h"
#include "store/Store.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// A folder's row: its name, and under it, smaller and in the secondary colour, the group it is in.
class FolderRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Shared by sizeHint and paint, so the height reserved for the second line matches the font it
    // is drawn in.
    static QFont lineFont(const QFont &base) { return DesignFont::pixels(base, 14); }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Only rows with a group line grow, by that line's height and a gap of 3 pixels.
        if (!index.data(FolderGroupEditor::groupLineRole).toString().isEmpty())
            size.rheight() += QFontMetrics(lineFont(option.font)).height() + 3;
        return size;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString line = index.data(FolderGroupEditor::groupLineRole).toString();
        QStyleOptionViewItem name = option;
        // The name moves to the top of the taller row, leaving the bottom free for the group line.
        if (!line.isEmpty())
            name.displayAlignment = Qt::AlignLeft | Qt::AlignTop;
        QStyledItemDelegate::paint(painter, name, index);
        if (line.isEmpty())
            return;
        QStyleOptionViewItem shown = option;
        // Fills in the item's text and check box, which the style needs to place the text
        // rectangle beside the box.
        initStyleOption(&shown, index);
        const QWidget *view = option.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &shown, view);
        const QFont font = lineFont(option.font);
        const int lineHeight = QFontMetrics(font).height();
        // The view paints its rows with the same painter, so the font and pen must not leak into
        // the next one.
        painter->save();
        painter->setFont(font);
        painter->setPen(option.palette.color(QPalette::PlaceholderText));
        // Sits at the bottom of the text area, inset by 4 pixels on each side. With left 30, width
        // 200, bottom 60 and a line height of 17, it starts at 34, 43 and is 192 wide.
        const QRect below(text.left() + 4, text.bottom() - lineHeight, text.width() - 8, lineHeight);
        painter->drawText(below, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(font).elidedText(line, Qt::ElideRight, below.width()));
        painter->restore();
    }
};

} // namespace

FolderGroupEditor::FolderGroupEditor(FolderGroupDraft draft, Store &store, QDialog &sheet)
    : m_model(std::move(draft)), m_store(store), m_sheet(sheet)
{
    setObjectName(QStringLiteral("folderGroupEditor"));
    setFixedWidth(620);
    QVBoxLayout *column = EditorSheetParts::column(*this, 16);
    column->addWidget(EditorSheetParts::title(*this, m_model.title(), 23));
    m_name = new QLineEdit(m_model.name(), this);
    m_name->setPlaceholderText(QStringLiteral("Название группы"));
    // textEdited fires for the user's typing only, not for setText.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model.setName(text);
        update();
    });
    column->addWidget(m_name);
    column->addWidget(EditorSheetParts::secondary(
        *this,
        QStringLiteral("Отметь папки, которые нужно показывать вместе под сворачиваемым заголовком. Их "
                       "расположение на дисках не изменится.")));
    m_folders = new QListWidget(this);
    m_folders->setObjectName(QStringLiteral("folderGroupFolders"));
    m_folders->setMinimumHeight(180);
    m_folders->setMaximumHeight(360);
    m_folders->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_folders->setSpacing(5);
    // A view does not own its delegate; the list as parent deletes it.
    m_folders->setItemDelegate(new FolderRowDelegate(m_folders));
    connect(m_folders, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        m_model.setTicked(item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked);
        update();
    });
    column->addWidget(m_folders);
    m_count = EditorSheetParts::secondary(*this, QString());
    column->addWidget(m_count);
    m_save = EditorSheetParts::buttonRow(*this, *column, sheet, QStringLiteral("Сохранить")).save;
    // The sheet closes once the command is handed over, and stays open when the model refuses to
    // save.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_model.save(m_store))
            m_sheet.accept();
    });
    // New data may change the rows, while a change of the busy state concerns only the save
    // button.
    connect(&store, &Store::dataChanged, this, &FolderGroupEditor::fillFolders);
    connect(&store, &Store::busyChanged, this, &FolderGroupEditor::update);
    // Comes last, because it ends in update(), which uses the count label and the save button.
    fillFolders();
}

void FolderGroupEditor::fillFolders()
{
    const Catalog &catalog = m_store.data();
    QList<FolderRow> rows;
    for (const Root &root : catalog.roots)
        rows.append({root.id, DisplayedFileName::lastComponent(root.path),
                     FolderGroupEditorModel::groupLine(catalog, root.id), root.path});
    // Even with the same rows the button may have to change, so update() still runs.
    if (rows == m_shown && m_folders->count() == rows.size()) {
        update();
        return;
    }
    m_shown = rows;
    // Each setData below would otherwise emit itemChanged. Setting the id before the check state
    // would report the folder as unticked, and the handler would remove its tick from the model
    // before it is read.
    const QSignalBlocker quiet(m_folders);
    // Read before clear(), which would lose the position.
    const int scrolled = m_folders->verticalScrollBar()->value();
    m_folders->clear();
    for (const FolderRow &row : std::as_const(rows)) {
        auto *item = new QListWidgetItem(row.name, m_folders);
        if (row.groupLine) {
            item->setData(groupLineRole, *row.groupLine);
            item->setData(Qt::AccessibleTextRole, row.name + QStringLiteral(", ") + *row.groupLine);
        }
        item->setData(Qt::UserRole, row.id);
        item->setToolTip(plainToolTip(row.path));
        // Not selectable: a row can be ticked but never becomes a selection.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // The model keeps ticks by id, so they survive the rebuild, even for a folder that left
        // the catalog and came back.
        item->setCheckState(m_model.ticked(row.id) ? Qt::Checked : Qt::Unchecked);
    }
    m_folders->verticalScrollBar()->setValue(scrolled);
    update();
}

// Hides QWidget::update(): within this class the name refreshes the count and the button and
// requests no repaint itself.
void FolderGroupEditor::update()
{
    m_count->setText(QStringLiteral("Выбрано папок: ") +
                     QString::number(m_model.visibleSelection(m_store.data()).size()));
    m_save->setEnabled(m_model.saveEnabled(m_store));
}
