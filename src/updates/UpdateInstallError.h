#pragma once

#include <QString>

// What went wrong in one step of installing an update; the installation window shows the description.
enum class UpdateInstallError
{
    location,
    preparation,
    download,
    access,
    signature,
    busy,
};

QString describe(UpdateInstallError error);
