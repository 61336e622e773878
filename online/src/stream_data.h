// Reading an upload's data stream, shared by the content service implementations.
#pragma once

#include <iosfwd>
#include <string>

namespace vantorra::online {

// The stream's remaining bytes; throws std::ios_base::failure when the stream cannot be read.
std::string ReadStreamData(std::istream& data);

}  // namespace vantorra::online
