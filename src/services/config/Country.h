// One country's own ad units in the remote configuration: kept with the record, used by nothing yet.
#pragma once
#include <string>

struct Country {
    std::string code;
    std::string banner;
    std::string inter;
    std::string reward;
    std::string native;
};
