#pragma once

#include "model/ParallelTasks.h"
#include "model/SharedIds.h"

#include <QList>
#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <simdjson.h>
#include <span>
#include <utility>

// A long array is cut into ParallelTasks' parts, and each part is read on a thread of its own straight
// into its slots of the finished list. Each slot is constructed by the thread that fills it, so the
// fresh pages of a large list are first touched on several cores as well. The list is handed over only
// when every part has succeeded; until then the slots constructed so far are the builder's to destroy.
// The parts look up the ids the reading thread shares (SharedIds), each with copies of its own of the
// folders' and people's ids.
template <typename T> class ListInParts
{
public:
    using Item = simdjson::dom::array::iterator;

    // A part's elements are [first, end), the first of them at `item`. The slots it has constructed are
    // [from, to): a run that starts at the first slot it filled and grows by one slot at a time. Each
    // part has a cache line of its own, since its thread writes `to` after every element.
    struct alignas(64) Part
    {
        Item item;
        qsizetype first;
        qsizetype end;
        qsizetype from;
        qsizetype to;

        bool filling() const { return from != to; }
    };

    ListInParts(simdjson::dom::array array, qsizetype count)
        : m_count(count), m_partCount(ParallelTasks::partsFor(count)),
          m_storage(QTypedArrayData<T>::allocate(count))
    {
        Q_CHECK_PTR(m_storage.data());
        // One walk over the array finds where each part begins: the walk steps over elements whole.
        Item item = array.begin();
        qsizetype i = 0;
        for (int part = 0; part < m_partCount; ++part) {
            const auto [first, end] = ParallelTasks::piece(count, m_partCount, part);
            for (; i < first; ++i)
                ++item;
            m_parts[part] = {item, first, end, end, end};
        }
    }
    ~ListInParts()
    {
        for (const Part &part : parts()) {
            if (part.from != part.to)
                std::destroy(slot(part.from), slot(part.to));
        }
    }
    ListInParts(const ListInParts &) = delete;
    ListInParts &operator=(const ListInParts &) = delete;

    // read(part) for every part at the same time; false when one of them returned false. Once a part has
    // failed, the others see stopped() and may stop early.
    template <typename Read> bool readEachPart(Read read)
    {
        const SharedIds *ids = SharedIds::current();
        ParallelTasks::forEachPart(m_partCount, [&](int part) {
            const SharedIds::Scope scope(ids, SharedIds::Scope::ListedTexts::CopiedForThisPart);
            if (!read(m_parts[part]))
                m_failed.store(true, std::memory_order_relaxed);
        });
        return !m_failed.load(std::memory_order_relaxed);
    }
    bool stopped() const { return m_failed.load(std::memory_order_relaxed); }

    // Constructs slot i: the part's first slot to be constructed, or the one after its last.
    template <typename... Args> T &emplace(Part &part, qsizetype i, Args &&...args)
    {
        if (!part.filling())
            part.from = part.to = i;
        Q_ASSERT(i == part.to && i < part.end);
        T *made = new (slot(i)) T(std::forward<Args>(args)...);
        ++part.to;
        return *made;
    }

    bool anyConstructed() const
    {
        return std::any_of(parts().begin(), parts().end(), [](const Part &part) { return part.filling(); });
    }

    // Constructs each part's slots before its first constructed one (all of them, where it constructed
    // none) from value(i), the parts at the same time. Every part must have read to its end.
    template <typename Value> void fillEachPartsStart(Value value)
    {
        ParallelTasks::forEachPart(m_partCount, [&](int index) {
            Part &part = m_parts[index];
            Q_ASSERT(part.to == part.end);
            for (qsizetype i = part.first; i < part.from; ++i)
                new (slot(i)) T(value(i));
            part.from = part.first;
        });
    }

    // The list, once every slot is constructed.
    QList<T> take()
    {
        for (Part &part : parts()) {
            Q_ASSERT(part.from == part.first && part.to == part.end);
            part.from = part.to = part.end;
        }
        m_storage.size = m_count;
        return QList<T>(std::move(m_storage));
    }

private:
    T *slot(qsizetype i) { return m_storage.data() + i; }
    std::span<Part> parts() { return std::span(m_parts.data(), m_partCount); }
    std::span<const Part> parts() const { return std::span(m_parts.data(), m_partCount); }

    qsizetype m_count;
    int m_partCount;
    QArrayDataPointer<T> m_storage;
    std::array<Part, ParallelTasks::maxParts> m_parts{};
    std::atomic<bool> m_failed = false;
};
