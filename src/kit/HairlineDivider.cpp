/*
 * Builds a flat frame line whose foreground role, used by `Plain`, gives its colour.
 */
#include "kit/HairlineDivider.h"

#include <QFrame>

QFrame *hairlineDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}
