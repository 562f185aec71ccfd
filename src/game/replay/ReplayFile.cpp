/*
 * Writes and reads replays as text: a line with the magic word and format number, a JSON header,
 * one line per step, and an end line with the step count and a hash. Writer puts the lines down as
 * the run goes on; Read takes the file apart and checks it. Token and ParseStep mirror each other,
 * as do HeaderLine and ParseHeader, so a change to one side needs its match on the other. Damage
 * raises ReplayError, but a file that stops early after its header is still read up to its last
 * whole line.
 */
#include "game/replay/ReplayFile.h"

#include "game/data/GameVersion.h"
#include "game/services/AdSdkManager.h"
#include "sdk/ads/AdSdkSettings.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace replay {

namespace {

using json = nlohmann::json;

// Nine significant digits give back the same float.
std::string Num(float v) {
    // Nine digits with sign, point and exponent, as in -1.17549435e-38, take 15 characters, so the
    // buffer has room to spare.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// Escapes every byte outside letters, digits, '-', '_' and '.' as a percent sign and two hex
// digits. Spaces, commas and newlines separate parts of the file, so typed text must not contain
// them raw: "a b" becomes "a%20b".
std::string Encode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because the bytes of non-ASCII text would otherwise be negative where char is
    // signed and index outside the hex table.
    for (unsigned char ch : text) {
        if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '-' ||
            ch == '_' || ch == '.') {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

// Undoes Encode; an escape that is cut off or not hexadecimal gives nothing, so the caller can
// report the step as damaged.
std::optional<std::string> Decode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must exist: in "%41" at i = 0 the last index needed is 2 and the size is 3,
        // while "%4" is refused.
        if (i + 2 >= text.size()) return std::nullopt;
        int value = 0;
        const auto [p, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        if (ec != std::errc() || p != text.data() + i + 3) return std::nullopt;
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

std::optional<float> ParseFloat(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // strtof needs a terminating zero, which a view into the middle of a line does not have.
    const std::string s(text);
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    // The number must fill the whole text, so "12x" is refused instead of being read as 12.
    if (end != s.c_str() + s.size()) return std::nullopt;
    return v;
}

std::optional<long long> ParseInt(std::string_view text) {
    long long v = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

// Keeps empty parts and returns at least one: "a,,b" gives three parts and an empty text gives one
// empty part. The views point into the caller's text.
std::vector<std::string_view> Split(std::string_view text, char by) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(by, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// Writes an input as a one-letter kind, a space and a value without spaces, for example "d
// 360,640,0" for a press by pointer 0 or "a 2" for two ad answers.
std::string Token(const Input& input) {
    if (const auto* p = std::get_if<bb::PointerEvent>(&input)) {
        const char kind = p->kind == bb::PointerEvent::Kind::Down   ? 'd'
                          : p->kind == bb::PointerEvent::Kind::Drag ? 'm'
                                                                    : 'u';
        // Built as a string first, since adding a char to a literal would move the pointer instead
        // of joining text.
        return std::string(1, kind) + " " + Num(p->position.x) + "," + Num(p->position.y) + "," +
               std::to_string(p->pointerId);
    }
    if (const auto* t = std::get_if<bb::TextInputEvent>(&input)) {
        switch (t->kind) {
        case bb::TextInputEvent::Kind::Commit:
            return "t " + Encode(t->text);
        case bb::TextInputEvent::Kind::Composition:
            return "c " + std::to_string(t->cursor) + "," + Encode(t->text);
        case bb::TextInputEvent::Kind::Key:
            return "k " + std::to_string(static_cast<int>(t->key));
        }
    }
    if (const auto* s = std::get_if<SizeInput>(&input)) return "s " + Num(s->size.x) + "," + Num(s->size.y);
    return "a " + std::to_string(std::get<AdAnswers>(input).count);
}

// One step line's inputs; nothing when the line is not one.
std::optional<Step> ParseStep(std::string_view line) {
    Step step;
    // A step without input is an empty line. It has to be caught here, because Split would return
    // one empty word and fail the pair test.
    if (line.empty()) return step;
    const std::vector<std::string_view> words = Split(line, ' ');
    // Words come in pairs of kind and value. An empty text still makes a pair, since "t " splits
    // into "t" and an empty word.
    if (words.size() % 2 != 0) return std::nullopt;
    for (size_t i = 0; i < words.size(); i += 2) {
        const std::string_view kind = words[i], value = words[i + 1];
        if (kind == "d" || kind == "m" || kind == "u") {
            const auto parts = Split(value, ',');
            if (parts.size() != 3) return std::nullopt;
            const auto x = ParseFloat(parts[0]), y = ParseFloat(parts[1]);
            const auto id = ParseInt(parts[2]);
            if (!x || !y || !id) return std::nullopt;
            bb::PointerEvent e;
            e.kind = kind == "d"   ? bb::PointerEvent::Kind::Down
                     : kind == "m" ? bb::PointerEvent::Kind::Drag
                                   : bb::PointerEvent::Kind::Up;
            e.position = {*x, *y};
            e.pointerId = static_cast<int>(*id);
            step.push_back(e);
        } else if (kind == "s") {
            const auto parts = Split(value, ',');
            if (parts.size() != 2) return std::nullopt;
            const auto w = ParseFloat(parts[0]), h = ParseFloat(parts[1]);
            if (!w || !h || *w <= 0 || *h <= 0) return std::nullopt;
            step.push_back(SizeInput{{*w, *h}});
        } else if (kind == "t") {
            const auto text = Decode(value);
            if (!text) return std::nullopt;
            // The cursor and key have no meaning for committed text and are not in the file, so
            // fixed values fill them.
            step.push_back(
                bb::TextInputEvent{bb::TextInputEvent::Kind::Commit, *text, 0, bb::TextInputEvent::Key::Enter});
        } else if (kind == "c") {
            // The first comma ends the cursor number; commas in the text itself were escaped by
            // Encode.
            const size_t comma = value.find(',');
            if (comma == std::string_view::npos) return std::nullopt;
            const auto cursor = ParseInt(value.substr(0, comma));
            const auto text = Decode(value.substr(comma + 1));
            if (!cursor || !text) return std::nullopt;
            step.push_back(bb::TextInputEvent{bb::TextInputEvent::Kind::Composition, *text, static_cast<int>(*cursor),
                                              bb::TextInputEvent::Key::Enter});
        } else if (kind == "k") {
            const auto key = ParseInt(value);
            // The range is checked before the cast, so a number beyond Key::End never becomes a
            // key.
            if (!key || *key < 0 || *key > static_cast<int>(bb::TextInputEvent::Key::End)) return std::nullopt;
            step.push_back(
                bb::TextInputEvent{bb::TextInputEvent::Kind::Key, {}, 0, static_cast<bb::TextInputEvent::Key>(*key)});
        } else if (kind == "a") {
            const auto n = ParseInt(value);
            if (!n || *n < 0) return std::nullopt;
            step.push_back(AdAnswers{static_cast<int>(*n)});
        } else {
            return std::nullopt;
        }
    }
    return step;
}

Header ParseHeader(const std::string& line, const std::string& name) {
    // With exceptions turned off a syntax error yields a discarded value, which is not an object
    // and so fails the next test.
    const json doc = json::parse(line, nullptr, false);
    if (!doc.is_object()) throw ReplayError(name + " is damaged: its header is not readable");
    try {
        Header h;
        // Fields read with at() are required and throw when absent; those read with value() fall
        // back to a default. A wrong type throws in both cases and ends in the catch below.
        h.game = doc.at("game").get<std::string>();
        h.seed = doc.at("seed").get<uint64_t>();
        h.chinese = doc.at("lang").get<std::string>() == "zh";
        // Kept as JSON text in the header struct; HeaderLine parses it again to nest it.
        h.ads = doc.at("ads").dump();
        h.save = doc.at("save").get<std::map<std::string, std::string>>();
        h.quickMatch = doc.value("quick_match", false);
        h.bot = doc.value("bot", false);
        h.fontMetrics = doc.value("text_metrics", std::string("fixed")) == "font";
        h.startStep = doc.value("start_step", uint64_t{0});
        h.driver = doc.value("driver", std::string("game"));
        h.matches = doc.value("matches", 0);
        h.career = doc.value("career", false);
        h.skill = doc.value("skill", h.skill);
        if (h.driver != "game" && h.driver != "simulate")
            throw ReplayError(name + " is damaged: it names no known player ('" + h.driver + "')");
        return h;
    } catch (const json::exception&) {
        throw ReplayError(name + " is damaged: its header lacks a field or has a wrong one");
    }
}

} // namespace

std::string GameVersion() {
    return ::GameVersion();
}

std::string AdSettingsJson() {
    bb::sdk::AdSdkSettings ads;
    try {
        ads = AdSdkManager::SettingsInUse();
    } catch (const std::invalid_argument&) {
        // The game runs with the defaults then (and says so); so does the replay.
    }
    return ads.ToJson();
}

// Builds the header of a simulated run from a given save instead of an engine's preferences; the
// fields not set here keep the defaults of Header.
Header SimulatedRunHeader(uint64_t seed, bool chinese, const std::map<std::string, std::string>& save, bool career) {
    Header h;
    h.game = GameVersion();
    h.seed = seed;
    h.chinese = chinese;
    h.ads = AdSettingsJson();
    h.save = save;
    h.driver = "simulate";
    h.career = career;
    return h;
}

// Puts the header on a single line, which Read relies on when it takes the second line whole.
// Without an indent dump() adds no line breaks, and those inside strings are escaped.
std::string HeaderLine(const Header& h) {
    json doc = {{"game", h.game},
                {"seed", h.seed},
                {"lang", h.chinese ? "zh" : "en"},
                {"ads", json::parse(h.ads.empty() ? "{}" : h.ads)},
                {"save", h.save},
                {"quick_match", h.quickMatch},
                {"bot", h.bot},
                {"text_metrics", h.fontMetrics ? "font" : "fixed"},
                {"start_step", h.startStep},
                {"driver", h.driver},
                {"matches", h.matches},
                {"career", h.career},
                {"skill", h.skill}};
    return doc.dump();
}

std::string StepLine(const Step& step) {
    std::string line;
    for (const Input& input : step) {
        if (!line.empty()) line += ' ';
        line += Token(input);
    }
    return line;
}

// Three steps and a hash of 255 give "= 3 00000000000000ff". No input kind is written as '=', so
// the line cannot be taken for a step.
std::string EndLine(uint64_t steps, uint64_t hash) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "= %llu %016llx", static_cast<unsigned long long>(steps),
                  static_cast<unsigned long long>(hash));
    return buf;
}

Recording Read(const std::filesystem::path& file) {
    const std::string name = file.string();
    // Binary mode keeps the bytes as Writer put them, without newline translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ReplayError("cannot read the replay " + name);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();

    // Whole lines only: the last one may have been cut by a crash.
    std::vector<std::string_view> lines;
    size_t start = 0;
    // Each newline closes a line, and the views point into text. From "A\nB\nC" the lines are A
    // and B, start ends at 4 of 5 bytes, and the open C sets cutInLine.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
        lines.emplace_back(text.data() + start, at - start);
        start = at + 1;
    }
    const bool cutInLine = start < text.size();

    const std::string magic = std::string(kMagic) + " ";
    // With no newline in the file the whole text is tested, so a replay cut in its first line can
    // be told from some other file.
    const std::string_view first = lines.empty() ? std::string_view(text) : lines[0];
    if (first.substr(0, magic.size()) != magic) throw ReplayError(name + " is not a replay");
    const auto format = ParseInt(first.substr(magic.size()));
    if (!format) throw ReplayError(name + " is not a replay");
    // Tested before the header is parsed, so a file of another format is reported as that and not
    // as damaged.
    if (*format != kFormatVersion)
        throw ReplayError(name + " is a replay of format " + std::to_string(*format) + "; this game reads format " +
                          std::to_string(kFormatVersion));
    if (lines.size() < 2) throw ReplayError(name + " is truncated: it ends inside its header");

    Recording r;
    r.header = ParseHeader(std::string(lines[1]), name);
    if (r.header.game != GameVersion())
        throw ReplayError(name + " was recorded by game version " + r.header.game + "; this is version " +
                          GameVersion());
    for (size_t i = 2; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.substr(0, 2) == "= ") {
            const auto parts = Split(line.substr(2), ' ');
            const auto steps = parts.size() == 2 ? ParseInt(parts[0]) : std::nullopt;
            uint64_t hash = 0;
            const auto [p, ec] = parts.size() == 2
                                     ? std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), hash, 16)
                                     : std::from_chars_result{nullptr, std::errc::invalid_argument};
            // The test of steps must come first: it is empty unless there are exactly two parts,
            // which keeps parts[1] from being read when it does not exist. The end line must also
            // be the last whole line.
            if (!steps || ec != std::errc() || p != parts[1].data() + parts[1].size() || i + 1 != lines.size())
                throw ReplayError(name + " is damaged: a bad end line");
            r.endSteps = static_cast<uint64_t>(*steps);
            r.endHash = hash;
            break;
        }
        auto step = ParseStep(line);
        // Steps are counted from 1 in the message, so damage in the file's third line is step 1.
        if (!step) throw ReplayError(name + " is damaged at step " + std::to_string(r.steps.size() + 1));
        r.steps.push_back(std::move(*step));
    }
    // A missing end line or an unfinished last line is no error: the whole steps before it are
    // kept and the recording is marked as cut short.
    r.cutShort = !r.endSteps || cutInLine;
    // Catches lines lost or added in the middle, which would shift the inputs after them to other
    // steps.
    if (r.endSteps && *r.endSteps != r.steps.size())
        throw ReplayError(name + " is damaged: its end line counts " + std::to_string(*r.endSteps) +
                          " steps, it holds " + std::to_string(r.steps.size()));
    return r;
}

Writer::Writer(const std::filesystem::path& file, const Header& header) : path_(file) {
    // An existing file of this name is emptied.
    file_ = std::fopen(file.string().c_str(), "wb");
    if (!file_) throw ReplayError("cannot write the replay " + file.string());
    Put(std::string(kMagic) + " " + std::to_string(kFormatVersion));
    Put(HeaderLine(header));
}

Writer::~Writer() {
    // Adds no end line, so a run that never reached Finish reads back as cut short.
    if (file_) std::fclose(file_);
}

void Writer::Put(const std::string& line) {
    std::fputs(line.c_str(), file_);
    std::fputc('\n', file_);
    // Into the operating system at once: a crash of the game keeps every line written.
    std::fflush(file_);
}

void Writer::WriteStep(const Step& step) {
    // A line after the end line would make Read refuse the file, so steps that come late are
    // dropped.
    if (finished_) return;
    Put(StepLine(step));
    // Empty steps count too, because Read compares this total with the number of step lines.
    ++steps_;
}

void Writer::Finish(uint64_t hash) {
    // A second call does nothing, which leaves one end line with the first hash.
    if (finished_) return;
    finished_ = true;
    Put(EndLine(steps_, hash));
}

} // namespace replay
