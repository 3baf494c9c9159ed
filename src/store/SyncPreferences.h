#pragma once

#include "platform/SettingsSuite.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

// The user's choices about keeping the catalog in step with the folders on disk, each backed by one key
// of the run's settings suite. Setters write through at once; changes made to the file by anyone else are
// seen only by the next instance.
class SyncPreferences : public QObject
{
    Q_OBJECT

public:
    static inline const QString portableAnnotationsKey = QStringLiteral("annotations.automatic");
    static inline const QString recognizeNewKey = QStringLiteral("sync.recognizeNew");
    static inline const QString onLaunchKey = QStringLiteral("sync.onLaunch");
    static inline const QString onMountKey = QStringLiteral("sync.onMount");
    static inline const QString periodicKey = QStringLiteral("sync.periodic");
    static inline const QString intervalKey = QStringLiteral("sync.interval");
    static inline const int fallbackInterval = 60;

    explicit SyncPreferences(SettingsSuite defaults, QObject *parent = nullptr);

    // The allowed timer intervals in seconds, in the order a picker offers them.
    static const QList<int> &intervals();
    static bool isAllowedInterval(qint64 seconds)
    {
        return seconds > 0 && seconds <= 3600 && intervals().contains(int(seconds));
    }
    // The interval a timer should use: the value itself when allowed, else 60 seconds.
    static int effectiveInterval(qint64 seconds)
    {
        return isAllowedInterval(seconds) ? int(seconds) : fallbackInterval;
    }
    static QString intervalLabel(qint64 seconds);

    SettingsSuite &defaults() { return m_defaults; }

    // Called after any synchronisation value changed (not the annotation flag); at most one callback.
    const std::function<void()> &changed() const { return m_changed; }
    void setChanged(std::function<void()> callback) { m_changed = std::move(callback); }

    bool portableAnnotations() const { return m_portableAnnotations; }
    bool recognizeNew() const { return m_recognizeNew; }
    bool onLaunch() const { return m_onLaunch; }
    bool onMount() const { return m_onMount; }
    bool periodic() const { return m_periodic; }
    int interval() const { return m_interval; }

    void setPortableAnnotations(bool value);
    void setRecognizeNew(bool value);
    void setOnLaunch(bool value);
    void setOnMount(bool value);
    void setPeriodic(bool value);
    // Stores any value; only reading at creation and the coordinator's timer fall back to 60.
    void setInterval(int seconds);

    // The heading's one-line description of when synchronisation runs.
    QString summary() const;

Q_SIGNALS:
    void portableAnnotationsChanged(bool value);
    void recognizeNewChanged(bool value);
    void onLaunchChanged(bool value);
    void onMountChanged(bool value);
    void periodicChanged(bool value);
    void intervalChanged(int seconds);

private:
    void writeFlag(bool &field, bool value, const QString &key, void (SyncPreferences::*signal)(bool));
    void notifyChanged();

    SettingsSuite m_defaults;
    std::function<void()> m_changed;
    bool m_portableAnnotations = false;
    bool m_recognizeNew = true;
    bool m_onLaunch = true;
    bool m_onMount = true;
    bool m_periodic = false;
    int m_interval = fallbackInterval;
};
