// Load benchmark of the content service over 127.0.0.1: 64 keep-alive connections, each a thread
// sending one request after the other for a fixed time, against a server in this process with a
// SQLite store holding 10,000 info items. Every benchmark reports requests per second and the
// 50th and 99th percentile latency, and compares its rate with that of a trivial endpoint of the
// same server (GET /healthz, the ceiling) measured in slices between its own
// (ratio = rps / ceiling_rps).
//
// The Parts/ benchmarks time pieces of a listing request on one thread (the store's query, the
// JSON text, the token lookup) to show where its time goes. Seeding takes a few seconds; the
// whole run about a minute.
//
//   content_server_bench [--benchmark_filter=...]
// Environment: VANTORRA_BENCH_SECONDS (seconds of load per benchmark, default 4; as much again
// goes to the ceiling), VANTORRA_BENCH_CONNECTIONS (default 64), VANTORRA_BENCH_DATABASE (a
// postgresql:// URL of an empty database, to measure PostgreSQL instead of SQLite).

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/sha256.h"
#include "levels/level_file.h"
#include "online/level_info.h"
#include "online/protocol.h"
#include "server/content_server.h"
#include "server/content_store.h"
#include "server/identifiers.h"

namespace {

using namespace vantorra;
using Clock = std::chrono::steady_clock;

std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int EnvInt(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : fallback;
}

// One request on the connection's client; returns whether it got the expected answer.
using Request = std::function<bool(httplib::Client& client, std::int64_t sequence)>;

// What one stretch of load measured.
struct Slice {
    std::vector<float> latenciesMs;
    std::int64_t failures = 0;
    double seconds = 0;
};

// Every connection sends requests one after the other for the given time.
Slice RunSlice(int port, const Request& request, std::chrono::milliseconds duration) {
    const int connections = EnvInt("VANTORRA_BENCH_CONNECTIONS", 64);
    std::vector<std::vector<float>> latencies(static_cast<std::size_t>(connections));
    std::atomic<std::int64_t> failures{0};
    std::atomic<Clock::time_point::rep> deadline{0};
    // Every connection is open before the clock starts; the deadline is set between the barriers.
    std::barrier ready(connections + 1);
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(30);
            std::vector<float>& mine = latencies[static_cast<std::size_t>(c)];
            mine.reserve(1 << 14);
            std::int64_t sequence = static_cast<std::int64_t>(c) << 32;
            if (!request(client, sequence++)) ++failures;  // opens the connection before timing
            ready.arrive_and_wait();
            ready.arrive_and_wait();
            const Clock::time_point end(Clock::duration(deadline.load()));
            while (true) {
                const Clock::time_point start = Clock::now();
                if (start >= end) break;
                if (!request(client, sequence++)) ++failures;
                mine.push_back(std::chrono::duration<float, std::milli>(Clock::now() - start).count());
            }
        });
    }
    ready.arrive_and_wait();
    const Clock::time_point start = Clock::now();
    deadline = (start + duration).time_since_epoch().count();
    ready.arrive_and_wait();
    for (std::thread& thread : threads) thread.join();
    Slice slice;
    slice.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    slice.failures = failures.load();
    for (const std::vector<float>& mine : latencies) {
        slice.latenciesMs.insert(slice.latenciesMs.end(), mine.begin(), mine.end());
    }
    return slice;
}

struct LoadResult {
    double requestsPerSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    double ceilingRequestsPerSecond = 0;  // of the trivial endpoint, measured in between
    std::int64_t requests = 0;
    std::int64_t failures = 0;
    double seconds = 0;
};

bool Expect(const httplib::Result& result, int status) { return result && result->status == status; }

// Measures the request in half-second slices that alternate with slices of the trivial endpoint,
// so that a change of the machine's load during the run (other programs) affects both alike and
// the ratio stays fair. VANTORRA_BENCH_SECONDS is the time given to the request (default 4).
LoadResult Measure(int port, const Request& request) {
    const Request ceiling = [](httplib::Client& client, std::int64_t) {
        return Expect(client.Get("/healthz"), 200);
    };
    const int slices = std::max(1, EnvInt("VANTORRA_BENCH_SECONDS", 4) * 2);
    Slice measured;
    std::int64_t ceilingRequests = 0;
    double ceilingSeconds = 0;
    for (int i = 0; i < slices; ++i) {
        const Slice trivial = RunSlice(port, ceiling, std::chrono::milliseconds(500));
        ceilingRequests += static_cast<std::int64_t>(trivial.latenciesMs.size());
        ceilingSeconds += trivial.seconds;
        Slice slice = RunSlice(port, request, std::chrono::milliseconds(500));
        measured.latenciesMs.insert(measured.latenciesMs.end(), slice.latenciesMs.begin(),
                                    slice.latenciesMs.end());
        measured.failures += slice.failures;
        measured.seconds += slice.seconds;
    }
    std::vector<float>& all = measured.latenciesMs;
    std::sort(all.begin(), all.end());
    LoadResult result;
    result.requests = static_cast<std::int64_t>(all.size());
    result.failures = measured.failures;
    result.seconds = measured.seconds;
    result.requestsPerSecond = static_cast<double>(all.size()) / measured.seconds;
    result.ceilingRequestsPerSecond = static_cast<double>(ceilingRequests) / ceilingSeconds;
    if (!all.empty()) {
        result.p50Ms = all[all.size() / 2];
        result.p99Ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    }
    return result;
}

// The server under load and what it holds.
struct Service {
    std::filesystem::path folder;
    std::unique_ptr<server::ContentServer> server;
    std::thread thread;
    int port = 0;
    std::string token;
    std::vector<std::string> infoIds;
    std::string downloadId;
    std::string level200KiB;

    Service() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorra-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
        folder = pattern;
        server::ServerConfig config;
        config.listenPort = 0;
        const char* database = std::getenv("VANTORRA_BENCH_DATABASE");
        config.database = database ? database : "sqlite:" + (folder / "content.db").string();
        config.accessLog = "off";
        config.ratePerAddressPerMinute = 0;  // 64 connections from one address, far above a person
        config.ratePerPlayerPerMinute = 0;
        config.connectionsPerAddress = 0;
        config.maxItemsPerPlayer = 0;
        config.threads = EnvInt("VANTORRA_BENCH_CONNECTIONS", 64) + 16;
        config.databaseConnections = 32;
        std::unique_ptr<server::ContentStore> store =
            server::OpenStore(config.database, config.databaseConnections);
        server = std::make_unique<server::ContentServer>(config, std::move(store));
        Seed(config);
        port = server->Bind();
        thread = std::thread([this] { server->Run(); });
    }

    ~Service() {
        server->Stop();
        thread.join();
        server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // 10,000 public info items of 100 players, a 200 KiB level item, and subscriptions so that the
    // statistics count something. Written through the store, as the uploads would.
    void Seed(const server::ServerConfig& config) {
        server::ContentStore& store = server->store();
        const auto started = Clock::now();
        token = server::NewSessionToken();
        std::vector<std::string> players;
        for (int p = 0; p < 100; ++p) {
            players.push_back(server::NewUuid());
            store.CreatePlayer(players.back(), engine::Sha256Hex(p == 0 ? token : server::NewSessionToken()),
                               "now", NowSeconds(), {});
        }
        // A level file of exactly 200 KiB: an empty level with a long comment.
        LevelData level;
        level.name = "Big";
        level.comment = std::string(200 * 1024 - WriteLevelJson(level).size(), 'c');
        level200KiB = WriteLevelJson(level);

        server::NewItem item;
        item.id = downloadId = server::NewUuid();
        item.name = "Big";
        item.creatorId = players[0];
        item.createdAt = server::FormatRfc3339(std::chrono::system_clock::now());
        item.isPublic = true;
        item.tagIds = {config.levelTagId};
        item.etag = engine::Sha256Hex(level200KiB);
        server::TextDataSource levelData(level200KiB);
        store.CreateItem(item, levelData, {});
        for (int i = 0; i < 10000; ++i) {
            LevelInfo info;
            info.name = "Level " + std::to_string(i);
            info.username = "Maker " + std::to_string(i % 100);
            info.comment = "A level with lava, ice and " + std::to_string(i) + " jumps";
            info.Difficulty = i % 5;
            info.music = "Pulse";
            info.endPos = static_cast<float>(100 + i);
            info.levelContentID = downloadId;
            item.id = server::NewUuid();
            item.name = info.name;
            item.description = info.comment;
            item.customId = info.name;
            item.creatorId = players[static_cast<std::size_t>(i % 100)];
            item.tagIds = {config.levelInfoTagId};
            const std::string data = WriteLevelInfoJson(info);
            item.etag = engine::Sha256Hex(data);
            server::TextDataSource infoData(data);
            store.CreateItem(item, infoData, {});
            infoIds.push_back(item.id);
        }
        for (int s = 0; s < 1000; ++s) {
            store.Subscribe(infoIds[static_cast<std::size_t>(s % 100)],
                            players[static_cast<std::size_t>(s / 10)], "now");
        }
        std::fprintf(stderr, "seeded 10,000 info items in %.1f s\n",
                     std::chrono::duration<double>(Clock::now() - started).count());
    }
};

Service& TheService() {
    static Service service;
    return service;
}

void Report(benchmark::State& state, const LoadResult& result) {
    state.SetIterationTime(result.seconds);
    state.counters["rps"] = result.requestsPerSecond;
    state.counters["p50_ms"] = result.p50Ms;
    state.counters["p99_ms"] = result.p99Ms;
    state.counters["requests"] = static_cast<double>(result.requests);
    state.counters["failures"] = static_cast<double>(result.failures);
    state.counters["ceiling_rps"] = result.ceilingRequestsPerSecond;
    state.counters["ratio"] = result.requestsPerSecond / result.ceilingRequestsPerSecond;
    if (result.failures > 0) state.SkipWithError("some requests failed");
}

httplib::Headers Auth() { return {{"Authorization", "Bearer " + TheService().token}}; }

void BM_Ceiling(benchmark::State& state) {
    Service& service = TheService();
    for (auto _ : state) {
        Report(state, Measure(service.port, [](httplib::Client& client, std::int64_t) {
                   return Expect(client.Get("/healthz"), 200);
               }));
    }
}

void BM_ListingPage15Of10000(benchmark::State& state) {
    Service& service = TheService();
    const std::string path =
        "/v1/content?offset=0&limit=15&tags=" + std::string(protocol::kDefaultLevelInfoTagId);
    const httplib::Headers headers = Auth();
    for (auto _ : state) {
        Report(state, Measure(service.port, [&](httplib::Client& client, std::int64_t) {
                   httplib::Result result = client.Get(path.c_str(), headers);
                   return Expect(result, 200) && result->body.size() > 15 * 200;
               }));
    }
}

void BM_ItemWithStatistics(benchmark::State& state) {
    Service& service = TheService();
    const httplib::Headers headers = Auth();
    for (auto _ : state) {
        Report(state, Measure(service.port, [&](httplib::Client& client, std::int64_t sequence) {
                   const std::string& id = service.infoIds[static_cast<std::size_t>(sequence % 1000)];
                   return Expect(client.Get(("/v1/content/" + id + "?statistics=true").c_str(), headers),
                                 200);
               }));
    }
}

void BM_Download200KiB(benchmark::State& state) {
    Service& service = TheService();
    const httplib::Headers headers = Auth();
    const std::string path = "/v1/content/" + service.downloadId + "/data";
    for (auto _ : state) {
        Report(state, Measure(service.port, [&](httplib::Client& client, std::int64_t) {
                   httplib::Result result = client.Get(path.c_str(), headers);
                   return Expect(result, 200) && result->body.size() == 200 * 1024;
               }));
    }
}

void BM_Upload200KiBLevel(benchmark::State& state) {
    Service& service = TheService();
    const httplib::Headers headers = Auth();
    const httplib::MultipartFormDataItems parts = {
        {"name", "Uploaded", "", ""},
        {"description", "a level of 200 KiB", "", ""},
        {"customId", "Uploaded", "", ""},
        {"isPublic", "true", "", ""},
        {"tagIds", std::string(protocol::kDefaultLevelTagId), "", ""},
        {"data", service.level200KiB, "level.json", "application/json"},
    };
    for (auto _ : state) {
        Report(state, Measure(service.port, [&](httplib::Client& client, std::int64_t) {
                   return Expect(client.Post("/v1/content", headers, parts), 201);
               }));
    }
}

// The same listing straight from the store, on one thread: the share of a listing request that
// the database and the item records take, without HTTP and JSON.
void BM_StoreListingPage15(benchmark::State& state) {
    Service& service = TheService();
    server::ListingQuery query;
    query.viewerId = "someone";
    query.limit = 15;
    query.tagIds = {std::string(protocol::kDefaultLevelInfoTagId)};
    for (auto _ : state) benchmark::DoNotOptimize(service.server->store().ListItems(query));
}

void BM_StoreFindPlayer(benchmark::State& state) {
    Service& service = TheService();
    const std::string hash = engine::Sha256Hex(service.token);
    for (auto _ : state)
        benchmark::DoNotOptimize(service.server->store().FindPlayerByToken(hash, NowSeconds(), 0));
}

void BM_WritePage15(benchmark::State& state) {
    Service& service = TheService();
    server::ListingQuery query;
    query.viewerId = "someone";
    query.limit = 15;
    query.tagIds = {std::string(protocol::kDefaultLevelInfoTagId)};
    const protocol::ContentPage page = service.server->store().ListItems(query);
    for (auto _ : state) benchmark::DoNotOptimize(protocol::WritePage(page));
}

void Register(const char* name, void (*function)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name, function)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Register("Ceiling/healthz", BM_Ceiling);
    Register("Listing/page15of10000", BM_ListingPage15Of10000);
    Register("Item/withStatistics", BM_ItemWithStatistics);
    Register("Download/200KiB", BM_Download200KiB);
    Register("Upload/200KiBLevel", BM_Upload200KiBLevel);
    benchmark::RegisterBenchmark("Parts/storeListingPage15", BM_StoreListingPage15)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Parts/writePage15", BM_WritePage15)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Parts/storeFindPlayer", BM_StoreFindPlayer)->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
