#include "kit/StoreErrorAlert.h"

#include "kit/AlertMessage.h"
#include "kit/AlertTitleWidth.h"
#include "store/Store.h"

#include <QMessageBox>
#include <QPushButton>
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
    auto *box = new QMessageBox(QMessageBox::Warning, m_title, m_title, QMessageBox::NoButton, &m_sheet);
    box->setTextFormat(Qt::PlainText);
    AlertMessage::set(*box, *m_store.error());
    QPushButton *understood = box->addButton(QStringLiteral("Понятно"), QMessageBox::AcceptRole);
    box->setDefaultButton(understood);
    box->setEscapeButton(understood);
    box->setWindowModality(Qt::WindowModal);
    AlertTitleWidth::fit(*box);
    m_box = box;
    connect(box, &QMessageBox::finished, this, [this, box] {
        m_box.clear();
        box->deleteLater();
        m_store.setError(std::nullopt);
    });
    box->open();
}
