#pragma once
#include <stdexcept>
#include <string>

// A balance table the game cannot run with. The message is one line naming the resource and the
// fault, fit to be printed as it is.
class TableError : public std::runtime_error {
public:
    TableError(const std::string& resource, const std::string& fault)
        : std::runtime_error(resource + ": " + fault), resource_(resource) {}
    const std::string& Resource() const { return resource_; }

private:
    std::string resource_;
};
