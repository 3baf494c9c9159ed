/*
 * Builds a centred column of a critical-error icon, a fixed title and a message label that stays
 * empty until setMessage fills it. The stretches at both ends of the column keep the group
 * vertically in the middle.
 */
#include "grid/CatalogErrorView.h"

#include "kit/DesignFont.h"

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

CatalogErrorView::CatalogErrorView(QWidget *parent) : QWidget(parent), m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("catalogError"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(16);
    column->setContentsMargins(40, 40, 40, 40);
    column->addStretch();
    auto *symbol = new QLabel(this);
    symbol->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(64, 64));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto *title = new QLabel(titleText, this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(DesignFont::pixels(title->font(), 26, QFont::DemiBold));
    // At the window's narrowest the column is narrower than the title in one line.
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    // The message comes from outside this class, so plain text is forced: QLabel would otherwise
    // detect markup and could swallow anything in angle brackets.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_message);
    column->addStretch();
}

void CatalogErrorView::setMessage(const QString &message)
{
    m_message->setText(message);
}
