/*
 * Writes one JSON line per request to a file, to standard error or nowhere, as the destination
 * given at construction decides; a null file_ means logging is off. Write builds the whole line in
 * a local string and takes the mutex only to output it, so threads do not wait for each other's
 * formatting.
 */
#include "access_log.h"

#include <cstring>
#include <stdexcept>

namespace vantorra::server {

namespace {

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            // Paths come from the network: escape everything outside printable ASCII so a line stays
            // one line of valid JSON whatever bytes the path held.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

AccessLog::AccessLog(const std::string& destination) {
    if (destination == "off") return;
    if (destination == "-") {
        file_ = stderr;
        return;
    }
    file_ = std::fopen(destination.c_str(), "a");
    if (file_ == nullptr) {
        throw std::runtime_error("cannot open the access log " + destination + ": " + std::strerror(errno));
    }
    ownsFile_ = true;
}

// The stream is closed only if it was opened here; stderr belongs to the whole process.
AccessLog::~AccessLog() {
    if (ownsFile_) std::fclose(file_);
}

void AccessLog::Write(const AccessRecord& record) {
    if (file_ == nullptr) return;
    std::string line;
    line.reserve(256);
    line += "{\"time\":";
    AppendJsonString(line, record.time);
    line += ",\"remote\":";
    AppendJsonString(line, record.remote);
    line += ",\"method\":";
    AppendJsonString(line, record.method);
    line += ",\"path\":";
    AppendJsonString(line, record.path);
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, ",\"status\":%d,\"bytes\":%zu,\"ms\":%.3f", record.status,
                  record.bytes, record.milliseconds);
    line += numbers;
    if (!record.playerId.empty()) {
        line += ",\"player\":";
        AppendJsonString(line, record.playerId);
    }
    line += "}\n";
    // Writing and flushing under one lock keeps lines from different threads from mixing.
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
}

}  // namespace vantorra::server
