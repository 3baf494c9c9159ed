#pragma once

#include "grid/CardPixmapCache.h"
#include "grid/PhotoCardGeometry.h"
#include "kit/ClassicPalette.h"
#include "model/Photo.h"

#include <QFont>
#include <QPixmap>

class QPainter;
class QStyle;
class QWidget;

// Draws one thumbnail card: rounded background (warm when checked), soft shadow, outline (accent when
// checked), the thumbnail fitted into its frame or a grey placeholder, the check box, the file name, the
// shooting date and the warning line of a changed file. Given a pixmap cache, it draws the frame (all
// but the picture and the labels) once per size, state and appearance, and each picture clipped to its
// corners once per thumbnail and size, and then only copies them.
class PhotoCardPainter
{
public:
    static inline const QString warningText = QStringLiteral("Файл изменён — проверить");
    // How far a card's drawing reaches past its frame: the outline drawn outside it, its pen and
    // antialiasing, and the shadow below.
    static constexpr double reachBeyondFrame = 3;

    // Without `pixmaps` every part is drawn afresh.
    PhotoCardPainter(const ClassicPalette &palette, const QWidget *widget,
                     CardPixmapCache *pixmaps = nullptr);

    // The file name a card shows: the last path component of the photo's path in its folder, its
    // bidirectional controls made visible.
    static QString fileName(const Photo &photo);
    // The card's second line: the date label when there is a shooting date, else a space.
    static QString dateLine(const Photo &photo);
    QColor checkedBackground() const;
    // Whether two photos' cards are drawn alike: equal records whose texts a card shows, and the file
    // of its picture, are the same to the last code unit (canonically equal names may be drawn apart).
    static bool drawnAlike(const Photo &a, const Photo &b);

    // `thumbnail` is null while the picture is loading or when it cannot be read.
    void paint(QPainter &painter, const PhotoCardGeometry &card, const Photo &photo, bool checked,
               const QPixmap &thumbnail) const;

private:
    // Shadow, background, the placeholder where no picture is shown, check box and outline.
    void paintFrame(QPainter &painter, const PhotoCardGeometry &card, bool checked, bool active,
                    bool placeholder) const;
    QString frameKey(const PhotoCardGeometry &card, bool checked, bool active, bool placeholder) const;
    void paintLabels(QPainter &painter, const PhotoCardGeometry &card, const Photo &photo) const;
    // Draws through the pixmap cache when there is one.
    void paintKept(QPainter &painter, const QRectF &bounds, const QString &key,
                   const CardPixmapCache::Drawing &draw) const;

    const ClassicPalette &m_palette;
    const QWidget *m_widget;
    CardPixmapCache *m_pixmaps;
    QFont m_nameFont;
    QFont m_dateFont;
    QFont m_warningFont;
};
