#pragma once

#include "store/BackgroundWork.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <functional>

class PhotoPreviewModel;

// Brings a viewer's pictures in without stalling the window: the cached thumbnail at once, then the
// original at screen size once the file is found, and a larger detail picture while zoomed in. Each load
// belongs to the identity it started with (its image and detail keys); a new identity drops the
// answers of the old load, which then never writes anything. Once the shown photo's original is in, the
// neighbours in the list are decoded ahead so that stepping finds them cached.
class PhotoPreviewLoader : public QObject
{
    Q_OBJECT
public:
    // Whether a file exists; asked off the main thread.
    using FileCheck = std::function<bool(const QString &path)>;

    PhotoPreviewLoader(PhotoPreviewModel &model, QThreadPool &checks, FileCheck fileExists = {},
                       QObject *parent = nullptr);

    // Starts the loads whose identity changed since the last call.
    void sync();

private:
    // What the picture at screen size depends on: the photo, its file and state, its folder online.
    QString imageKey() const;
    // And the detail picture: whether it is zoomed in enough and the original may be read.
    QString detailKey() const;
    void startImageLoad();
    void originalChecked(quint64 generation, bool exists);
    void startDetailLoad();
    void prefetchNeighbours();
    bool current(quint64 generation) const { return generation == m_imageGeneration; }
    // Ends a load: the loading mark belongs to the newest load only.
    void finish(quint64 generation);

    PhotoPreviewModel &m_model;
    QThreadPool &m_checks;
    FileCheck m_fileExists;
    BackgroundWork m_work;
    QString m_imageKey;
    QString m_detailKey;
    quint64 m_imageGeneration = 0;
    // The answers of the running loads; replaced, and so dropped, when a load is superseded.
    QPointer<QObject> m_imageAnswers;
    QPointer<QObject> m_detailAnswers;
    // The thumbnail set aside while a cached original is shown before its file check.
    QImage m_thumbnail;
    QObject m_aheadThumbnails;
    QObject m_aheadOriginals;
    bool m_started = false;
};
