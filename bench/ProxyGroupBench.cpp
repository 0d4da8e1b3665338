/*
 * Times in-place sorting of synthetic proxy groups, alone and followed by handing the result to a
 * list model. Group contents come from fixed arithmetic, so runs are repeatable. The sort-only
 * cases time just the sort, while the refresh cases also count copying the group, and they keep
 * one model across iterations so each update meets the rows of the previous one.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "features/proxy/model/OutboundGroupSorter.h"
#include "features/proxy/widget/OutboundListModel.h"

// Sorting a large group and refreshing the page's list model with it: what
// runs on the UI thread for every group the core sends.

using velqor::OutboundGroupSorter;
using velqor::OutboundListModel;
using velqor::ProxiesSort;

namespace {

tvcore::OutboundGroup largeGroup(int count, int delaySeed) {
    tvcore::OutboundGroup group;
    group.set_tag("select");
    group.set_selected("outbound-7");
    for (int i = 0; i < count; ++i) {
        auto* item = group.add_items();
        // Multiplying by 7919 scatters the names while keeping them unique as long as count shares
        // no factor with it: with 5000, rows 0, 1 and 2 get 0, 2919 and 838.
        item->set_tag("outbound-" + std::to_string((i * 7919) % count));
        item->set_tagdisplay(item->tag());
        item->set_type(i % 2 ? "vless" : "trojan");
        // Every eleventh row has delay 0, the others 1 to 2000. The seed shifts values with
        // wrap-around, so order changes too: row 50 gets 1851 with seed 0 but 351 with seed 500.
        item->set_urltestdelay(i % 11 == 0 ? 0 : ((i * 37 + delaySeed) % 2000) + 1);
        item->set_isgroup(i < 3);
        item->set_upload(i * 1024LL);
        item->set_download((count - i) * 2048LL);
        item->mutable_ipinfo()->set_country_code("de");
        item->mutable_ipinfo()->set_ip("203.0.113." + std::to_string(i % 250));
    }
    return group;
}

void sortOnly(benchmark::State& state, ProxiesSort sort) {
    const auto source = largeGroup(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) {
        state.PauseTiming();
        // Sorting works in place, so each iteration needs a fresh unsorted copy, made while the
        // timer is paused.
        auto group = source;
        state.ResumeTiming();
        OutboundGroupSorter::sort(group, sort);
        benchmark::DoNotOptimize(group);
    }
}

void BM_SortByDelay(benchmark::State& state) {
    sortOnly(state, ProxiesSort::delay);
}
void BM_SortByName(benchmark::State& state) {
    sortOnly(state, ProxiesSort::name);
}
void BM_SortByUsage(benchmark::State& state) {
    sortOnly(state, ProxiesSort::usage);
}

// A group as it arrives (copied from the stream), sorted, then shown: new
// delays reorder every row (the model resets).
void BM_SortAndRefreshReordered(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto first = largeGroup(count, 0);
    const auto second = largeGroup(count, 500);
    OutboundListModel model;
    int round = 0;
    for (auto _ : state) {
        // Round 0 takes the second group and later rounds alternate, so successive refreshes never
        // carry the same delays.
        auto group = std::make_shared<tvcore::OutboundGroup>(round++ % 2 ? first : second);
        OutboundGroupSorter::sort(*group, ProxiesSort::delay);
        model.setGroup(std::move(group));
        benchmark::DoNotOptimize(model.rowCount());
    }
}

// The same rows republished with one change (a new choice): the model
// reports the changed rows in place.
void BM_SortAndRefreshInPlace(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto base = largeGroup(count, 0);
    // Sorted once beforehand, so the copies made in the loop already start in delay order.
    OutboundGroupSorter::sort(base, ProxiesSort::delay);
    OutboundListModel model;
    model.setGroup(std::make_shared<tvcore::OutboundGroup>(base));
    int round = 0;
    for (auto _ : state) {
        auto group = std::make_shared<tvcore::OutboundGroup>(base);
        // The choice moves down one row per round and wraps to row 0 after the last.
        group->set_selected(group->items(round++ % count).tag());
        OutboundGroupSorter::sort(*group, ProxiesSort::delay);
        model.setGroup(std::move(group));
        benchmark::DoNotOptimize(model.rowCount());
    }
}

}  // namespace

BENCHMARK(BM_SortByDelay)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByName)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByUsage)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortAndRefreshReordered)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortAndRefreshInPlace)->Arg(5000)->Unit(benchmark::kMillisecond);
