#pragma once

#include <QImage>
#include <functional>

// What the loader has put in for the shown photo: the picture at screen size (the thumbnail, then the
// original), the detail picture while magnified, and what the file check found. The loader writes
// through the setters, each of which tells `changed` (the views redraw; no reaction runs).
class PreviewPictures
{
public:
    explicit PreviewPictures(std::function<void()> changed) : m_changed(std::move(changed)) {}

    const QImage &loaded() const { return m_loaded; }
    const QImage &detail() const { return m_detail; }
    bool originalAvailable() const { return m_originalAvailable; }
    bool loadingOriginal() const { return m_loadingOriginal; }
    // The picture the photo area draws.
    const QImage &shown() const { return m_detail.isNull() ? m_loaded : m_detail; }

    void setLoaded(const QImage &image);
    void setDetail(const QImage &image);
    // The detail load and the controls read it.
    void setOriginalAvailable(bool available);
    void setLoadingOriginal(bool loading);
    // Another photo is shown: its thumbnail as far as the cache holds it, nothing else yet. Tells nobody;
    // the photo's change is told as a whole.
    void startOver(const QImage &thumbnail);

private:
    std::function<void()> m_changed;
    QImage m_loaded;
    QImage m_detail;
    bool m_originalAvailable = false;
    bool m_loadingOriginal = false;
};
