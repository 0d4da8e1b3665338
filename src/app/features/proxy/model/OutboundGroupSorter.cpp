/*
 * Sorts in three steps: it computes one key for each outbound, stable-sorts a list of indices by
 * those keys, then moves the messages out and back in the new order. The comparison sees only
 * keys, so no message is moved or converted while sorting.
 */
#include "features/proxy/model/OutboundGroupSorter.h"

#include <QString>
#include <algorithm>
#include <numeric>
#include <vector>

namespace velqor {

namespace {

// The sort key of one outbound, computed once per sort.
struct Key {
    bool isGroup = false;
    QString name;
    qint32 delay = 0;
    // Wider than 64 bits so that adding two large byte counters cannot overflow.
    __int128 usage = 0;
};

// Whether `a` goes before `b`; nested groups first, then by `mode`.
bool before(const Key& a, const Key& b, ProxiesSort mode) {
    if (a.isGroup != b.isGroup) {
        return a.isGroup;
    }
    switch (mode) {
        case ProxiesSort::name:
            return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
        case ProxiesSort::delay: {
            const bool aTested = a.delay > 0;
            const bool bTested = b.delay > 0;
            if (aTested != bTested) {
                return aTested;
            }
            // Two untested outbounds are equal in both directions, which leaves their order to the
            // stable sort. Delays 0, 120, 0, 45 come out as 45, 120, 0, 0.
            return aTested && a.delay < b.delay;
        }
        case ProxiesSort::usage:
            return a.usage > b.usage;
        case ProxiesSort::unsorted:
            return false;
    }
    return false;
}

}  // namespace

void OutboundGroupSorter::sort(tvcore::OutboundGroup& group, ProxiesSort mode) {
    if (mode == ProxiesSort::unsorted || group.items_size() < 2) {
        return;
    }
    auto* items = group.mutable_items();
    const int count = items->size();

    std::vector<Key> keys(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto& item = items->Get(i);
        auto& key = keys[static_cast<std::size_t>(i)];
        key.isGroup = item.isgroup();
        // Text conversion is the costly part of a key, so it is done only when names are compared.
        if (mode == ProxiesSort::name) {
            key.name = QString::fromStdString(item.tag());
        }
        key.delay = item.urltestdelay();
        key.usage = static_cast<__int128>(item.upload()) + static_cast<__int128>(item.download());
    }

    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // The indices move while the keys stay put, so each index keeps pointing at its own key and
    // item.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return before(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)], mode);
    });

    std::vector<tvcore::OutboundInfo> sorted;
    sorted.reserve(static_cast<std::size_t>(count));
    for (const int index : order) {
        sorted.push_back(std::move(*items->Mutable(index)));
    }
    // The items now hold moved-from messages; the list is emptied before the sorted ones are
    // added, or it would end up with twice the count.
    items->Clear();
    items->Reserve(count);
    for (auto& item : sorted) {
        *items->Add() = std::move(item);
    }
}

}  // namespace velqor
