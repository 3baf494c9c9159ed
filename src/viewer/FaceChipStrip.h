#pragma once

#include <QScrollArea>
#include <QString>

class PhotoPreviewModel;
class QHBoxLayout;

// The viewer sheet's face strip: a chip per listed face of the shown photo (its thumbnail, its label,
// a "?" while unknown, tinted while selected) that opens the naming form. The chips are built again
// only when what they show changed, so a click's own chip is never taken away for nothing.
class FaceChipStrip : public QScrollArea
{
    Q_OBJECT
public:
    FaceChipStrip(PhotoPreviewModel &model, QWidget *parent = nullptr);

    void refresh(bool enabled);

private:
    void rebuild();

    PhotoPreviewModel &m_model;
    QWidget *m_chips = nullptr;
    QHBoxLayout *m_chipRow = nullptr;
    QString m_shown;
};
