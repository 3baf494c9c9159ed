#include "files/FileOperations.h"

#include "files/PhotoTextIndexing.h"
#include "kit/MessageBoxButtons.h"

#include <QMessageBox>
#include <QPushButton>

FileOperations::FileOperations(Store &store, Dialogs dialogs, QObject *parent)
    : QObject(parent), m_store(store), m_confirm(std::move(dialogs.confirm)), m_trash(store),
      m_copy(store, std::move(dialogs.copy))
{
}

FileOperations::Dialogs FileOperations::messageBoxes(
    const std::function<QWidget *()> &parent,
    std::function<std::optional<QString>(const QString &, const QString &)> chooseFolder)
{
    Dialogs dialogs;
    dialogs.copy.chooseFolder = std::move(chooseFolder);
    dialogs.copy.askConflict = [parent](const QString &existingName) {
        QMessageBox box(parent());
        box.setIcon(QMessageBox::Warning);
        box.setTextFormat(Qt::PlainText);
        box.setText(QStringLiteral("Файл «") + existingName + QStringLiteral("» уже существует."));
        box.setInformativeText(
            QStringLiteral("В папке назначения уже есть файл с таким именем. «Оставить оба» "
                           "сохранит копию с новым именем. «Заменить» заменит существующий файл."));
        using Kind = MessageBoxButtons::Kind;
        QPushButton *keepBoth = MessageBoxButtons::add(box, QStringLiteral("Оставить оба"), Kind::plain);
        MessageBoxButtons::add(box, QStringLiteral("Остановить"), Kind::cancel);
        QPushButton *replace = MessageBoxButtons::add(box, QStringLiteral("Заменить"), Kind::destructive);
        box.setDefaultButton(keepBoth);
        box.exec();
        if (box.clickedButton() == keepBoth)
            return PhotoCopy::Conflict::rename;
        if (box.clickedButton() == replace)
            return PhotoCopy::Conflict::replace;
        return PhotoCopy::Conflict::stop;
    };
    dialogs.confirm = [parent](const QString &message, const QString &informative) {
        QMessageBox box(parent());
        box.setTextFormat(Qt::PlainText);
        box.setText(message);
        box.setInformativeText(informative);
        QPushButton *start = box.addButton(QStringLiteral("Начать чтение"), QMessageBox::AcceptRole);
        QPushButton *cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
        box.setDefaultButton(start);
        box.setEscapeButton(cancel);
        box.exec();
        return box.clickedButton() == start;
    };
    return dialogs;
}

WindowServices FileOperations::withServices(WindowServices services)
{
    if (!services.indexPhotoText)
        services.indexPhotoText = [this] { indexPhotoText(); };
    if (!services.cancelPhotoCopy)
        services.cancelPhotoCopy = [this] { m_copy.cancel(); };
    return services;
}

void FileOperations::indexPhotoText()
{
    PhotoTextIndexing::run(
        m_store, m_confirm ? m_confirm : [](const QString &, const QString &) { return false; });
}
