#include "search/query/IndexesSearch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "search/build/ItemIndexBuild.h"
#include "search/client/SearchVX.h"
#include "search/mapfile/LookupTable.h"

namespace {

// Starting workers and waiting for them to be scheduled costs up to a few milliseconds on a busy
// machine: the pool is worth it only for more work than that.
constexpr std::chrono::microseconds kPoolPaysFrom{20000};

// The processors that other work leaves idle, by the load average of the last minute: on a busy
// machine a worker waits for a processor longer than it saves.
unsigned idleProcessors() {
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    double load = 0;
    if (getloadavg(&load, 1) != 1) return 0;
    return load >= processors ? 0u : static_cast<unsigned>(processors - load);
}

}  // namespace

ESCResult SearchIndexes(const std::vector<std::shared_ptr<CSearchVX>>& clients, const std::string& query,
                        unsigned threads, std::vector<std::vector<SResultSetRow>>& rows, EIndexesPool pool) {
    rows.assign(clients.size(), {});
    std::vector<ESCResult> results(clients.size(), ESCR_SUCCESS);
    std::atomic<std::size_t> next{0};
    const auto searchOne = [&](std::size_t i) {
        if (!clients[i]) {
            results[i] = ESCR_DB_NOT_OPEN;
            return;
        }
        TLookupTable<SResultSetRow> resultSet;
        results[i] = clients[i]->Search(query, &resultSet, nullptr, 0, nullptr, 0);
        if (results[i] == ESCR_SUCCESS && resultSet.GetCount() > 0) {
            const auto* first = static_cast<const SResultSetRow*>(resultSet.GetData());
            rows[i].assign(first, first + resultSet.GetCount());
        }
        resultSet.Close();
    };
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < clients.size();) searchOne(i);
    };
    const unsigned count = ItemIndexWorkers(threads == 0 ? IndexPoolWorkers() : threads, clients.size());
    std::vector<std::thread> workers;
    if (count <= 1) {
        work();
    } else if (pool == EIndexesPool::Always) {
        workers.reserve(count);
        for (unsigned w = 0; w < count; ++w) workers.emplace_back(work);
    } else {
        // The indexes are searched here one after another until those searched show that the
        // ones left would take longer than the pool costs; then workers join in on the rest, as
        // many as there are idle processors.
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        std::size_t searched = 0;
        bool decided = false;
        for (std::size_t i; (i = next.fetch_add(1)) < clients.size();) {
            searchOne(i);
            ++searched;
            if (decided) continue;
            const std::size_t left = clients.size() - std::min(clients.size(), next.load());
            if (left < 2) continue;
            const auto spent = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
            if (spent * static_cast<long long>(left) / static_cast<long long>(searched) < kPoolPaysFrom)
                continue;
            decided = true;
            const unsigned helpers =
                static_cast<unsigned>(std::min<std::size_t>({count - 1, left - 1, idleProcessors()}));
            workers.reserve(helpers);
            for (unsigned w = 0; w < helpers; ++w) workers.emplace_back(work);
        }
    }
    for (std::thread& worker : workers) worker.join();
    for (std::size_t i = 0; i < clients.size(); ++i) {
        if (results[i] == ESCR_SUCCESS) continue;
        for (std::size_t k = i; k < clients.size(); ++k) rows[k].clear();
        return results[i];
    }
    return ESCR_SUCCESS;
}
