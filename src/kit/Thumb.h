#pragma once

#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QWidget>

class Images;

// Shows one photo file's 500-pixel picture from the shared image cache, filling or fitting its frame,
// with a faint grey placeholder until the picture is there (and for good when the file cannot be read).
// Only while it is shown does it wait for its picture; a new path or hiding withdraws its request from
// the cache, so a picture that arrives for a path the view no longer shows is never delivered.
class Thumb : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pictureSize = 500;

    explicit Thumb(QWidget *parent = nullptr);
    Thumb(const QString &path, bool fill, QWidget *parent = nullptr);

    // The cache to load from; the program's shared cache by default.
    void setImages(Images &images) { m_images = &images; }

    QString path() const { return m_path; }
    void setPath(const QString &path);
    bool fill() const { return m_fill; }
    void setFill(bool fill);
    // Clips the picture (and its placeholder) to the circle its frame holds, as a face is shown.
    void setCircular(bool circular);

    // The picture loaded for the current path; null while loading or when the file cannot be read.
    const QImage &image() const { return m_image; }
    // Where a picture of `imageSize` is drawn in `frame`: centred, scaled to fit it or, with `fill`, to
    // cover it (the excess is clipped).
    static QRectF imageRect(QSizeF imageSize, const QRectF &frame, bool fill);
    static QColor placeholderColor();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void startLoad();
    // The loaded picture, or one another view already put into the cache.
    QImage shownImage() const;

    Images *m_images;
    QString m_path;
    bool m_fill = false;
    bool m_circular = false;
    QImage m_image;
    mutable QPixmap m_pixmap;
    mutable qint64 m_pixmapKey = 0;
    bool m_loadStarted = false;
};
