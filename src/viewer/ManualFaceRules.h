#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The hand-drawn face editor's decisions without its widgets: when "Сохранить лицо" may save, the
// "add-face" command, and the in-flight save that waits for the saved face's id.
//
// One save at a time: from sending until the store names the saved face, or the command has ended
// without one, saving stays off, so a second "add-face" is never queued behind a background command.
class ManualFaceRules
{
public:
    // The box as compact JSON numbers, e.g. [0.25,0.1,0.2,0.3].
    static QString boxJson(const QList<double> &box);

    bool inFlight() const { return m_inFlight; }
    // "Сохранить лицо" and Return in the name field.
    bool canSave(const QString &name, bool busy) const;
    // The command for the photo, the box and the name as typed; the save is in flight. None when
    // saving is not allowed now.
    std::optional<QStringList> save(const QString &photoID, const QList<double> &box, const QString &name,
                                    bool busy);
    // The store published a saved face's id (none right after the save was sent): the id to report and
    // close with.
    std::optional<QString> savedFaceChanged(const std::optional<QString> &id);
    // The store is no longer busy: a save that got no id is over and the name can be saved again.
    void storeIdle();

private:
    bool m_inFlight = false;
};
