// vantorra-content-server: the hosted content service as a program.
//   vantorra-content-server --listen 127.0.0.1:PORT --database sqlite:PATH
//   vantorra-content-server --help | --version
// Prints "listening on HOST:PORT" on standard output once it accepts connections. SIGTERM or
// SIGINT stops it gracefully: no new connections, requests in flight are answered, then it exits 0.

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/config.h"
#include "server/content_server.h"
#include "server/content_store.h"

namespace {

constexpr const char* kMoreHelp =
    "  --help                      show this help\n"
    "  --version                   show the version\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace vantorra::server;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::fputs(CommandLineHelp().c_str(), stdout);
            std::fputs(kMoreHelp, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::puts("vantorra-content-server " VANTORRA_VERSION);
            return 0;
        }
    }
    ServerConfig config;
    try {
        config = ParseCommandLine(arguments);
    } catch (const ConfigError& error) {
        std::fprintf(stderr, "vantorra-content-server: %s\n%s", error.what(), CommandLineHelp().c_str());
        return 2;
    }

    // The stop signals go to one waiting thread only; every other thread keeps them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    try {
        ContentServer server(config, OpenStore(config.database, config.databaseConnections,
                                               std::chrono::milliseconds(config.databaseWaitMs)));
        const int port = server.Bind();
        std::printf("listening on %s:%d\n", config.listenHost.c_str(), port);
        std::fflush(stdout);

        std::mutex mutex;
        std::condition_variable ranOut;
        bool finished = false;
        std::thread watcher([&] {
            int received = 0;
            sigwait(&stopSignals, &received);
            // A signal that arrives while Run is only starting could be missed: repeat until it ends.
            std::unique_lock lock(mutex);
            do {
                server.Stop();
            } while (!ranOut.wait_for(lock, std::chrono::milliseconds(100), [&] { return finished; }));
        });
        server.Run();
        {
            std::lock_guard lock(mutex);
            finished = true;
        }
        ranOut.notify_all();
        // Run also returns when listening fails; wake the watcher so it can be joined.
        pthread_kill(watcher.native_handle(), SIGTERM);
        watcher.join();
        std::fprintf(stderr, "vantorra-content-server: stopped\n");
        return 0;
    } catch (const StoreError& error) {
        // The message comes from the database library, never with the URL's password.
        std::fprintf(stderr, "vantorra-content-server: database: %s\n", error.what());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vantorra-content-server: %s\n", error.what());
    }
    return 1;
}
