#pragma once

#include <QString>

// Russian texts written as UTF-8 literals in the tests.
inline QString t(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
