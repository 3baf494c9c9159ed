#pragma once

#include <QString>
#include <QtGlobal>

// A file size as the desktop shows it: decimal units (1 КБ = 1000 bytes), a comma before the
// fraction: "812 байт", "34 КБ", "5,2 МБ", "1,07 ГБ".
QString byteCountText(qint64 bytes);
