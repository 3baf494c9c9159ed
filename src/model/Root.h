#pragma once

#include <QString>

// A photo folder added to the program.
struct Root
{
    QString id = {};
    QString path = {};
    // Identity of the volume holding the folder.
    QString volume = {};
    // The backend's view of reachability; the store lays its own availability findings over it.
    bool online = false;
};
