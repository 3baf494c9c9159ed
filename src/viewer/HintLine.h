#pragma once

#include <QLabel>
#include <QStringList>

// A wrapping hint, as tall as the tallest of the hints it shows in turn: switching the face drawing on
// and off never moves the photo under it.
class HintLine : public QLabel
{
public:
    HintLine(QStringList texts, QWidget *parent);

    int heightForWidth(int width) const override;

private:
    QStringList m_texts;
};
