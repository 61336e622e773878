#pragma once
// A refusal on its way to the client: status, error code and a message for people.

#include <string>
#include <string_view>

namespace vantorra::server {

struct Refusal {
    int status;
    std::string_view code;
    std::string message;
};

}  // namespace vantorra::server
