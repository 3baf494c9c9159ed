/*
 * Stores each picture or flag before calling the change callback, so a view that redraws inside
 * the callback already reads the new value.
 */
#include "viewer/PreviewPictures.h"

void PreviewPictures::setLoaded(const QImage &image)
{
    m_loaded = image;
    m_changed();
}

void PreviewPictures::setDetail(const QImage &image)
{
    m_detail = image;
    m_changed();
}

void PreviewPictures::setOriginalAvailable(bool available)
{
    m_originalAvailable = available;
    m_changed();
}

void PreviewPictures::setLoadingOriginal(bool loading)
{
    m_loadingOriginal = loading;
    m_changed();
}

void PreviewPictures::startOver(const QImage &thumbnail)
{
    m_loaded = thumbnail;
    // A leftover detail picture would win in shown() and cover the new thumbnail.
    m_detail = QImage();
    m_originalAvailable = false;
    m_loadingOriginal = false;
}
