// The input script's text: reading, writing, and the mapping of its positions to the screen.
#include "engine/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/time.h"

namespace engine {

namespace {

using Kind = InputScriptEvent::Kind;

// Returns a view into the caller's text, as Words does, so the text must outlive the result.
std::string_view Trim(std::string_view s) {
    const size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    const size_t end = s.find_last_not_of(" \t");
    return s.substr(begin, end - begin + 1);
}

std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        const size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        // The test drops the empty word that blanks at the end would otherwise produce.
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

std::string Quoted(std::string_view s) {
    std::string quoted;
    quoted.reserve(s.size() + 2);
    quoted += '\'';
    quoted += s;
    quoted += '\'';
    return quoted;
}

// One line's reading, with its number for the messages.
struct LineReader {
    int line;

    // Puts the line number into the message and also passes it separately, so callers can read it
    // without parsing text.
    [[noreturn]] void Fail(const std::string& message) const {
        throw InputScriptError("line " + std::to_string(line) + ": " + message, line);
    }

    int64_t Frame(std::string_view word) const {
        int64_t value = -1;
        // from_chars alone would accept "-5", so the digits are checked as well. A number too
        // large for 64 bits is refused through the error code.
        const bool digits = !word.empty() && std::all_of(word.begin(), word.end(),
                                                         [](char c) { return c >= '0' && c <= '9'; });
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (!digits || error != std::errc() || end != word.data() + word.size())
            Fail("the frame " + Quoted(word) + " is not a whole number from 0");
        return value;
    }

    double Number(std::string_view word, const char* what) const {
        double value = 0.0;
        // Plain decimal numbers only: no sign other than '-', no hexadecimal, no "inf" or "nan".
        const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
            // The '+' is let through for exponents such as "1e+3"; a leading one still fails
            // because from_chars does not accept it.
            return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        });
        const auto [end, error] =
            std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::general);
        if (!plain || error != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
            Fail(std::string(what) + " " + Quoted(word) + " is not a number");
        return value;
    }

    double Fraction(std::string_view word, const char* what) const {
        const double value = Number(word, what);
        if (value < 0.0 || value > 1.0)
            Fail(std::string(what) + " " + Quoted(word) + " is not a fraction of the screen from 0 to 1");
        return value;
    }
};

constexpr const char* kForms = "FRAME press X Y, FRAME move X Y, FRAME release or FRAME dt SECONDS";

// Without a precision, to_chars writes the shortest text that reads back as the same double, and
// it ignores the locale.
std::string Shortest(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

double InputScript::FrameTime(int64_t frame) const {
    // A time step applies to its own frame only; frames without an entry use the default.
    auto it = frameTimes.find(frame);
    return it == frameTimes.end() ? kFrameTime : it->second;
}

// Gives -1 for an empty script. It relies on the events being in frame order, so the last one is
// the highest; with events up to 10 and a time step at 12 the result is 12.
int64_t InputScript::LastFrame() const {
    int64_t last = events.empty() ? -1 : events.back().frame;
    if (!frameTimes.empty()) last = std::max(last, frameTimes.rbegin()->first);
    return last;
}

InputScript ParseInputScript(std::string_view text) {
    // A UTF-8 byte order mark would otherwise stick to the first word and make its frame number
    // unreadable.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    InputScript script;
    int64_t lastFrame = 0;
    int lastFrameLine = 0;
    int line = 0;
    size_t pos = 0;
    // The final line may lack a newline: pos is then set one past the size, which ends the loop
    // after that line has been read.
    while (pos <= text.size()) {
        const size_t newline = text.find('\n', pos);
        std::string_view raw =
            text.substr(pos, newline == std::string_view::npos ? std::string_view::npos : newline - pos);
        pos = newline == std::string_view::npos ? text.size() + 1 : newline + 1;
        ++line;
        // Accepts files with Windows line ends; Trim removes only blanks and tabs.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        if (const size_t hash = raw.find('#'); hash != std::string_view::npos) raw = raw.substr(0, hash);
        raw = Trim(raw);
        if (raw.empty()) continue;

        const LineReader reader{line};
        const std::vector<std::string_view> words = Words(raw);
        if (words.size() < 2) reader.Fail("expected " + std::string(kForms) + ", not " + Quoted(raw));
        const int64_t frame = reader.Frame(words[0]);
        // Equal frames are allowed, so one frame can hold several events. The order covers time
        // steps too, as every kind of line passes through here.
        if (frame < lastFrame)
            reader.Fail("frame " + std::to_string(frame) + " comes after frame " + std::to_string(lastFrame) +
                        " (line " + std::to_string(lastFrameLine) + "): frames must not go back");
        lastFrame = frame;
        lastFrameLine = line;

        const std::string_view event = words[1];
        auto expectValues = [&](size_t count, const char* form) {
            // The count must match exactly, so surplus words are an error rather than silently
            // ignored.
            if (words.size() != 2 + count)
                reader.Fail(Quoted(event) + " is written " + std::string(form) + ", not " + Quoted(raw));
        };
        if (event == "press" || event == "move") {
            expectValues(2, event == "press" ? "FRAME press X Y" : "FRAME move X Y");
            InputScriptEvent e;
            e.frame = frame;
            e.kind = event == "press" ? Kind::Press : Kind::Move;
            e.x = reader.Fraction(words[2], "X");
            e.y = reader.Fraction(words[3], "Y");
            script.events.push_back(e);
        } else if (event == "release") {
            expectValues(0, "FRAME release");
            script.events.push_back({frame, Kind::Release, 0.0, 0.0});
        } else if (event == "dt") {
            expectValues(1, "FRAME dt SECONDS");
            const double seconds = reader.Number(words[2], "the time step");
            if (!(seconds > 0.0))
                reader.Fail("the time step " + Quoted(words[2]) + " is not more than 0 seconds");
            // emplace leaves an existing entry alone and reports it, which is how a second time
            // step for the same frame is noticed.
            if (!script.frameTimes.emplace(frame, seconds).second)
                reader.Fail("frame " + std::to_string(frame) + " has a second time step");
        } else {
            reader.Fail("unknown event " + Quoted(event) + " (expected " + kForms + ")");
        }
    }
    return script;
}

InputScript ReadInputScriptFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::error_code ec;
    // On some platforms a directory can be opened as a stream, so it is ruled out separately.
    if (!file || std::filesystem::is_directory(path, ec))
        throw InputScriptError(path + ": the input script cannot be read", 0);
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) throw InputScriptError(path + ": the input script cannot be read", 0);
    try {
        return ParseInputScript(text.str());
    } catch (const InputScriptError& e) {
        // Adds the path in front of the message and keeps the line number.
        throw InputScriptError(path + ": " + e.what(), e.line());
    }
}

// Merges two ordered sequences, the events and the time steps, into one text whose frames do not
// go back, as ParseInputScript demands.
std::string WriteInputScript(const InputScript& script) {
    std::string out =
        "# vantorra input script: FRAME press X Y | FRAME move X Y | FRAME release | FRAME dt SECONDS\n";
    auto times = script.frameTimes.begin();
    // Writes the time steps still due up to and including the given frame. With steps at 2 and 5
    // and events at 3 and 5, the order is step 2, event 3, step 5, event 5.
    auto writeTimesUpTo = [&](int64_t frame) {
        for (; times != script.frameTimes.end() && times->first <= frame; ++times)
            out += std::to_string(times->first) + " dt " + Shortest(times->second) + "\n";
    };
    for (const InputScriptEvent& e : script.events) {
        writeTimesUpTo(e.frame);
        out += std::to_string(e.frame);
        switch (e.kind) {
            case Kind::Press:
                out += " press " + Shortest(e.x) + " " + Shortest(e.y);
                break;
            case Kind::Move:
                out += " move " + Shortest(e.x) + " " + Shortest(e.y);
                break;
            case Kind::Release:
                out += " release";
                break;
        }
        out += "\n";
    }
    // Writes the time steps that lie after the last event, or all of them when there are no
    // events.
    writeTimesUpTo(INT64_MAX);
    return out;
}

void WriteInputScriptFile(const std::string& path, const InputScript& script) {
    const std::string text = WriteInputScript(script);
    // Written under another name and renamed at the end, so a failed write leaves an existing
    // recording as it was.
    const std::string temporary = path + ".tmp";
    bool ok = false;
    {
        // The inner block closes the stream before the rename, which Windows may refuse for a file
        // that is still open.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (file) {
            file << text;
            // Flushed before the state is read, so an error that shows only when buffered data
            // goes out still counts.
            file.flush();
            ok = static_cast<bool>(file);
        }
    }
    std::error_code ec;
    if (ok) std::filesystem::rename(temporary, path, ec);
    if (!ok || ec) {
        // Clears away the partial file; whether that succeeds makes no difference to the error
        // thrown next.
        std::filesystem::remove(temporary, ec);
        throw InputScriptError(path + ": the recording cannot be written", 0);
    }
}

// Script y runs opposite to screen y: on an 800 by 600 screen, (0.5, 0.25) becomes (400, 450).
Vector2 ScriptToScreen(double x, double y) {
    return {static_cast<float>(x * Screen::width), static_cast<float>((1.0 - y) * Screen::height)};
}

void ScreenToScript(Vector2 screen, double& x, double& y) {
    // Positions outside the screen are moved to its edge, since the parser refuses fractions
    // outside 0 to 1.
    x = std::clamp(static_cast<double>(screen.x) / Screen::width, 0.0, 1.0);
    y = std::clamp(1.0 - static_cast<double>(screen.y) / Screen::height, 0.0, 1.0);
    // The fewest digits that still give back the same pixel, so a recording reads "0.52" rather
    // than "0.5199999773943865" and replays exactly all the same.
    auto shortest = [](double exact, auto&& samePixel) {
        char buffer[64];
        // Tries 1 to 16 significant digits and takes the first candidate that maps to the same
        // coordinate; if none does, the exact value is kept.
        for (int digits = 1; digits < 17; ++digits) {
            const auto written =
                std::to_chars(buffer, buffer + sizeof buffer, exact, std::chars_format::general, digits);
            double candidate = 0.0;
            std::from_chars(buffer, written.ptr, candidate, std::chars_format::general);
            if (samePixel(candidate)) return candidate;
        }
        return exact;
    };
    const Vector2 at = ScriptToScreen(x, y);
    // Shortened only if the unshortened fraction gives back the coordinate exactly. After
    // clamping, for example, it does not, and the value is left alone.
    if (at.x == screen.x) x = shortest(x, [&](double c) { return ScriptToScreen(c, y).x == screen.x; });
    if (at.y == screen.y) y = shortest(y, [&](double c) { return ScriptToScreen(x, c).y == screen.y; });
}

}  // namespace engine
