// Memory and service of vantorra-content-server under attack, over 127.0.0.1. Each benchmark
// starts the program afresh (SQLite in a temporary folder, limits off except those attacked),
// runs one attack and reports the program's peak resident memory (VmHWM) as peak_rss_MiB:
//
//   OversizedUploads/anonymous   96 clients each send a 16 MiB upload (within the size limit)
//                                without a token
//   OversizedUploads/signedIn    32 players each upload 16 MiB of data at once (all accepted)
//   ChunkedUpload/1GiB           one player sends a chunked upload of 1 GiB
//   SlowClients/130              130 connections from 127.0.0.2 trickle their headers a byte per
//                                100 ms for 10 s, while a client on 127.0.0.1 asks for the tags
//                                in a loop: served, failed and p99_ms count its requests
//
//   attack_bench [--benchmark_filter=...]
// Environment: VANTORRA_BENCH_SERVER names another vantorra-content-server to measure (an older
// build, for a comparison).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "test_support/child_process.h"
#include "test_support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ServerProgram() {
    const char* chosen = std::getenv("VANTORRA_BENCH_SERVER");
    return chosen ? chosen : VANTORRA_CONTENT_SERVER;
}

// The program on a free port with a fresh database.
struct Server {
    // Members are destroyed in reverse order, so process goes before the folder that holds its
    // database.
    test_support::TempDir folder;
    std::unique_ptr<test_support::ChildProcess> process;
    int port = 0;

    // The default of 128 threads is more than the 96 uploads sent at once, but two fewer than the
    // 130 slow connections.
    explicit Server(int threads = 128) {
        process = std::make_unique<test_support::ChildProcess>(std::vector<std::string>{
            ServerProgram(), "--listen", "127.0.0.1:0", "--database", "sqlite:" + folder.File("content.db"),
            "--access-log", "off", "--rate-per-player", "0", "--rate-per-address", "0", "--threads",
            std::to_string(threads)});
        // Blocks until the program prints its first line, so the port is known before a client
        // connects.
        const std::string line = process->ReadLine(30000);
        port = std::stoi(line.substr(line.rfind(':') + 1));
    }

    // Peak resident memory so far, in MiB.
    double PeakMiB() const {
        // The kernel keeps this mark per process and in kB, so 204800 becomes 200 MiB. It covers
        // everything since the program started, which is why each benchmark iteration builds its
        // own Server.
        std::ifstream status("/proc/" + std::to_string(process->pid()) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
        // Reached when the status file cannot be read or has no VmHWM line, so 0 means no
        // measurement.
        return 0;
    }

    // Gives an empty string when the request fails or the answer is not 200; SendUpload then
    // leaves out the Authorization header.
    std::string SignIn() const {
        httplib::Client http("127.0.0.1", port);
        httplib::Result result = http.Post("/v1/auth/anonymous", "{}", "application/json");
        return result && result->status == 200
                   ? nlohmann::json::parse(result->body)["token"].get<std::string>()
                   : std::string();
    }
};

int Connect(int port, const char* from = nullptr) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (from != nullptr) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// send may take only part of the bytes, so the loop drops what went out and goes on with the rest.
// MSG_NOSIGNAL turns a connection closed by the server into a false result instead of a SIGPIPE
// that would end the benchmark.
bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Sends an upload whose data part holds `dataBytes`, stopping early when the server answers or
// closes. Returns the answer's status (0 for none).
int SendUpload(int port, const std::string& token, std::size_t dataBytes, bool chunked) {
    const int fd = Connect(port);
    if (fd < 0) return 0;
    const std::string open =
        "--XyZ\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nBig\r\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"data\"; filename=\"d\"\r\n\r\n";
    // This name hides the close function, which is why the socket is closed with ::close at the
    // end.
    const std::string close = "\r\n--XyZ--\r\n";
    // Content-Length has to cover the multipart framing as well as the data, or the server would
    // see the body end too early.
    const std::size_t bodyBytes = open.size() + dataBytes + close.size();
    std::string head =
        "POST /v1/content HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=XyZ\r\n";
    if (!token.empty()) head += "Authorization: Bearer " + token + "\r\n";
    head += chunked ? "Transfer-Encoding: chunked\r\n\r\n"
                    : "Content-Length: " + std::to_string(bodyBytes) + "\r\n\r\n";
    // In chunked mode each piece gets its size in hex and a closing CRLF, so a full 1 MiB block is
    // announced as 100000. A piece must not be empty: a size of 0 would end the body.
    const auto piece = [&](std::string_view bytes) {
        if (!chunked) return SendAll(fd, bytes);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
        return SendAll(fd, size) && SendAll(fd, bytes) && SendAll(fd, "\r\n");
    };
    // One block is sent again and again, so 1 GiB goes out as 1024 sends of the same 1 MiB and the
    // client's own memory stays small.
    const std::string block(1 << 20, 'x');
    bool going = SendAll(fd, head) && piece(open);
    std::size_t left = bodyBytes - open.size() - close.size();
    while (going && left > 0) {
        pollfd watched{fd, POLLIN, 0};
        // A zero timeout only looks: the socket is readable once the server has answered or
        // closed. Leaving here keeps left above 0, so the closing boundary is skipped.
        if (poll(&watched, 1, 0) > 0) break;  // answered already
        const std::size_t count = std::min(left, block.size());
        going = piece(std::string_view(block).substr(0, count));
        left -= count;
    }
    // The zero-sized chunk ends a chunked body; it goes out only after all the data and the
    // closing boundary.
    if (going && left == 0) going = piece(close) && (!chunked || SendAll(fd, "0\r\n\r\n"));
    char answer[4096] = {};
    pollfd watched{fd, POLLIN, 0};
    int status = 0;
    // Runs even after a failed send, since the server may have answered before it stopped reading.
    // The status digits are bytes 9 to 11, so "HTTP/1.1 413 " gives 413, and the spare zero byte
    // in the buffer ends the text for atoi.
    if (poll(&watched, 1, 60000) > 0 && recv(fd, answer, sizeof answer - 1, 0) > 12 &&
        std::string_view(answer).rfind("HTTP/1.1 ", 0) == 0) {
        status = std::atoi(answer + 9);
    }
    ::close(fd);
    return status;
}

// Must be called while the Server is alive, because the peak is read from its running process. The
// time counts from `start`, which the benchmarks take after the server is up.
void Report(benchmark::State& state, const Server& server, Clock::time_point start) {
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    state.counters["peak_rss_MiB"] = server.PeakMiB();
}

void BM_AnonymousOversizedUploads(benchmark::State& state) {
    for (auto _ : state) {
        Server server;
        // The peak before any upload, so the difference from peak_rss_MiB is what the uploads
        // added.
        const double before = server.PeakMiB();
        const auto start = Clock::now();
        std::vector<std::thread> clients;
        std::atomic<int> refused{0};
        // Status 0, for no answer, is not counted as refused, so a count below 96 can also mean
        // lost connections.
        for (int i = 0; i < 96; ++i)
            clients.emplace_back([&] { refused += SendUpload(server.port, "", 16u << 20, false) >= 400; });
        for (std::thread& client : clients) client.join();
        Report(state, server, start);
        state.counters["idle_rss_MiB"] = before;
        state.counters["refused"] = refused.load();
    }
}

void BM_SignedInLargeUploads(benchmark::State& state) {
    for (auto _ : state) {
        Server server;
        std::vector<std::string> tokens;
        // Signing in happens before the clock starts, leaving only the uploads in the measured
        // time.
        for (int i = 0; i < 32; ++i) tokens.push_back(server.SignIn());
        const auto start = Clock::now();
        std::vector<std::thread> clients;
        std::atomic<int> created{0};
        for (const std::string& token : tokens)
            clients.emplace_back(
                [&, token] { created += SendUpload(server.port, token, 16u << 20, false) == 201; });
        for (std::thread& client : clients) client.join();
        Report(state, server, start);
        state.counters["created_201"] = created.load();
    }
}

void BM_ChunkedGigabyte(benchmark::State& state) {
    for (auto _ : state) {
        Server server;
        const std::string token = server.SignIn();
        const auto start = Clock::now();
        // A counter of 0 means that no status came back; otherwise it is the HTTP status, whether
        // the whole body was sent or the upload stopped early.
        state.counters["status"] = SendUpload(server.port, token, std::size_t{1} << 30, true);
        Report(state, server, start);
    }
}

void BM_SlowClients(benchmark::State& state) {
    for (auto _ : state) {
        Server server;
        std::vector<int> slow;
        for (int i = 0; i < 130; ++i) {
            const int fd = Connect(server.port, "127.0.0.2");
            // The header block is left unfinished in the middle of a name. The trickle only adds
            // the letter s and no line end, so these requests stay incomplete for the whole run.
            if (fd >= 0 && SendAll(fd, "GET /healthz HTTP/1.1\r\nHo")) slow.push_back(fd);
        }
        std::atomic<bool> going{true};
        std::thread trickle([&] {
            while (going) {
                // MSG_DONTWAIT keeps one connection with a full buffer from holding up the others.
                for (const int fd : slow) send(fd, "s", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        // The slow connections are already open here, so signing in competes with them too, though
        // outside the measured time.
        const std::string token = server.SignIn();
        httplib::Client http("127.0.0.1", server.port);
        http.set_read_timeout(5);
        http.set_connection_timeout(5);
        std::vector<double> latencies;
        std::int64_t failed = 0;
        const auto start = Clock::now();
        // Checked only between requests, so one begun just before the ten seconds are up can run
        // past them, until it is answered or times out.
        while (Clock::now() - start < std::chrono::seconds(10)) {
            const auto sent = Clock::now();
            httplib::Result result = http.Get("/v1/tags", {{"Authorization", "Bearer " + token}});
            if (result && result->status == 200)
                latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            else
                ++failed;
        }
        going = false;
        // The thread has to be gone before the sockets are closed, or it could write to a
        // descriptor number that is already closed or reused.
        trickle.join();
        for (const int fd : slow) close(fd);
        Report(state, server, start);
        std::sort(latencies.begin(), latencies.end());
        state.counters["served"] = static_cast<double>(latencies.size());
        state.counters["failed"] = static_cast<double>(failed);
        // The index stays below the size: 1000 samples give index 990, a single one gives 0. Only
        // served requests are in the list, so read this together with failed; 0 means none was
        // served.
        state.counters["p99_ms"] = latencies.empty() ? 0 : latencies[latencies.size() * 99 / 100];
    }
}

// UseManualTime makes the time set in Report the one shown. A single iteration is enough, as each
// one starts a server and runs the full load.
void Register(const char* name, void (*function)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name, function)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Register("OversizedUploads/anonymous", BM_AnonymousOversizedUploads);
    Register("OversizedUploads/signedIn", BM_SignedInLargeUploads);
    Register("ChunkedUpload/1GiB", BM_ChunkedGigabyte);
    Register("SlowClients/130", BM_SlowClients);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
