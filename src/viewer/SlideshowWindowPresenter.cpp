/*
 * Builds a top-level window around a SlideshowView and keeps track of one at a time. A request
 * closes the open window, combines the stored environment with the request's store, and gives the
 * view a callback that closes its window. The window's own close callback clears m_window at once,
 * because Qt deletes a window marked WA_DeleteOnClose only later.
 */
#include "viewer/SlideshowWindowPresenter.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Tells its presenter when it closes, by whatever means.
class SlideshowWindow : public QWidget
{
public:
    explicit SlideshowWindow(std::function<void()> closed) : m_closed(std::move(closed))
    {
        setAttribute(Qt::WA_DeleteOnClose);
    }

    // Its presenter is gone: the window stays open and tells no one when it closes.
    void forget() { m_closed = nullptr; }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        QWidget::closeEvent(event);
        if (m_closed)
            m_closed();
    }

private:
    std::function<void()> m_closed;
};

} // namespace

SlideshowWindowPresenter::SlideshowWindowPresenter(SlideshowEnvironment environment, bool fullScreen)
    : m_environment(std::move(environment)), m_fullScreen(fullScreen)
{
}

SlideshowWindowPresenter::~SlideshowWindowPresenter()
{
    // A running slideshow outlives its presenter; it ends when its own window closes.
    if (auto *window = static_cast<SlideshowWindow *>(m_window.data()))
        window->forget();
}

void SlideshowWindowPresenter::close()
{
    if (m_window)
        m_window->close();
}

void SlideshowWindowPresenter::show(const QList<Photo> &photos, const std::optional<QString> &start,
                                    const QString &title, Store &store)
{
    // Checked before close(), so an empty request leaves a running slideshow open.
    if (photos.isEmpty())
        return;
    close();
    // Points into this presenter, so the destructor has to call forget() before the member goes
    // away.
    QPointer<QWidget> *slot = &m_window;
    auto *window = new SlideshowWindow([slot] { *slot = nullptr; });
    window->setWindowTitle(QStringLiteral("Слайд-шоу · ") + title);
    const QScreen *screen = QGuiApplication::primaryScreen();
    window->setGeometry(screen ? screen->availableGeometry() : QRect(0, 0, 1200, 800));
    // A copy, so the request's store is not left behind in m_environment.
    SlideshowEnvironment environment = m_environment;
    environment.store = &store;
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // A guarded pointer: it turns null with the window, and a late close request then does
    // nothing.
    QPointer<QWidget> closing = window;
    layout->addWidget(new SlideshowView(
        photos, start,
        [closing] {
            if (closing)
                closing->close();
        },
        environment, window));
    m_window = window;
    if (m_fullScreen)
        window->showFullScreen();
    else
        window->show();
    window->activateWindow();
    window->raise();
}
