// The input script reader on any text: a script or InputScriptError; a script it read writes out,
// and that text reads back to the same script.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/input_script.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorra;
    engine::InputScript script;
    try {
        script = engine::ParseInputScript(fuzz::Text(data, size));
    } catch (const engine::InputScriptError&) {
        return 0;
    }
    std::string text = engine::WriteInputScript(script);
    engine::InputScript again;
    try {
        again = engine::ParseInputScript(text);
    } catch (const engine::InputScriptError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        fuzz::Check(false, "a written script reads back");
    }
    fuzz::Check(engine::WriteInputScript(again) == text, "a written script reads back the same");
    return 0;
}
