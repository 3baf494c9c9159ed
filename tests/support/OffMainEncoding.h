#pragma once

#include <QByteArray>

class QImage;

// Encodes an image in the given format on a short-lived thread. LeakSanitizer of our toolchain now and
// then crashes at exit reading the main thread's record of the thread-local storage of a codec library
// loaded at run time (libjpeg, through Qt's plugin); a thread that has ended leaves no such record.
QByteArray encodedOffMainThread(const QImage &image, const char *format, int quality = -1);
