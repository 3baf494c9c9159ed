#pragma once

#include <QObject>
#include <QString>
#include <optional>

class Store;

// Tells "no folders yet" from "the catalog could not be read": the store's error while it has never
// loaded a catalog (a damaged catalog, a backend that cannot start) is kept until a catalog arrives,
// so the window shows it in place of the invitation to add folders, also after its alert is closed.
class CatalogLoadFailure : public QObject
{
    Q_OBJECT
public:
    explicit CatalogLoadFailure(Store &store);

    const std::optional<QString> &message() const { return m_message; }

Q_SIGNALS:
    void changed();

private:
    void set(std::optional<QString> message);

    Store &m_store;
    bool m_loaded;
    std::optional<QString> m_message;
};
