#include "kit/FileDialogStorePanels.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QStyle>
#include <QTreeView>

namespace {

// Qt's file model writes dates in the system's locale, English where the desktop is; the panels
// speak Russian as the rest of the program.
class RussianDates : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    static constexpr int dateColumn = 3;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == dateColumn) {
            if (const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel())) {
                const QDateTime modified = files->lastModified(mapToSource(index));
                return QLocale(QLocale::Russian, QLocale::Russia).toString(modified, QLocale::ShortFormat);
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Qt sizes the detail list for an English desktop and a name column of 26 letters "w": Russian
// titles and dates run past the panel's right edge. The size, type and date columns take what their
// titles and usual entries need; the name column takes the rest of the panel's width.
void fitDetailColumns(QFileDialog &dialog, FileDialogStorePanels::Choice choice)
{
    auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!list || !list->header()->model())
        return;
    QHeaderView *header = list->header();
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QStringList samples[] = {
        {},
        {QLocale().formattedDataSize(999'900'000)},
        {QStringLiteral("Папка"),
         choice == FileDialogStorePanels::Choice::imageFile ? QStringLiteral("изображение JPEG") : QString()},
        {russian.toString(QDateTime(QDate(2025, 12, 31), QTime(23, 59)), QLocale::ShortFormat)},
    };
    const QFontMetrics titles(header->font());
    const QFontMetrics entries(list->font());
    const int titleMargin = 2 * list->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 8;
    const int entryMargin = 2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 12;
    for (int column = 1; column < header->count() && column < 4; ++column) {
        int width = titles.horizontalAdvance(header->model()->headerData(column, Qt::Horizontal).toString()) +
                    titleMargin;
        for (const QString &sample : samples[column])
            width = std::max(width, entries.horizontalAdvance(sample) + entryMargin);
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        header->resizeSection(column, width);
    }
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
}

// Qt's completion list of the typed path swallows the click that closes it: after typing a folder,
// the first click on "Добавить" only closed the list. A click outside the list on one of the
// panel's buttons closes the list and presses the button too.
class CompletionClickThrough : public QObject
{
public:
    CompletionClickThrough(QWidget &list, const QWidget &field) : QObject(&list), m_list(list), m_field(field)
    {
        list.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &m_list || event->type() != QEvent::MouseButtonPress)
            return false;
        const auto *press = static_cast<QMouseEvent *>(event);
        const QPoint global = press->globalPosition().toPoint();
        if (press->button() != Qt::LeftButton || m_list.rect().contains(m_list.mapFromGlobal(global)))
            return false;
        auto *button = qobject_cast<QAbstractButton *>(QApplication::widgetAt(global));
        if (!button || !button->isEnabled() || button->window() != m_field.window())
            return false;
        m_list.hide();
        button->click();
        return true;
    }

private:
    QWidget &m_list;
    // The path's field, whose panel's buttons the click may reach.
    const QWidget &m_field;
};

} // namespace

FileDialogStorePanels::FileDialogStorePanels(std::function<QWidget *()> parent) : m_parent(std::move(parent))
{
}

QString FileDialogStorePanels::startFolder(const QString &path)
{
    // A moved photo's folder may itself be gone; its nearest surviving parent is still the best guess.
    for (QDir folder(path); !path.isEmpty() && !folder.isRoot();
         folder.setPath(QFileInfo(folder.path()).path())) {
        if (folder.exists())
            return folder.path();
    }
    // Qt's dialog would open a folder that does not exist in the program's working folder instead.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

void FileDialogStorePanels::prepare(QFileDialog &dialog, const Texts &texts, Choice choice)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new RussianDates(&dialog));
    dialog.setWindowTitle(texts.title);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setDirectory(startFolder(texts.startPath));
    if (!texts.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, texts.prompt);
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Отменить"));
    switch (choice) {
    case Choice::folders:
    case Choice::folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    case Choice::imageFile:
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QStringLiteral(
            "Изображения (*.jpg *.jpeg *.png *.heic *.heif *.tif *.tiff *.webp *.gif *.bmp *.dng)"));
        break;
    }
    if (choice == Choice::folders) {
        for (QAbstractItemView *view : dialog.findChildren<QAbstractItemView *>())
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    fitDetailColumns(dialog, choice);
    if (auto *path = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")); path && path->completer())
        new CompletionClickThrough(*path->completer()->popup(), *path);
    if (!texts.message.isEmpty()) {
        auto *message = new QLabel(texts.message, &dialog);
        message->setObjectName(QStringLiteral("panelMessage"));
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
            grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
}

QStringList FileDialogStorePanels::run(const Texts &texts, Choice choice)
{
    QFileDialog dialog(m_parent());
    prepare(dialog, texts, choice);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QStringList FileDialogStorePanels::chooseFolders(const Texts &texts)
{
    return run(texts, Choice::folders);
}

std::optional<QString> FileDialogStorePanels::chooseFolder(const Texts &texts)
{
    const QStringList chosen = run(texts, Choice::folder);
    return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen.constFirst());
}

std::optional<QString> FileDialogStorePanels::chooseImageFile(const Texts &texts)
{
    const QStringList chosen = run(texts, Choice::imageFile);
    return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen.constFirst());
}
