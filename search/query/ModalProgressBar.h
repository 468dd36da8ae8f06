#pragma once

// A progress sink that a search could report to. No caller passes one and nothing implements
// it: a search reports no progress and cannot be cancelled.
class IModalProgressBar {
public:
    virtual ~IModalProgressBar() = default;
};
