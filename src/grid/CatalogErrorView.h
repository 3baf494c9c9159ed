#pragma once

#include <QWidget>

class QLabel;

// What the centre column shows when the catalog could not be read: the backend's own explanation
// under a plain title, in place of the invitation to add folders.
class CatalogErrorView : public QWidget
{
public:
    static inline const QString titleText = QStringLiteral("Не удалось открыть каталог");

    explicit CatalogErrorView(QWidget *parent = nullptr);

    void setMessage(const QString &message);
    QLabel *messageLabel() const { return m_message; }

private:
    QLabel *m_message;
};
