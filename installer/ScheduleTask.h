#pragma once
#include <string>

// The parameters of the daily task: "task name?program?launch time?removal text".
class CScheduleTaskParams {
public:
    // False (with the count error logged) unless the list has exactly four items.
    bool Parse(const std::string& parameters);

    std::string _taskName;
    std::string _action;
    std::string _launchTime;
    bool _install = true;
};
