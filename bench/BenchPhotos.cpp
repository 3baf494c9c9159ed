/*
 * Fills a folder beside the running program with numbered JPEGs, painting a shared base picture
 * differently for each on a small thread pool, and reuses them on later calls.
 */
#include "BenchPhotos.h"

#include "support/TestImages.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QThreadPool>
#include <algorithm>

QString benchFolder(const QString &name)
{
    const QString folder =
        QDir(QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path())
            .filePath(name);
    QDir().mkpath(folder);
    return folder;
}

QStringList benchPhotos(const BenchPhotoSet &set)
{
    const QDir folder(benchFolder(set.folder));
    QStringList paths;
    for (int i = 0; i < set.count; ++i)
        paths.append(folder.filePath(QStringLiteral("photo-%1.jpg").arg(i, 3, 10, QLatin1Char('0'))));
    // Only presence and a non-zero size are checked, so a set with other dimensions or quality
    // needs its own folder name.
    if (std::all_of(paths.begin(), paths.end(), [](const QString &p) { return QFileInfo(p).size() > 0; }))
        return paths;

    const QImage base = TestImages::photoLikePicture(set.width, set.height, 1);
    const int patch = std::min(set.width, set.height) / 5;
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    for (int i = 0; i < set.count; ++i) {
        pool.start([&base, &set, patch, path = paths[i], i] {
            QImage image = base.copy();
            QPainter painter(&image);
            // The remainders keep the patch inside the picture: at 1000 × 800 it is 160 wide, and
            // photo 10 gets x = 970 % 840 = 130.
            painter.fillRect((i * 97) % (set.width - patch), (i * 53) % (set.height - patch), patch, patch,
                             QColor::fromHsv((i * 29) % 360, 200, 220));
            painter.end();
            TestImages::writeFile(path,
                                  TestImages::jpeg(image, set.turned && i % 4 == 0 ? 6 : 1, set.quality));
        });
    }
    // The tasks use base and set by reference, so they must end before this returns.
    pool.waitForDone();
    return paths;
}
