#pragma once

#include <QString>

// The Russian sentence a user sees for a system error number, as the platform would have localised
// it: "Файл не найден." for ENOENT, and so on; an unknown number is named with its code.
QString systemErrorText(int error);
