#pragma once
#include <memory>
#include <string>
#include <vector>

#include "search/ESCResult.h"
#include "search/indexfiles/IndexRows.h"

class CSearchVX;

// How SearchIndexes spreads the indexes over threads.
enum class EIndexesPool {
    // One after another on the calling thread; workers join in, as many as there are idle
    // processors, only once the indexes searched show that the rest would take longer than
    // starting workers costs (a sub-millisecond query never waits on a thread).
    Choose,
    // On the pool from the start.
    Always,
};

// Runs one query on several indexes (the items of a bundle, one client each), on a pool of worker
// threads as `pool` says: at most the processor count, `threads` when smaller (0: IndexPoolWorkers,
// the setting), never more than the indexes. Each client is searched by one thread alone. `rows[i]`
// gets the rows of client i in its result set's order, so reading the clients in turn gives the
// rows of searching them one after another. ESCR_SUCCESS, or the result of the first client in
// order that failed (its rows and those of the clients after it are then empty).
ESCResult SearchIndexes(const std::vector<std::shared_ptr<CSearchVX>>& clients, const std::string& query,
                        unsigned threads, std::vector<std::vector<SResultSetRow>>& rows,
                        EIndexesPool pool = EIndexesPool::Choose);
