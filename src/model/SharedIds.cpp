#include "model/SharedIds.h"

#include "model/Catalog.h"

namespace {

thread_local const SharedIds *currentIds = nullptr;

std::string_view idOf(simdjson::dom::element record)
{
    std::string_view id;
    if (record["id"].get_string().get(id) != simdjson::SUCCESS)
        return {};
    return id;
}

QByteArrayView viewOf(std::string_view text)
{
    return QByteArrayView(text.data(), qsizetype(text.size()));
}

} // namespace

SharedIds::SharedIds(simdjson::dom::element catalog, const Catalog *earlier)
    : m_catalog(catalog), m_earlier(earlier)
{
}

const QString *SharedIds::find(std::string_view text) const
{
    std::call_once(m_read, [this] { read(); });
    const auto found = m_ids.constFind(viewOf(text));
    return found == m_ids.cend() ? nullptr : &*found;
}

void SharedIds::read() const
{
    // Keys point into the parsed text, which outlives the decode.
    for (const char *list : {"roots", "photos", "people"}) {
        simdjson::dom::array records;
        if (m_catalog[list].get_array().get(records) != simdjson::SUCCESS)
            continue;
        const bool photos = std::string_view(list) == "photos";
        m_ids.reserve(m_ids.size() + qsizetype(records.size()));
        qsizetype i = 0;
        for (const simdjson::dom::element record : records) {
            const std::string_view id = idOf(record);
            const QString *earlier =
                photos && m_earlier && i < m_earlier->photos.size() ? &m_earlier->photos[i].id : nullptr;
            ++i;
            if (id.empty() || m_ids.contains(viewOf(id)))
                continue;
            if (earlier && QAnyStringView::equal(QStringView(*earlier),
                                                 QUtf8StringView(id.data(), qsizetype(id.size()))))
                m_ids.insert(viewOf(id), *earlier);
            else
                m_ids.insert(viewOf(id), QString::fromUtf8(id.data(), qsizetype(id.size())));
        }
    }
}

SharedIds::Scope::Scope(const SharedIds *ids) : m_outer(currentIds)
{
    currentIds = ids;
}

SharedIds::Scope::~Scope()
{
    currentIds = m_outer;
}

const SharedIds *SharedIds::current()
{
    return currentIds;
}
