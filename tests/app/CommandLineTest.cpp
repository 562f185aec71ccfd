/*
 * Checks how command-line arguments become options or an error message, and that the usage text
 * agrees with the table of flags. Each parsing test hands a list of arguments to
 * CommandLine::Parse and looks at the error string, where empty means accepted; the options are
 * read only in cases expected to succeed. Refused command lines are kept in tables that pair the
 * arguments with a piece of the expected message, so the wording around that piece may change
 * freely. The tests share no state and can run in any order.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {
CommandLine::Result Parse(std::vector<std::string> args) {
    return CommandLine::Parse(args);
}
} // namespace

TEST(CommandLine, DefaultsWithoutArguments) {
    const auto r = Parse({});
    ASSERT_EQ(r.error, "");
    EXPECT_FALSE(r.options.headless);
    EXPECT_FALSE(r.options.help);
    EXPECT_EQ(r.options.seed, 1u);
    // These four are optional values, so this asks whether they were given at all. An unset
    // chinese is not the same as false, which is what --lang en stores.
    EXPECT_FALSE(r.options.dataDir || r.options.assetsDir || r.options.chinese || r.options.steps);
}

TEST(CommandLine, EveryFlagInBothSpellings) {
    const auto spaced = Parse(
        {"--headless", "--seed", "42", "--data-dir", "/tmp/d", "--assets", "/a", "--lang", "en", "--steps", "300"});
    const auto joined =
        Parse({"--headless", "--seed=42", "--data-dir=/tmp/d", "--assets=/a", "--lang=en", "--steps=300"});
    // Both spellings go through the same checks, so "--seed 42" and "--seed=42" must end in equal
    // options.
    for (const auto* r : {&spaced, &joined}) {
        ASSERT_EQ(r->error, "");
        EXPECT_TRUE(r->options.headless);
        EXPECT_EQ(r->options.seed, 42u);
        EXPECT_EQ(r->options.dataDir, std::filesystem::path("/tmp/d"));
        EXPECT_EQ(r->options.assetsDir, std::filesystem::path("/a"));
        // An empty optional does not equal false, so this fails if --lang en was merely ignored.
        EXPECT_EQ(r->options.chinese, false);
        EXPECT_EQ(r->options.steps, 300u);
    }
    EXPECT_EQ(Parse({"--lang", "zh"}).options.chinese, true);
    EXPECT_TRUE(Parse({"--help"}).options.help);
    // The value is 2^64 - 1, the largest seed accepted; the table of mistakes below tries the
    // number one above it.
    EXPECT_EQ(Parse({"--seed", "3", "--seed", "18446744073709551615"}).options.seed, UINT64_MAX) << "the last one wins";
    // Zero is a step count that was given, distinct from no --steps at all.
    EXPECT_EQ(Parse({"--steps", "0"}).options.steps, 0u);
}

TEST(CommandLine, MistakesAreReportedWithTheFlag) {
    // A value that is absent and one that is empty are different mistakes: --assets as the last
    // word "needs a value", while --data-dir= has an empty one and "needs a folder". Numbers must
    // be plain digits within 64 bits, so -1 and 1e3 are refused, and language names are
    // case-sensitive.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-h"}, "unknown option '-h'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "-1"}, "--seed needs a whole number"},
        {{"--seed", "18446744073709551616"}, "--seed needs a whole number"},
        {{"--seed", "1e3"}, "--seed needs a whole number"},
        {{"--steps", ""}, "--steps needs a whole number"},
        {{"--steps", "ten"}, "--steps needs a whole number"},
        {{"--lang", "fr"}, "--lang takes zh or en"},
        {{"--lang=ZH"}, "--lang takes zh or en"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--data-dir="}, "--data-dir needs a folder"},
        {{"--headless", "--assets"}, "--assets needs a value"},
    };
    for (const auto& [args, fault] : cases) {
        const auto r = Parse(args);
        EXPECT_NE(r.error.find(fault), std::string::npos) << args[0] << ": " << r.error;
    }
}

// Runs of spaces and line breaks as one space: the usage wraps the help texts.
std::string Words(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool space = c == ' ' || c == '\n';
        // Leading blanks vanish because out is still empty; a trailing run stays as one space. "
        // a\n   b " becomes "a b ".
        if (space && (out.empty() || out.back() == ' ')) continue;
        out += space ? ' ' : c;
    }
    return out;
}

TEST(CommandLine, UsageListsEveryFlagWithinItsWidth) {
    const std::string usage = CommandLine::Usage();
    for (const auto& flag : CommandLine::Flags()) {
        // The two spaces in front look for the flag's indented entry; a mention after a single
        // space in running text does not count.
        EXPECT_NE(usage.find("  " + flag.name), std::string::npos) << flag.name;
        EXPECT_NE(Words(usage).find(Words(flag.help)), std::string::npos) << flag.name;
    }
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 100u) << line;
}

TEST(CommandLine, FlagsThatDoNotGoTogetherAreRefused) {
    // --simulate with --screenshot also lacks --headless, which is a fault by itself further down,
    // yet the message must speak of the matches. Changing the order of the checks in the parser
    // can therefore break this table.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--screenshot", "a.png", "--headless"}, "--screenshot draws the game"},
        {{"--at", "2"}, "--at goes with --screenshot"},
        {{"--window", "640x480", "--headless"}, "--window sizes the window"},
        {{"--headless", "--simulate", "2", "--bot"}, "--simulate plays its own matches"},
        {{"--headless", "--simulate", "2", "--quick-match"}, "--simulate plays its own matches"},
        {{"--simulate", "2", "--screenshot", "a.png"}, "--simulate plays its own matches"},
        {{"--portraits", "d", "--headless"}, "--portraits is a run of its own"},
        {{"--portraits", "d", "--screenshot", "a.png"}, "--portraits is a run of its own"},
        {{"--career"}, "--career goes with --simulate N"},
        {{"--simulate", "2"}, "--simulate runs only with --headless"},
        {{"--show", "lobby"},
         "--show takes start, giants, upgrade, unlock, pairing, match, tutorial, win, loss, shop, settings or "
         "about, not 'lobby'"},
    };
    for (const auto& [args, fault] : cases) {
        const auto r = Parse(args);
        EXPECT_NE(r.error.find(fault), std::string::npos) << args[0] << ": " << r.error;
    }
    // Close neighbours of the refused lines that must pass: --bot and --quick-match go with
    // --screenshot though not with --simulate. The first entry spells out its type so that the
    // compiler can deduce the type of the whole list.
    for (const std::vector<std::string>& fine :
         {std::vector<std::string>{"--screenshot", "a.png", "--at", "2", "--bot", "--quick-match"},
          {"--headless", "--simulate", "2", "--career", "--data-dir", "d"},
          {"--portraits", "d"},
          {"--headless", "--show", "shop"}})
        EXPECT_EQ(Parse(fine).error, "") << fine[0];
    // --career alone is refused in the table above.
    EXPECT_EQ(Parse({"--help", "--career"}).error, "") << "help is printed whatever else is on the line";
}
