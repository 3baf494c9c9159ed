/*
 * Shows an UpdateInstallation inside a sheet. The state lives in the installation's View: each
 * viewChanged signal leads to render(), which copies the whole view into the widgets, while a
 * click on the update button goes straight to install(). The later button and endRequested both
 * end in dismiss().
 */
#include "updates/UpdateInstallationWindow.h"

#include "kit/DesignFont.h"
#include "kit/SheetCloseLock.h"
#include "kit/SheetWindow.h"
#include "updates/UpdateOffers.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The bar counts in whole steps, so a fraction is scaled and cut: 0.4567 gives 456 of 1000.
constexpr int progressSteps = 1000;
}

QDialog *UpdateInstallationWindow::makeSheet(UpdateInstallation *installation, QWidget *parent)
{
    QDialog *sheet = SheetWindow::make(parent, UpdateAlerts::availableTitle);
    QVBoxLayout &column = SheetWindow::column(*sheet);
    // The sheet takes its size from its content, and the constructor below fixes this widget at
    // 460 by 200.
    column.setSizeConstraint(QLayout::SetFixedSize);
    column.addWidget(new UpdateInstallationWindow(installation, *sheet));
    return sheet;
}

UpdateInstallationWindow *UpdateInstallationWindow::of(const QDialog &sheet)
{
    return sheet.findChild<UpdateInstallationWindow *>();
}

UpdateInstallationWindow::UpdateInstallationWindow(UpdateInstallation *installation, QDialog &sheet)
    : QWidget(&sheet), m_sheet(sheet), m_installation(installation), m_detail(new QLabel(this)),
      m_progress(new QProgressBar(this)), m_update(new QPushButton(this)), m_later(new QPushButton(this))
{
    // Takes ownership: the installation is destroyed with this widget, and the widget with the
    // sheet. Its pending step callbacks then find a null QPointer.
    installation->setParent(this);
    setFixedSize(460, 200);
    SheetCloseLock::whileDisabled(sheet, *m_later);

    m_detail->setWordWrap(true);
    // The detail includes release fields and failure descriptions, so it is shown literally and
    // never read as markup.
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setFont(DesignFont::points(m_detail->font(), 14));
    m_progress->setRange(0, progressSteps);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(QStringLiteral("Ход загрузки обновления"));
    m_update->setDefault(true);
    m_update->setAutoDefault(true);
    // Without this, keyboard focus on the later button would make it the default, and Enter would
    // no longer start the update.
    m_later->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(m_later);
    buttons->addWidget(m_update);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 0);
    column->setSpacing(16);
    column->addWidget(m_detail);
    column->addWidget(m_progress);
    column->addLayout(buttons);
    column->addStretch();

    connect(m_update, &QPushButton::clicked, installation, &UpdateInstallation::install);
    connect(m_later, &QPushButton::clicked, this, &UpdateInstallationWindow::dismiss);
    connect(installation, &UpdateInstallation::viewChanged, this, &UpdateInstallationWindow::render);
    connect(installation, &UpdateInstallation::endRequested, this, &UpdateInstallationWindow::dismiss);
    // The first view was set in the installation's constructor, before anything was connected, so
    // it has to be drawn here by hand.
    render();
}

void UpdateInstallationWindow::render()
{
    const UpdateInstallation::View &view = m_installation->view();
    m_detail->setText(view.detail);
    m_progress->setVisible(view.progressVisible);
    m_progress->setValue(int(view.progress * progressSteps));
    m_update->setText(view.updateTitle);
    m_later->setText(view.laterTitle);
    m_update->setEnabled(view.buttonsEnabled);
    m_later->setEnabled(view.buttonsEnabled);
}

void UpdateInstallationWindow::dismiss()
{
    // A hand-over ends the sheet with the same rejected result as a postponed update, so that
    // result does not tell the two apart.
    m_sheet.reject();
}
