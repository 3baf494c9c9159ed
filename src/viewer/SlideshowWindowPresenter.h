#pragma once

#include "viewer/SlideshowView.h"
#include "window/SlideshowPresenter.h"

#include <QPointer>

// The window's one slideshow: a full-screen window of its own, titled "Слайд-шоу · " and the list's
// title. A second request closes the open slideshow first; closing the window in any way ends its show.
class SlideshowWindowPresenter : public SlideshowPresenter
{
public:
    // `environment` without a store: the store comes with each request.
    explicit SlideshowWindowPresenter(SlideshowEnvironment environment, bool fullScreen = true);
    ~SlideshowWindowPresenter() override;

    void show(const QList<Photo> &photos, const std::optional<QString> &start, const QString &title,
              Store &store) override;
    QWidget *window() const { return m_window; }
    void close();

private:
    SlideshowEnvironment m_environment;
    bool m_fullScreen;
    QPointer<QWidget> m_window;
};
