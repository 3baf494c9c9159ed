/*
 * Runs the installation as a small state machine over one View value. install() starts the prepare
 * step, prepared() takes its outcome and hands the staged folder over, and a failure at either
 * stage ends in failed(), which enables the buttons again so that install() can be repeated. The
 * step callbacks hold a QPointer, so one that arrives after this object is destroyed does not
 * touch it.
 */
#include "updates/UpdateInstallation.h"

#include "updates/UpdateInstallError.h"
#include "updates/UpdateOffers.h"

#include <QFileInfo>
#include <QPointer>

UpdateInstallation::UpdateInstallation(UpdateRelease release, Steps steps, QObject *parent)
    : QObject(parent), m_release(std::move(release)), m_steps(std::move(steps))
{
    m_view = {offeredDetail(m_release), false, 0, QStringLiteral("Обновить"), UpdateAlerts::later, true};
}

QString UpdateInstallation::offeredDetail(const UpdateRelease &release)
{
    return UpdateAlerts::versionLine(release, QStringLiteral(". После установки Kestrela откроется снова."));
}

void UpdateInstallation::show(View view)
{
    // An equal view emits nothing, so repeated progress values cause no redraw.
    if (view == m_view)
        return;
    m_view = std::move(view);
    Q_EMIT viewChanged();
}

void UpdateInstallation::install()
{
    if (m_running)
        return;
    // Refused before m_running is set: only the detail text changes and the button can be pressed
    // again.
    if (!m_steps.canRestart()) {
        View view = m_view;
        view.detail = describe(UpdateInstallError::busy);
        return show(view);
    }
    m_running = true;
    show({QStringLiteral("Загрузка обновления…"), true, 0, m_view.updateTitle, m_view.laterTitle, false});
    QPointer<UpdateInstallation> self(this);
    m_steps.prepare(
        [self](double fraction) {
            if (!self)
                return;
            View view = self->m_view;
            view.progress = fraction;
            self->show(view);
        },
        [self] {
            if (!self)
                return;
            View view = self->m_view;
            view.detail = QStringLiteral("Проверка установщика…");
            view.progress = 1;
            self->show(view);
        },
        [self](Steps::Prepared outcome) {
            if (self)
                self->prepared(outcome);
        });
}

void UpdateInstallation::prepared(const Steps::Prepared &outcome)
{
    if (outcome.staged.isEmpty())
        return failed(outcome.failure);
    const QString staging = QFileInfo(outcome.staged).absolutePath();
    // Asked again because the answer may have changed during the download; the check for other
    // instances is made only here.
    if (!m_steps.canRestart() || !m_steps.isOnlyInstance()) {
        m_steps.removeStaging(staging);
        return failed(describe(UpdateInstallError::busy));
    }
    View view = m_view;
    view.detail = QStringLiteral("Установка и перезапуск Kestrela…");
    show(view);
    QPointer<UpdateInstallation> self(this);
    m_steps.handOver(
        outcome.staged,
        [self] {
            if (self)
                Q_EMIT self->endRequested();
        },
        [self, staging, remove = m_steps.removeStaging](std::optional<QString> failure) {
            if (!failure)
                return;
            // The remover was copied into the callback, so the staging folder goes even when this
            // object no longer exists.
            remove(staging);
            if (self)
                self->failed(*failure);
        });
}

void UpdateInstallation::failed(const QString &description)
{
    m_running = false;
    show({description, false, m_view.progress, QStringLiteral("Повторить"), QStringLiteral("Закрыть"), true});
}
