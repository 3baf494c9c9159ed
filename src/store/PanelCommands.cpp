/*
 * Asks for folders or a file through the panels in the setup and turns the answer into a command
 * for the store, or into a call of the caller's action. The store and the setup are held by
 * reference, so both must outlive this object.
 */
#include "store/PanelCommands.h"

#include "store/BackendProtocol.h"
#include "store/PerformanceTrace.h"
#include "store/Store.h"

#include <QDir>
#include <QFileInfo>

PanelCommands::PanelCommands(Store &store, const StoreSetup &setup) : m_store(store), m_setup(setup) {}

QString PanelCommands::backupName(const QDateTime &time)
{
    // The fields run from year to second, so names sort by time: 5 March 2024, 14:07:09 gives
    // "KestrelaLocal-2024-03-05-140709". Two backups within the same second get the same name.
    return QStringLiteral("KestrelaLocal-") + time.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
}

void PanelCommands::add()
{
    const QStringList folders = m_setup.panels->chooseFolders(
        {QStringLiteral("Выбери папки с фотографиями"), QStringLiteral("Добавить"),
         QStringLiteral(
             "Можно выбрать несколько папок с помощью Ctrl или Shift. Они будут обработаны по очереди.")});
    if (folders.isEmpty())
        return;
    // The first photos of an add are timed from here.
    PerformanceTrace::record(QStringLiteral("folders-chosen"));
    m_store.runIDs(Command::scanFolders, folders);
}

void PanelCommands::backup()
{
    const std::optional<QString> folder = m_setup.panels->chooseFolder(
        {QStringLiteral("Создать резервную копию базы"), QStringLiteral("Создать копию"),
         QStringLiteral(
             "Выбери папку на компьютере или внешнем диске. Копия подойдёт для восстановления и переноса на "
             "другой компьютер.")});
    // The clock is read after the panel closes, so the name carries the time of the choice, not of
    // the request.
    if (folder)
        m_store.run({Command::saveBackup, QDir(*folder).filePath(backupName(m_setup.now()))});
}

void PanelCommands::locate(const Photo &photo)
{
    // `rel` may hold subfolders; the title shows only its last part.
    const QString fileName = QFileInfo(photo.rel).fileName();
    const std::optional<QString> file =
        m_setup.panels->chooseImageFile({QStringLiteral("Выбери исходный файл для ") + fileName,
                                         {},
                                         {},
                                         QFileInfo(photo.path).absolutePath()});
    if (file)
        m_store.run({Command::linkPhoto, photo.id, *file});
}

void PanelCommands::folder(const QString &title, const QString &prompt, const QString &message,
                           const std::function<void(const QString &)> &action)
{
    const std::optional<QString> chosen =
        m_setup.panels->chooseFolder({title, prompt.isEmpty() ? QStringLiteral("Открыть") : prompt, message});
    // Calling an empty std::function throws, so a missing action is passed over like a cancelled
    // panel.
    if (chosen && action)
        action(*chosen);
}
