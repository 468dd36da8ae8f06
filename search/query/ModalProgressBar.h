#pragma once
#include <cstddef>

// The progress sink of a search: told how many of the query's steps (its terms and operators)
// are evaluated, it answers whether the search goes on. A search given none reports nothing
// and runs to its end.
class IModalProgressBar {
public:
    virtual ~IModalProgressBar() = default;
    // `done` of `total` steps evaluated; false cancels the search, which then answers
    // ESCR_CANCELLED and writes no rows. Called on the searching thread after each step and,
    // within a long proximity step, every few thousand occurrences.
    virtual bool Step(std::size_t done, std::size_t total) = 0;
};
