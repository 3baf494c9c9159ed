#pragma once

#include <QScrollArea>

// A vertical scroll area that asks for its content's whole height and gives it up, scrolling, only
// where the window has less: the part of a sheet that may scroll so that another keeps its room.
class ContentHeightScrollArea : public QScrollArea
{
public:
    ContentHeightScrollArea(QWidget *content, QWidget *parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
