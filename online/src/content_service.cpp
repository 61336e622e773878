#include "online/content_service.h"

#include <utility>

#include "engine/log.h"

namespace vantorra::online {

ServiceError::ServiceError(std::string code, std::string message, int httpStatus)
    : std::runtime_error("Content service error " + code + ": " + message),
      code_(std::move(code)),
      message_(std::move(message)),
      httpStatus_(httpStatus) {}

void LogServiceError(const ServiceError& error) { engine::Log::Error(error.what()); }

}  // namespace vantorra::online
