/*
 * Translates the settings controls into preference writes and store commands, and answers which
 * controls are usable. Turning the annotation files on takes two calls:
 * setPortableAnnotations(true) only reports that a question is due, and
 * confirmPortableAnnotations() does the writing. The methods that send a command set m_sentCommand
 * first, which keeps the status line shown after the command has ended.
 */
#include "storage/SyncSettingsModel.h"

#include "store/BackendProtocol.h"
#include "store/Store.h"
#include "store/SyncPreferences.h"

SyncSettingsModel::SyncSettingsModel(Store &store, SyncPreferences &preferences,
                                     ApplyAppearance applyAppearance)
    : m_store(store), m_preferences(preferences), m_applyAppearance(std::move(applyAppearance))
{
}

KestrelaAppearance SyncSettingsModel::appearance() const
{
    const QVariant stored = m_preferences.defaults().value(kestrelaAppearancePreferenceKey.toString());
    // A missing key is passed on as no value, not as an empty string, which toString() of an
    // invalid QVariant would give.
    return storedKestrelaAppearance(stored.isValid() ? std::optional(stored.toString()) : std::nullopt);
}

void SyncSettingsModel::chooseAppearance(KestrelaAppearance appearance)
{
    m_preferences.defaults().setValue(kestrelaAppearancePreferenceKey.toString(), rawValue(appearance));
    if (m_applyAppearance)
        m_applyAppearance(appearance);
}

bool SyncSettingsModel::setPortableAnnotations(bool on)
{
    // True only for a tick while the setting is off; ticking what is already on needs no question.
    if (on)
        return !m_preferences.portableAnnotations();
    // Writing only on a real change spares a needless preference update when the setting is off
    // already.
    if (m_preferences.portableAnnotations())
        m_preferences.setPortableAnnotations(false);
    return false;
}

void SyncSettingsModel::confirmPortableAnnotations()
{
    m_preferences.setPortableAnnotations(true);
    m_store.scheduleAnnotations();
}

bool SyncSettingsModel::actionsEnabled() const
{
    return !m_store.busy() && !m_store.syncing();
}

bool SyncSettingsModel::showsWork() const
{
    return m_store.busy() || m_store.syncing();
}

std::optional<double> SyncSettingsModel::progress() const
{
    return m_store.progressFraction();
}

void SyncSettingsModel::exportAnnotations()
{
    m_sentCommand = true;
    m_store.run({Command::annotationsExport});
}

void SyncSettingsModel::restoreAnnotations(const QString &folder)
{
    // An empty folder is a cancelled choice. Returning before the flag is set keeps the status
    // line hidden if nothing was sent.
    if (folder.isEmpty())
        return;
    m_sentCommand = true;
    m_store.run({Command::annotationsRestore, folder});
}

void SyncSettingsModel::chooseRestore()
{
    m_store.folder(QString(), QString(), restorePanelMessage(),
                   [this](const QString &folder) { restoreAnnotations(folder); });
}

void SyncSettingsModel::syncNow()
{
    m_sentCommand = true;
    m_store.run({Command::syncFiles});
}

void SyncSettingsModel::stop()
{
    if (m_store.process())
        m_store.terminateProcess();
}

QString SyncSettingsModel::restorePanelMessage()
{
    return QStringLiteral("Выбери фотоархив с .kestrela.ini. Локальная разметка сохраняется, конфликты "
                          "пропускаются. Распознавание не запускается.");
}

QString SyncSettingsModel::confirmationTitle()
{
    return QStringLiteral("Сохранять разметку в папках фотографий?");
}

QString SyncSettingsModel::confirmationMessage()
{
    return QStringLiteral("Kestrela будет создавать скрытые .kestrela.ini с именами людей и рамками лиц. Эти "
                          "данные будут доступны тому, кому ты передашь папку. Для первой полной копии нажми "
                          "«Создать копию».");
}
