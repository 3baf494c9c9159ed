/*
 * Creates the shared notification centre on first use and returns it.
 */
#include "window/KestrelaNotifications.h"

KestrelaNotifications &KestrelaNotifications::instance()
{
    static KestrelaNotifications center;
    return center;
}
