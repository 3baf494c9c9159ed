/*
 * Lets one face save run at a time: save() raises a flag that canSave() checks, and an id from
 * savedFaceChanged() or a call to storeIdle() lowers it.
 */
#include "viewer/ManualFaceRules.h"

#include "model/JsonWriter.h"
#include "store/BackendProtocol.h"

#include <cmath>

QString ManualFaceRules::boxJson(const QList<double> &box)
{
    JsonWriter writer;
    writer.beginArray();
    for (const double value : box)
        writer.value(value);
    writer.endArray();
    return QString::fromUtf8(writer.data());
}

bool ManualFaceRules::canSave(const QString &name, bool busy) const
{
    return !busy && !m_inFlight && !name.trimmed().isEmpty();
}

std::optional<QStringList> ManualFaceRules::save(const QString &photoID, const QList<double> &box,
                                                 const QString &name, bool busy)
{
    if (!canSave(name, busy) || box.size() != 4)
        return std::nullopt;
    // JSON has no NaN or infinity, so such a box is refused before the flag is raised.
    for (const double value : box)
        if (!std::isfinite(value))
            return std::nullopt;
    m_inFlight = true;
    return QStringList{Command::addFace, photoID, boxJson(box), name};
}

std::optional<QString> ManualFaceRules::savedFaceChanged(const std::optional<QString> &id)
{
    // An id that comes with no save in flight is not reported.
    if (!id || !m_inFlight)
        return std::nullopt;
    m_inFlight = false;
    return id;
}

void ManualFaceRules::storeIdle()
{
    m_inFlight = false;
}
