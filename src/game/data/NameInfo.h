#pragma once
#include <string>

// One opponent name in both languages.
struct NameInfo {
    int id = 0;
    std::string chinese;
    std::string english;
};
