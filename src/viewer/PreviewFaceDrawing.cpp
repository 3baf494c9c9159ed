/*
 * Reads and writes the drawing flag through the window's callbacks when given, otherwise in a
 * member.
 */
#include "viewer/PreviewFaceDrawing.h"

bool PreviewFaceDrawing::on() const
{
    // A window flag without a getter reads as off.
    if (m_windowFlag)
        return m_windowFlag->get && m_windowFlag->get();
    return m_ownFlag;
}

void PreviewFaceDrawing::set(bool drawing)
{
    if (!m_windowFlag)
        m_ownFlag = drawing;
    else if (m_windowFlag->set)
        m_windowFlag->set(drawing);
}
