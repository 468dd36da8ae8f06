#pragma once
#include <memory>
#include <string>
#include <vector>

#include "search/ESCResult.h"
#include "search/indexfiles/IndexRows.h"

class CSearchVX;

// Runs one query on several indexes (the items of a bundle, one client each) on a pool of worker
// threads: at most the processor count, `threads` when smaller (0: IndexPoolWorkers, the setting), never
// more than the indexes. Each client is searched by one worker alone. `rows[i]` gets the rows of
// client i in its result set's order, so reading the clients in turn gives the rows of searching
// them one after another. ESCR_SUCCESS, or the result of the first client in order that failed
// (its rows and those of the clients after it are then empty).
ESCResult SearchIndexes(const std::vector<std::shared_ptr<CSearchVX>>& clients, const std::string& query,
                        unsigned threads, std::vector<std::vector<SResultSetRow>>& rows);
