#pragma once

#include "duplicates/ComparisonZoom.h"
#include "kit/TouchpadPinch.h"
#include "model/DuplicateReport.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <optional>

class Images;

// One zoomable image of a duplicate file on a dark ground: the thumbnail at once, then, while the
// file's folder is online, the original at most 3000 pixels. A pinch (or Ctrl with the wheel) zooms,
// a drag pans while zoomed, a double click brings back the whole picture.
class ComparisonImageView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int thumbnailSize = 500;
    static constexpr int originalSize = 3000;
    static constexpr int dragThreshold = 10;

    ComparisonImageView(const DuplicateMember &member, bool originalOnline, Images &images,
                        QWidget *parent = nullptr);

    const DuplicateMember &member() const { return m_member; }
    // A new member reloads the picture; the zoom stays.
    void setMember(const DuplicateMember &member);
    const ComparisonZoom &zoom() const { return m_zoom; }
    const QImage &image() const { return m_image; }
    // The picture's place in the view for the present zoom.
    QRectF imageRect() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void load();
    void cancelLoad();
    void setImage(const QImage &image);

    DuplicateMember m_member;
    bool m_originalOnline;
    Images &m_images;
    ComparisonZoom m_zoom;
    QImage m_image;
    QPixmap m_pixmap;
    // Answers of a load started before the latest one are dropped.
    QObject *m_loadReceiver = nullptr;
    std::optional<QPointF> m_pressAt;
    bool m_dragging = false;
    TouchpadPinch m_pinch;
};
