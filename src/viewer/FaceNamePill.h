#pragma once

#include "viewer/ElidingPushButton.h"
#include "viewer/FaceOverlayContent.h"

#include <QWidget>

class PhotoPreviewModel;

class QPushButton;

// The name over the active face: its label with a pencil, which opens the naming form, and the answers
// "Да" and "Нет" to a proposed name.
class FaceNamePill : public QWidget
{
    Q_OBJECT
public:
    FaceNamePill(PhotoPreviewModel &model, QWidget *parent = nullptr);

    void show(const FaceOverlayContent::Pill &pill);
    QPushButton *nameButton() const { return m_name; }
    QPushButton *yesButton() const { return m_yes; }
    QPushButton *noButton() const { return m_no; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PhotoPreviewModel &m_model;
    ElidingPushButton *m_name;
    QPushButton *m_yes;
    QPushButton *m_no;
    Face m_face;
    bool m_hovered = false;
};
