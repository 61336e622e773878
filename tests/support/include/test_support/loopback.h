#pragma once
// Ports of 127.0.0.1 for tests that start servers or talk to none.

namespace test_support {

// A TCP socket bound to a free port of 127.0.0.1 (not listening yet); returns the descriptor and
// sets `port`. Throws std::runtime_error when there is none.
int BindLoopbackSocket(int& port);

// A port of 127.0.0.1 that was free a moment ago and on which nothing listens.
int FreeLoopbackPort();

}  // namespace test_support
