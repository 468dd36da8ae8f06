#include "search/query/IndexesSearch.h"

#include <atomic>
#include <thread>

#include "search/build/ItemIndexBuild.h"
#include "search/client/SearchVX.h"
#include "search/mapfile/LookupTable.h"

ESCResult SearchIndexes(const std::vector<std::shared_ptr<CSearchVX>>& clients, const std::string& query,
                        unsigned threads, std::vector<std::vector<SResultSetRow>>& rows) {
    rows.assign(clients.size(), {});
    std::vector<ESCResult> results(clients.size(), ESCR_SUCCESS);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < clients.size();) {
            if (!clients[i]) {
                results[i] = ESCR_DB_NOT_OPEN;
                continue;
            }
            TLookupTable<SResultSetRow> resultSet;
            results[i] = clients[i]->Search(query, &resultSet, nullptr, 0, nullptr, 0);
            if (results[i] == ESCR_SUCCESS && resultSet.GetCount() > 0) {
                const auto* first = static_cast<const SResultSetRow*>(resultSet.GetData());
                rows[i].assign(first, first + resultSet.GetCount());
            }
            resultSet.Close();
        }
    };
    const unsigned count = ItemIndexWorkers(threads == 0 ? IndexPoolWorkers() : threads, clients.size());
    if (count <= 1) {
        work();
    } else {
        std::vector<std::thread> workers;
        workers.reserve(count);
        for (unsigned w = 0; w < count; ++w) workers.emplace_back(work);
        for (std::thread& worker : workers) worker.join();
    }
    for (std::size_t i = 0; i < clients.size(); ++i) {
        if (results[i] == ESCR_SUCCESS) continue;
        for (std::size_t k = i; k < clients.size(); ++k) rows[k].clear();
        return results[i];
    }
    return ESCR_SUCCESS;
}
