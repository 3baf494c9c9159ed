#pragma once

#include <QList>
#include <QString>
#include <optional>

// One detected or hand-drawn face on one photo.
struct Face
{
    QString id = {};
    // Id of the Photo the face is on.
    QString photo = {};
    // Id of the Person (named, or an unnamed group) the face is assigned to.
    QString person = {};
    QString thumb = {};
    // 1 when the assignment to person is confirmed, 0 when not.
    qint64 confirmed = 0;
    // x, y, width, height as fractions of the image size from its top-left corner. Any other
    // length, or a value that is not finite, stands for no rectangle; decoding keeps it as sent.
    QList<double> box = {};
    // 1 when the face is excluded from recognition, 0 when not.
    qint64 ignored = 0;
    std::optional<QString> suggestedPerson = {};
    std::optional<bool> isNotPerson = {};
};
