/*
 * Keeps at most one alert box in step with the store's error: an error opens it, a cleared error
 * closes it, and the box's answer clears the error in turn.
 */
#include "kit/StoreErrorAlert.h"

#include "kit/AlertBox.h"
#include "store/Store.h"

#include <QWidget>

StoreErrorAlert::StoreErrorAlert(Store &store, QWidget &sheet, const QString &title)
    : QObject(&sheet), m_store(store), m_sheet(sheet), m_title(title)
{
    connect(&store, &Store::errorChanged, this, &StoreErrorAlert::sync);
    sync();
}

StoreErrorAlert::~StoreErrorAlert()
{
    delete m_box;
}

void StoreErrorAlert::sync()
{
    if (!m_store.error() && m_box)
        m_box->done(0);
    if (!m_store.error() || m_box)
        return;
    m_box = AlertBox::open(&m_sheet,
                           {.icon = QMessageBox::Warning,
                            .text = m_title,
                            .message = *m_store.error(),
                            .length = AlertBox::Length::bounded,
                            .buttons = {{QStringLiteral("Понятно")}}},
                           [this](qsizetype) {
                               // Emptied before the error is cleared, so that a sync set off by
                               // setError finds no box and does not call done on one already
                               // closing.
                               m_box.clear();
                               m_store.setError(std::nullopt);
                           });
}
