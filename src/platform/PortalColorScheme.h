#pragma once

#include "platform/DesktopColorScheme.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariant>
#include <optional>

class QDBusVariant;

// The desktop's colour-scheme preference from the XDG desktop portal's settings interface, read
// once on request and followed through its change signal. Without a session bus or a portal there
// is simply no answer, and the caller falls back to the platform palette.
class PortalColorScheme : public QObject
{
    Q_OBJECT
public:
    explicit PortalColorScheme(QObject *parent = nullptr);

    // Asks the portal, waiting at most a short moment so a hung bus cannot stall start-up.
    std::optional<DesktopColorScheme> read() const;

    // The portal wraps the value in one or two variants depending on its version.
    static std::optional<DesktopColorScheme> fromPortalValue(const QVariant &value);

Q_SIGNALS:
    void changed(std::optional<DesktopColorScheme> scheme);

private Q_SLOTS:
    void settingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    QDBusConnection m_bus;
};
