#pragma once

#include <QString>
#include <QtGlobal>

// A file size as the desktop's file browser writes it, the one form of sizes everywhere in the
// program: decimal units (1 КБ = 1000 bytes), kilobytes whole, megabytes to one place and larger
// units to two, trailing zeros dropped, a comma before the fraction, and a size that would round to
// 1000 of a unit written in the next: "812 байт", "34 КБ", "1 МБ", "5,2 МБ", "1,07 ГБ".
QString byteCountText(qint64 bytes);
