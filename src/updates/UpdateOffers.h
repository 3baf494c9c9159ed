#pragma once

#include "updates/UpdateRelease.h"

#include <QString>
#include <functional>

// How the update checker shows things: the window-system questions and the alerts and sheet it opens.
class UpdateOffers
{
public:
    virtual ~UpdateOffers() = default;

    // The application is active, no modal window runs, and the key window is neither a sheet nor
    // carries one.
    virtual bool readyToPresent() const = 0;
    // Attaches the installation sheet to the key (or main) window; false when there is no such window
    // or it is a sheet or carries one. `ended` runs once when the sheet ends, however it ends.
    virtual bool offerInstallation(const UpdateRelease &release, const UpdateRelease::Installer &installer,
                                   std::function<void()> ended) = 0;
    // The alert offering the download page of a release without an installer for this processor.
    virtual void offerDownloadPage(const UpdateRelease &release) = 0;
    virtual void alert(const QString &message, const QString &informative) = 0;
};

namespace UpdateAlerts {
inline const QString noChannelTitle = QStringLiteral("Канал обновлений пока не настроен");
inline const QString noChannelText =
    QStringLiteral("В этой сборке Kestrela адрес канала обновлений ещё не задан.");
inline const QString failedTitle = QStringLiteral("Не удалось проверить обновления");
inline const QString failedText = QStringLiteral("Проверь подключение к интернету и попробуй ещё раз.");
inline const QString currentTitle = QStringLiteral("Установлена актуальная версия");
inline const QString currentText = QStringLiteral("Для этой сборки Kestrela обновлений нет.");
inline const QString availableTitle = QStringLiteral("Доступно обновление Kestrela");
inline const QString openDownloadPage = QStringLiteral("Открыть страницу загрузки");
inline const QString later = QStringLiteral("Позже");

// "Версия 1.4.2, сборка 512" and the tail the alert or the sheet puts after it.
inline QString versionLine(const UpdateRelease &release, const QString &tail)
{
    return QStringLiteral("Версия ") + release.version + QStringLiteral(", сборка ") + release.build + tail;
}
} // namespace UpdateAlerts
