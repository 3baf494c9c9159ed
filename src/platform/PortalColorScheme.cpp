/*
 * Gets one portal setting over the session bus in two ways: read() asks with a blocking call, and
 * settingChanged() takes the change signal subscribed to in the constructor. Both decode through
 * fromPortalValue(). An empty optional means no usable answer, which differs from noPreference, a
 * number the portal did give.
 */
#include "platform/PortalColorScheme.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
constexpr int kTimeoutMs = 400;

} // namespace

PortalColorScheme::PortalColorScheme(QObject *parent) : QObject(parent), m_bus(QDBusConnection::sessionBus())
{
    if (m_bus.isConnected()) {
        // The slot is looked up by its text signature at run time, so this must be kept in step
        // with the slot's parameter types.
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                      SLOT(settingChanged(QString, QString, QDBusVariant)));
    }
}

std::optional<DesktopColorScheme> PortalColorScheme::read() const
{
    if (!m_bus.isConnected())
        return std::nullopt;
    // ReadOne is the current method; portals before version 2 only know Read.
    for (const QString &method : {QStringLiteral("ReadOne"), QStringLiteral("Read")}) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
        call << kNamespace << kKey;
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, kTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            return fromPortalValue(reply.arguments().constFirst());
        // Only an unknown method is worth a second try under the older name. A timeout or a
        // missing service ends here, so a hung portal costs one wait of kTimeoutMs and not two.
        if (reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<DesktopColorScheme> PortalColorScheme::fromPortalValue(const QVariant &value)
{
    QVariant inner = value;
    // Peels one wrapper a round, three at most: a variant holding a variant holding 1 takes two
    // rounds and gives preferDark.
    for (int depth = 0;
         depth < 3 && inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>();
         ++depth)
        inner = inner.value<QDBusVariant>().variant();
    bool ok = false;
    const uint number = inner.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    switch (number) {
    case 1:
        return DesktopColorScheme::preferDark;
    case 2:
        return DesktopColorScheme::preferLight;
    // Takes 0 as well as numbers this code does not know.
    default:
        return DesktopColorScheme::noPreference;
    }
}

void PortalColorScheme::settingChanged(const QString &nameSpace, const QString &key,
                                       const QDBusVariant &value)
{
    // The signal is subscribed to without a filter on its arguments, so changes of other settings
    // arrive here too and are dropped.
    if (nameSpace == kNamespace && key == kKey)
        Q_EMIT changed(fromPortalValue(value.variant()));
}
