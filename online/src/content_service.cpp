#include "online/content_service.h"

#include <istream>
#include <utility>

#include "engine/log.h"
#include "stream_data.h"

namespace vantorra::online {

ServiceError::ServiceError(std::string code, std::string message, int httpStatus)
    : std::runtime_error("Content service error " + code + ": " + message),
      code_(std::move(code)),
      message_(std::move(message)),
      httpStatus_(httpStatus) {}

void LogServiceError(const ServiceError& error) { engine::Log::Error(error.what()); }

std::string ReadStreamData(std::istream& data) {
    std::string bytes;
    char buffer[64 * 1024];
    while (data.read(buffer, sizeof buffer) || data.gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(data.gcount()));
    if (data.bad()) throw std::ios_base::failure("the data stream cannot be read");
    return bytes;
}

}  // namespace vantorra::online
