#pragma once

#include <QString>
#include <optional>

// A person, named or an unnamed group of faces (empty name).
struct Person
{
    QString id = {};
    QString name = {};
    // Id of the face shown as the person's picture.
    std::optional<QString> portraitFace = {};
};
