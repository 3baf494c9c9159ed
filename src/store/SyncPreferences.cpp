/*
 * Caches the synchronisation and annotation choices from a settings suite and keeps the cached
 * copy, the stored value and the listeners in step. The constructor fills the members once, and
 * the getters answer from them without reading the suite again. A setter changes the member, then
 * the suite, then emits its own signal; all but the annotation setter finish with the shared
 * callback. That order lets a slot or callback read the new state through the getters and
 * summary().
 */
#include "store/SyncPreferences.h"

SyncPreferences::SyncPreferences(SettingsSuite defaults, QObject *parent)
    : QObject(parent), m_defaults(std::move(defaults))
{
    // The annotation flag has no registered default: a missing key reads as false.
    m_portableAnnotations = m_defaults.boolValue(portableAnnotationsKey);
    // Registration has to come before the reads below: with no stored key, onLaunch and onMount
    // would otherwise read as false instead of true.
    m_defaults.registerDefaults({
        {recognizeNewKey, true},
        {onLaunchKey, true},
        {onMountKey, true},
        {periodicKey, false},
        {intervalKey, fallbackInterval},
    });
    m_recognizeNew = m_defaults.boolValue(recognizeNewKey);
    m_onLaunch = m_defaults.boolValue(onLaunchKey);
    m_onMount = m_defaults.boolValue(onMountKey);
    m_periodic = m_defaults.boolValue(periodicKey);
    // A stored value outside the list is replaced in memory only: 45 becomes 60 here, while the
    // suite still holds 45.
    m_interval = effectiveInterval(m_defaults.integerValue(intervalKey));
}

const QList<int> &SyncPreferences::intervals()
{
    static const QList<int> allowed = {15, 30, 60, 120, 300, 600, 900, 1800, 3600};
    return allowed;
}

QString SyncPreferences::intervalLabel(qint64 seconds)
{
    // Of the allowed intervals only 3600 reaches the default branch. An interval added to
    // intervals() needs its own case here, or it would be labelled as one hour.
    switch (seconds) {
    case 15:
        return QStringLiteral("15 секунд");
    case 30:
        return QStringLiteral("30 секунд");
    case 60:
        return QStringLiteral("1 минута");
    case 120:
        return QStringLiteral("2 минуты");
    case 300:
        return QStringLiteral("5 минут");
    case 600:
        return QStringLiteral("10 минут");
    case 900:
        return QStringLiteral("15 минут");
    case 1800:
        return QStringLiteral("30 минут");
    default:
        return QStringLiteral("1 час");
    }
}

// Does not compare with the old value, so setting the same flag again writes and emits again.
void SyncPreferences::writeFlag(bool &field, bool value, const QString &key,
                                void (SyncPreferences::*signal)(bool))
{
    field = value;
    m_defaults.setValue(key, value);
    Q_EMIT(this->*signal)(value);
}

void SyncPreferences::notifyChanged()
{
    if (m_changed)
        m_changed();
}

void SyncPreferences::setPortableAnnotations(bool value)
{
    writeFlag(m_portableAnnotations, value, portableAnnotationsKey,
              &SyncPreferences::portableAnnotationsChanged);
}

void SyncPreferences::setRecognizeNew(bool value)
{
    writeFlag(m_recognizeNew, value, recognizeNewKey, &SyncPreferences::recognizeNewChanged);
    notifyChanged();
}

void SyncPreferences::setOnLaunch(bool value)
{
    writeFlag(m_onLaunch, value, onLaunchKey, &SyncPreferences::onLaunchChanged);
    notifyChanged();
}

void SyncPreferences::setOnMount(bool value)
{
    writeFlag(m_onMount, value, onMountKey, &SyncPreferences::onMountChanged);
    notifyChanged();
}

void SyncPreferences::setPeriodic(bool value)
{
    writeFlag(m_periodic, value, periodicKey, &SyncPreferences::periodicChanged);
    notifyChanged();
}

void SyncPreferences::setInterval(int seconds)
{
    m_interval = seconds;
    m_defaults.setValue(intervalKey, seconds);
    Q_EMIT intervalChanged(seconds);
    notifyChanged();
}

QString SyncPreferences::summary() const
{
    // The periodic timer hides the other triggers: with 300 seconds the line names five minutes
    // even when launch and mount are on as well. m_recognizeNew has no part in the text.
    if (m_periodic)
        return QStringLiteral("автоматически · ") + intervalLabel(m_interval);
    if (m_onLaunch && m_onMount)
        return QStringLiteral("автоматически · при запуске и подключении диска");
    if (m_onLaunch)
        return QStringLiteral("автоматически · при запуске программы");
    if (m_onMount)
        return QStringLiteral("автоматически · при подключении диска");
    return QStringLiteral("вручную");
}
