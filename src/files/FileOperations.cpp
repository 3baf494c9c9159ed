/*
 * Ties the trash service, the copy service and the text-indexing question of one window to one
 * store. messageBoxes builds the dialogs as callbacks; the constructor passes the copy part on to
 * the copy service and keeps the confirmation for indexPhotoText. withServices then fills empty
 * service slots with calls into this object.
 */
#include "files/FileOperations.h"

#include "files/PhotoTextIndexing.h"
#include "kit/AlertBox.h"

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
    // The parent callback is captured by value, since the dialogs outlive the reference passed to
    // this call.
    dialogs.copy.askConflict = [parent](const QString &existingName) {
        using Kind = MessageBoxButtons::Kind;
        // The answer is the button's index in the list: 0 keeps both, 1 stops, 2 replaces.
        // Whatever is neither 0 nor 2 stops the copy, so an existing file is replaced only on the
        // explicit choice.
        switch (AlertBox::run(
            parent(), {.icon = QMessageBox::Warning,
                       .text = QStringLiteral("Файл «") + existingName + QStringLiteral("» уже существует."),
                       .message = QStringLiteral(
                           "В папке назначения уже есть файл с таким именем. «Оставить оба» "
                           "сохранит копию с новым именем. «Заменить» заменит существующий файл."),
                       .buttons = {{QStringLiteral("Оставить оба")},
                                   {QStringLiteral("Остановить"), Kind::cancel},
                                   {QStringLiteral("Заменить"), Kind::destructive}}})) {
        case 0:
            return PhotoCopy::Conflict::rename;
        case 2:
            return PhotoCopy::Conflict::replace;
        default:
            return PhotoCopy::Conflict::stop;
        }
    };
    dialogs.confirm = [parent](const QString &message, const QString &informative) {
        return AlertBox::run(parent(),
                             {.text = message,
                              .message = informative,
                              .buttons = {{QStringLiteral("Начать чтение")},
                                          {QStringLiteral("Отмена"), MessageBoxButtons::Kind::cancel}}}) == 0;
    };
    return dialogs;
}

WindowServices FileOperations::withServices(WindowServices services)
{
    // The lambdas hold this, so the object must outlive every use of the returned services. A slot
    // already filled is left as it is.
    if (!services.indexPhotoText)
        services.indexPhotoText = [this] { indexPhotoText(); };
    if (!services.cancelPhotoCopy)
        services.cancelPhotoCopy = [this] { m_copy.cancel(); };
    return services;
}

void FileOperations::indexPhotoText()
{
    // Without a confirmation callback the question is answered with no; calling an empty
    // std::function would throw.
    PhotoTextIndexing::run(
        m_store, m_confirm ? m_confirm : [](const QString &, const QString &) { return false; });
}
