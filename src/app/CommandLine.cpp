/*
 * Turns the program's arguments into an AppOptions, or into one error text when they can't be
 * used. The table from Flags() drives both Parse and Usage: a row holds a flag's name, its value's
 * placeholder, its help text and the function that checks the value and stores it. Parse finds the
 * row for an argument, works out the value and calls that function, stopping at the first fault.
 * Once the whole line is read, Incoherence checks the combination, so the order of the flags
 * doesn't matter to it.
 */
#include "app/CommandLine.h"
#include "engine/compat/Charconv.h"

#include "game/match/BotSkill.h"
#include "harness/ScreenShow.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// "a, b or c"
std::string Alternatives(const std::vector<std::string>& names) {
    // The separator goes in front of each name, and the first-name test comes before the last-name
    // test, so a single name comes out bare. An empty list gives an empty text.
    std::string out;
    for (size_t i = 0; i < names.size(); ++i)
        out += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return out;
}

} // namespace

std::optional<uint64_t> CommandLine::ParseCount(std::string_view text) {
    // UINT64_MAX has 20 digits, so a longer text is turned down unread, even one that is long only
    // through leading zeros.
    if (text.empty() || text.size() > 20) return std::nullopt;
    uint64_t value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        const uint64_t digit = static_cast<uint64_t>(ch - '0');
        // Tested before the multiplication because unsigned overflow wraps silently. With value
        // 1844674407370955161, digit 5 gives a limit of 1844674407370955161 and passes, making
        // exactly UINT64_MAX; digit 6 lowers the limit to 1844674407370955160 and is refused.
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<double> CommandLine::ParseSeconds(std::string_view text) {
    double value = 0;
    // The finite test is needed besides the sign test: a NaN compares false with everything, so
    // value < 0 alone would let it through.
    if (!bb::compat::ParseFixed(text, value) || !std::isfinite(value) || value < 0) return std::nullopt;
    return value;
}

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Usage prints the rows in this order. The functions only write to the options they are
// given; conflicts between flags are left to Incoherence.
const std::vector<CommandLine::Flag>& CommandLine::Flags() {
    static const std::vector<Flag> flags = {
        {"--help", "", "print this help and exit",
         [](AppOptions& o, const std::string&) {
             o.help = true;
             // The empty text means accepted. It is spelled std::string() because a lambda without
             // a declared return type needs the same type in all its returns, which is also why
             // plain literals below are wrapped in std::string.
             return std::string();
         }},
        {"--headless", "", "run without a window or sound, as fast as the machine allows",
         [](AppOptions& o, const std::string&) {
             o.headless = true;
             return std::string();
         }},
        {"--seed", "N", "seed of the random generator (default 1); the same seed and inputs replay the same game",
         [](AppOptions& o, const std::string& v) {
             const auto n = ParseCount(v);
             if (!n) return "--seed needs a whole number, not '" + v + "'";
             o.seed = *n;
             return std::string();
         }},
        {"--data-dir", "DIR", "folder of the saved progress (default: the per-user data folder)",
         [](AppOptions& o, const std::string& v) {
             if (v.empty()) return std::string("--data-dir needs a folder");
             o.dataDir = v;
             return std::string();
         }},
        {"--assets", "DIR", "folder holding Brawlbox/ (default: the assets this build made)",
         [](AppOptions& o, const std::string& v) {
             if (v.empty()) return std::string("--assets needs a folder");
             o.assetsDir = v;
             return std::string();
         }},
        {"--lang", "zh|en", "language of texts and stage table (default zh)",
         [](AppOptions& o, const std::string& v) {
             if (v == "zh") {
                 // The option stays unset when the flag is absent, so an explicit zh can still be
                 // told from no choice at all.
                 o.chinese = true;
             } else if (v == "en") {
                 o.chinese = false;
             } else {
                 return "--lang takes zh or en, not '" + v + "'";
             }
             return std::string();
         }},
        {"--steps", "N", "stop after N fixed steps of 0.02 s (headless default: once the start screen is up)",
         [](AppOptions& o, const std::string& v) {
             const auto n = ParseCount(v);
             // Zero passes here, unlike the counts of matches and careers below, which refuse it.
             if (!n) return "--steps needs a whole number, not '" + v + "'";
             o.steps = *n;
             return std::string();
         }},
        {"--simulate", "N",
         "with --headless: play N whole matches, the player's camp by the player bot; prints a line per "
         "match and a summary (progress stays in memory unless --data-dir is given)",
         [](AppOptions& o, const std::string& v) {
             const auto n = ParseCount(v);
             if (!n || *n == 0) return "--simulate needs a whole number of matches, not '" + v + "'";
             o.simulate = *n;
             return std::string();
         }},
        {"--career", "",
         "with --simulate: play the matches through the screens from the record in --data-dir (a new "
         "one starts with the three tutorial matches), a bot pressing the buttons; prints a line per "
         "match and 'career N matches: W won, L lost, trophies T, gold G'",
         [](AppOptions& o, const std::string&) {
             o.career = true;
             return std::string();
         }},
        {"--show", "SCREEN",
         "open one screen in a prepared state: " + Alternatives(ScreenShow::Names()) +
             " (progress stays in memory unless --data-dir is given)",
         [](AppOptions& o, const std::string& v) {
             if (v.empty()) return std::string("--show needs a screen");
             // Checked here so that a mistyped screen stops the command line with the list of
             // names, before any game is started.
             if (!ScreenShow::Known(v))
                 return "--show takes " + Alternatives(ScreenShow::Names()) + ", not '" + v + "'";
             o.show = v;
             return std::string();
         }},
        {"--mute", "", "no sound at all, music and effects (headless runs are always silent)",
         [](AppOptions& o, const std::string&) {
             o.mute = true;
             return std::string();
         }},
        {"--ads", "SETTINGS",
         "how the local ad stand-in behaves: key=value[,key=value...], e.g. fill_rate=0 or "
         "close_early_rate=1, applied over the BRAWLBOX_ADS variable (the keys are in the README)",
         [](AppOptions& o, const std::string& v) {
             if (v.empty()) return std::string("--ads needs key=value settings");
             o.ads = v; // checked with the environment's settings, which it goes over
             return std::string();
         }},
        {"--quick-match", "",
         "start a match as soon as the start screen is up, as its start button would, skipping the "
         "tutorial (the save record then counts it like any played match)",
         [](AppOptions& o, const std::string&) {
             o.quickMatch = true;
             return std::string();
         }},
        {"--bot", "", "the player bot plays the player's camp, through the same pointer path as a finger",
         [](AppOptions& o, const std::string&) {
             o.bot = true;
             return std::string();
         }},
        {"--bot-skill", "SKILL",
         "how well the player bot plays, with --bot, --simulate or --career: novice, casual (the default) or "
         "expert (reaction time, aim scatter, throwing pace, whether it goes for the pads)",
         [](AppOptions& o, const std::string& v) {
             // The preset is looked up only to check the name. The text itself is stored, and
             // GameSession looks it up again when it makes the bot.
             if (!BotSkill::Named(v)) return "--bot-skill is novice, casual or expert, not '" + v + "'";
             o.botSkill = v;
             return std::string();
         }},
        {"--balance", "DIR",
         "with --headless: play whole careers through the screens for every bot skill on several seeds "
         "(in parallel), write DIR/balance.csv (per stage and skill) and DIR/report.html with its plots; "
         "a progress line on stderr",
         [](AppOptions& o, const std::string& v) {
             if (v.empty()) return std::string("--balance needs a folder");
             o.balance = v;
             return std::string();
         }},
        {"--careers", "N", "with --balance: careers per skill, each on its own seed from --seed on (default 4)",
         [](AppOptions& o, const std::string& v) {
             const auto n = ParseCount(v);
             // ParseCount accepts 0, so the zero test is separate. The option is left unset rather
             // than filled with the default, which lets Incoherence see whether the flag was
             // given.
             if (!n || *n == 0) return "--careers needs a whole number of careers, not '" + v + "'";
             o.careers = *n;
             return std::string();
         }},
        {"--max-matches", "N",
         "with --balance: a career that has not reached the last stage stops after N matches (default 500)",
         [](AppOptions& o, const std::string& v) {
             const auto n = ParseCount(v);
             if (!n || *n == 0) return "--max-matches needs a whole number of matches, not '" + v + "'";
             o.maxMatches = *n;
             return std::string();
         }},
        {"--bot-aim", "",
         "the player bot prints each gesture it would make (\"bot-aim DOWN_X DOWN_Y UP_X UP_Y step=STEP\", drawable "
         "pixels) instead of making it, for a finger outside the game to make it",
         [](AppOptions& o, const std::string&) {
             // GameSession makes a bot only when this is set, and botAim merely changes where its
             // gestures go. It also means that the rules against --bot in Incoherence hold for
             // --bot-aim.
             o.bot = true;
             o.botAim = true;
             return std::string();
         }},
        {"--screenshot", "FILE",
         "draw in a hidden window (no display needed) and write the frame at game time --at as a PNG, then exit",
         [](AppOptions& o, const std::string& v) {
             if (v.empty()) return std::string("--screenshot needs a file name");
             o.screenshot = v;
             return std::string();
         }},
        {"--at", "SECONDS", "with --screenshot: the game time of the frame (default 0: the first frame)",
         [](AppOptions& o, const std::string& v) {
             const auto s = ParseSeconds(v);
             if (!s) return "--at needs seconds of game time, not '" + v + "'";
             o.at = *s;
             return std::string();
         }},
        {"--window", "WxH", "size of the window (and of --screenshot's picture) in pixels (default 540x960)",
         [](AppOptions& o, const std::string& v) {
             // Splits at the first x: 540x960 gives 540 and 960. A second x ends up in the height,
             // where ParseCount refuses it, and a missing side is an empty text, refused as well.
             const auto x = v.find('x');
             const auto w = x == std::string::npos ? std::nullopt : ParseCount(std::string_view(v).substr(0, x));
             // The npos test matters: npos + 1 wraps to 0, so without it a plain 540 would be read
             // as both width and height.
             const auto h = x == std::string::npos ? std::nullopt : ParseCount(std::string_view(v).substr(x + 1));
             // The two emptiness tests come first because the values are read right after them.
             // The upper bound also keeps the casts to int below from losing anything.
             if (!w || !h || *w < 64 || *h < 64 || *w > 8192 || *h > 8192)
                 return "--window needs WIDTHxHEIGHT, each 64 to 8192 pixels, not '" + v + "'";
             o.window = std::pair<int, int>(static_cast<int>(*w), static_cast<int>(*h));
             return std::string();
         }},
        {"--portraits", "DIR",
         "draw every skin's portrait for the shop into DIR/enemyIcon_<skin>.png, then exit (the build "
         "does this into its assets)",
         [](AppOptions& o, const std::string& v) {
             if (v.empty()) return std::string("--portraits needs a folder");
             o.portraits = v;
             return std::string();
         }},
        {"--frame-rate", "N",
         "in a window: every frame advances the game exactly 1/N s and frames follow as fast as they "
         "draw (a fixed clock for tests and captures; the game plays the same at any rate)",
         [](AppOptions& o, const std::string& v) {
             // Read as a decimal number rather than a count, so a rate such as 29.97 is accepted.
             // The range keeps a frame between 1 ms and 1 s of game time.
             const auto n = ParseSeconds(v);
             if (!n || *n < 1 || *n > 1000) return "--frame-rate needs frames a second from 1 to 1000, not '" + v + "'";
             o.frameRate = *n;
             return std::string();
         }},
        {"--record", "FILE",
         "write a replay of this run to FILE as it plays (seed, settings, the save record at the start "
         "and every input that reaches the game, step by step)",
         [](AppOptions& o, const std::string& v) {
             if (v.empty()) return std::string("--record needs a file name");
             o.record = v;
             return std::string();
         }},
        {"--replay", "FILE",
         "play a replay back: with --headless as fast as possible, printing each match's line and the "
         "final-state hash; in a window at normal speed (space pauses, right arrow steps one step while "
         "paused, 1 to 8 set the speed); with --screenshot F --at S the frame at S; never touches the save",
         [](AppOptions& o, const std::string& v) {
             if (v.empty()) return std::string("--replay needs a file name");
             o.replay = v;
             return std::string();
         }},
        {"--replay-dir", "DIR",
         "with --simulate (and --career): write one replay per match into DIR (match-<n>.replay); with "
         "--balance: DIR/<skill>-<seed>/match-<n>.replay; watch a match again with --replay",
         [](AppOptions& o, const std::string& v) {
             if (v.empty()) return std::string("--replay-dir needs a folder");
             o.replayDir = v;
             return std::string();
         }},
    };
    return flags;
}

// On an error the options hold whatever was applied before the fault, so a caller must look at the
// error before using them. An empty list gives the defaults.
CommandLine::Result CommandLine::Parse(const std::vector<std::string>& args) {
    Result result;
    const auto& flags = Flags();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name = arg;
        std::optional<std::string> inlineValue;
        // Only an argument starting with two dashes is split, and only at its first equals sign:
        // --ads=fill_rate=0 becomes the name --ads and the value fill_rate=0.
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        // The name must match in full; there are no abbreviations or short forms.
        const auto flag = std::find_if(flags.begin(), flags.end(), [&](const Flag& f) { return f.name == name; });
        if (flag == flags.end()) {
            result.error =
                arg.rfind("-", 0) == 0 ? "unknown option '" + arg + "'" : "unexpected argument '" + arg + "'";
            return result;
        }
        std::string value;
        if (flag->valueName.empty()) {
            // Tests whether an equals sign was there, not whether text followed it, so --mute= is
            // refused too.
            if (inlineValue) {
                result.error = name + " takes no value";
                return result;
            }
        } else if (inlineValue) {
            // May be empty, as in --data-dir=, in which case the row's own function decides
            // whether that is a fault.
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            // Takes the next argument whatever it looks like: in --seed --mute the seed is given
            // the text --mute and reports it as no number. Advancing i keeps the loop from reading
            // the value again as a flag.
            value = args[++i];
        } else {
            result.error = name + " needs a value (" + flag->valueName + ")";
            return result;
        }
        if (std::string fault = flag->apply(result.options, value); !fault.empty()) {
            result.error = fault;
            return result;
        }
    }
    if (!result.options.help) result.error = Incoherence(result.options);
    return result;
}

// Returns the text of the first rule broken, so the order of the tests decides which message a
// line with several conflicts gets. For the optional fields a test asks whether the flag was
// given, not what it holds: --at 0 without --screenshot is refused although 0 is the default.
std::string CommandLine::Incoherence(const AppOptions& o) {
    if (o.screenshot && o.headless) return "--screenshot draws the game: leave out --headless";
    if (o.at && !o.screenshot) return "--at goes with --screenshot FILE";
    if (o.window && o.headless) return "--window sizes the window: leave out --headless";
    if (o.simulate && (o.quickMatch || o.bot || o.screenshot))
        return "--simulate plays its own matches: no --quick-match, --bot or --screenshot";
    if (o.portraits && (o.headless || o.screenshot || o.simulate)) return "--portraits is a run of its own";
    if (o.replay && (o.record || o.simulate || o.show || o.quickMatch || o.bot))
        return "--replay plays what was recorded: no --record, --simulate, --show, --quick-match or --bot";
    if (o.record && (o.simulate || o.show || o.portraits))
        return "--record takes down a game: no --simulate, --show or --portraits";
    // Either of the two simulators can write the replays, so one of them is enough.
    if (o.replayDir && !o.simulate && !o.balance) return "--replay-dir goes with --simulate N or --balance DIR";
    // This rule and the next form a chain: --career alone is told about --simulate, and once that
    // is added, about --headless.
    if (o.career && !o.simulate) return "--career goes with --simulate N";
    if (o.simulate && !o.headless) return "--simulate runs only with --headless";
    if (o.balance && (o.simulate || o.bot || o.screenshot || o.quickMatch || o.replay || o.record))
        return "--balance plays its own careers: no --simulate, --bot, --quick-match, --screenshot, --replay or "
               "--record";
    if ((o.careers || o.maxMatches) && !o.balance) return "--careers and --max-matches go with --balance DIR";
    if (o.balance && !o.headless) return "--balance runs only with --headless";
    return std::string();
}

CommandLine::Result CommandLine::Parse(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // Starts at 1 because argv[0] is the program's name. With an argc of 0 the loop doesn't run.
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return Parse(args);
}

// Goes over the table twice: first to find the widest flag, then to print each one with its help
// text beside it in a common column.
std::string CommandLine::Usage(std::string_view program) {
    // Help texts wrap at word breaks to this width, under their own column.
    constexpr size_t kWidth = 100;
    std::string out = "Usage: " + std::string(program) + " [options]\n";
    out += "Brawlbox, a dice tug-of-war: throw dice, turn them into soldiers, push the wall.\n\nOptions:\n";
    size_t width = 0;
    for (const auto& f : Flags())
        width = std::max(width, f.name.size() + (f.valueName.empty() ? 0 : f.valueName.size() + 1));
    // Two blanks of indent, the widest flag with its placeholder, and two blanks of gap. The
    // widest now take 17 characters, as --screenshot FILE does, so help starts after 21 and has 79
    // left on a line.
    const size_t column = 2 + width + 2;
    for (const auto& f : Flags()) {
        std::string line = f.name + (f.valueName.empty() ? "" : " " + f.valueName);
        // The size is that of the line before the indent is added, so the result is exactly as
        // long as the column: --seed N has 8 characters and gets 2 before and 11 after. The
        // subtraction can't wrap, since width is the maximum over these same rows.
        line = "  " + line + std::string(width - line.size() + 2, ' ');
        size_t at = 0;
        while (at < f.help.size()) {
            size_t end = f.help.size();
            if (column + (end - at) > kWidth) {
                // Searches backwards from the first position past the line, because a blank there
                // may be dropped and the words before it still fit.
                end = f.help.rfind(' ', at + (kWidth - column));
                // No usable blank means that a single word is wider than the column. It then runs
                // on to the next blank, or to the end of the text, instead of being cut.
                if (end == std::string::npos || end <= at) end = f.help.find(' ', at);
                if (end == std::string::npos) end = f.help.size();
            }
            out += line + f.help.substr(at, end - at) + "\n";
            // Only the first line carries the flag; the ones after it are indented to the help
            // column.
            line = std::string(column, ' ');
            // Steps over the blank at the break so that the next line doesn't start with it. At
            // the end of the text it stops the loop.
            at = end < f.help.size() ? end + 1 : end;
        }
    }
    return out;
}
