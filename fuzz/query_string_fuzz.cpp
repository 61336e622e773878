// The service's query string reading on any request target: never fails, and every parameter it
// finds can be looked up by its name.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "server/query_string.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorra;
    const std::string_view target = fuzz::Text(data, size);
    const std::string_view query = server::QueryOf(target);
    fuzz::Check(query.size() <= target.size(), "the query is part of the target");
    const server::QueryParameters parameters = server::ParseQueryString(query);
    for (const auto& [name, value] : parameters) {
        const std::string* found = server::FindParameter(parameters, name);
        fuzz::Check(found != nullptr, "a parameter is found by its name");
        fuzz::Check(value.size() <= query.size(), "a value is no longer than the query");
    }
    return 0;
}
