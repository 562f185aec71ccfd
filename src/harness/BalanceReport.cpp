/*
 * Plays careers for the skill presets over a run of seeds and turns their matches into CSV tables
 * and, given a script, a plotted report. Main makes one job per preset and seed, and PlayCareer
 * runs it in a child process where fork is available, otherwise in turn in this process. Either
 * way a career reaches the tables through its own CSV file, so WriteMatches, ReadMatches and
 * kMatchColumns must agree on the column order. That file has no reachedTop, which Main works out
 * again from the stages. Summarise then groups the matches, and the script starts once the tables
 * are closed.
 */
#include "harness/BalanceReport.h"

#include "engine/core/Engine.h"
#include "game/data/OnceData.h"
#include "game/replay/ReplayFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <stdexcept>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#define BRAWLBOX_BALANCE_FORKS 1
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The text doubles as the format check: ReadMatches accepts a file only if its first line equals
// this. A new column also needs a place in WriteMatches' format, in ReadMatches' indices and in
// its count of 26.
constexpr const char* kMatchColumns =
    "skill,seed,match,stage,tutorial,finished,won,seconds,dice_player,dice_opponent,soldiers_player,"
    "soldiers_opponent,gold_earned,gold,trophies,army_level,power_level,obstacles,touched_player,"
    "touched_opponent,face1,face2,face3,face4,face5,face6,contacts";

// Takes its own copy because it sorts. For 10, 20, 30, 40 the median sits at rank 1.5 and gives
// 25; q = 0.9 sits at rank 2.7 and gives 37.
double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Linear between the neighbouring ranks, as spreadsheets and numpy do.
    const double at = q * static_cast<double>(v.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(at));
    // The clamp keeps the upper neighbour inside the list for q = 1 and for a single value.
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

int SkillOrder(const std::string& name) {
    const auto& presets = BotSkill::Presets();
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == name) return static_cast<int>(i);
    // A name outside the presets sorts after them.
    return static_cast<int>(presets.size());
}

// Main uses this for writing and for reading back, so the career's process and the parent agree on
// the path without passing it along.
std::string CareerFile(const fs::path& dir, const std::string& skill, uint64_t seed) {
    return (dir / "careers" / (skill + "-" + std::to_string(seed) + ".csv")).string();
}

void WriteCareerFile(const std::string& path, const BalanceReport::Career& career) {
    std::ofstream out(path);
    BalanceReport::WriteMatches(out, {career});
    if (!out) throw std::runtime_error("balance: cannot write " + path);
}

BalanceReport::Career ReadCareerFile(const std::string& path) {
    std::ifstream in(path);
    auto careers = BalanceReport::ReadMatches(in);
    // A missing file, a different header line and a header without rows all come back as an empty
    // list and stop here. Callers can therefore rely on at least one match.
    if (careers.size() != 1) throw std::runtime_error("balance: " + path + " holds no career");
    return careers.front();
}

// The last stage a career can reach: the stage choice never returns the table's last row.
int LastStage(const fs::path& assets) {
    std::ifstream in(assets / "Brawlbox" / "Config" / "StageDate.json");
    const nlohmann::json rows = nlohmann::json::parse(in, nullptr, false);
    if (!rows.is_array() || rows.size() < 2)
        throw std::runtime_error("balance: no stage table under " + assets.string());
    // A table of 30 rows gives 28. The minimum of two rows keeps the result from going below 0.
    return static_cast<int>(rows.size()) - 2;
}

int RunScript(const BalanceReport::Options& o) {
#ifdef BRAWLBOX_BALANCE_FORKS
    // The strings are built before the fork, so the child has little left to do but replace
    // itself.
    const std::string script = o.script.string(), dir = o.outDir.string(), assets = o.assets.string();
    // The system's interpreter, where the set-up installed matplotlib, before any other on the path.
    const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // A sanitizer preloaded for the game (the checked builds' test runs) is not the script's.
        unsetenv("LD_PRELOAD");
        execlp(python.c_str(), python.c_str(), script.c_str(), dir.c_str(), assets.c_str(),
               static_cast<char*>(nullptr));
        // Reached only when the interpreter could not be started. 127 is the shell's code for a
        // command not found, and _exit skips the parent's exit handlers and buffers copied into
        // this child.
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    // A script ended by a signal has no exit code and counts as -1, like a failed fork or wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#else
    // No processes of its own here (the web build): the tables stand without their pictures. A shell
    // command line instead would let the folder's name change what runs.
    (void)o;
    return -1;
#endif
}

} // namespace

// Plays until maxMatches, or until afterTop further matches have followed the first one at the
// last stage. With that first match at 12 and afterTop 10, the career ends after match 22. The
// matches run one after another on the same CareerSimulator, so the save carries over from each to
// the next.
BalanceReport::Career BalanceReport::PlayCareer(const Options& options, const BotSkill& skill, uint64_t seed,
                                                const std::function<void()>& onMatch) {
    CareerSimulator::Options sim;
    sim.assets = options.assets;
    sim.seed = seed;
    sim.scene = options.scene;
    sim.skill = skill;
    sim.replayDir = options.replayDir.empty() ? std::filesystem::path()
                                              : options.replayDir / (skill.name + "-" + std::to_string(seed));
    CareerSimulator career(sim);
    // The stage choice never returns the table's last row: the last stage is the one before it.
    const int top = static_cast<int>(OnceData::Instance()._StageDates.size()) - 2;
    Career c;
    c.skill = skill.name;
    c.seed = seed;
    replay::Header header;
    if (!sim.replayDir.empty()) {
        std::filesystem::create_directories(sim.replayDir);
        // Seed and starting save stay the same for the whole career, so one header serves its
        // replays and only the match count changes from file to file.
        header = replay::SimulatedRunHeader(seed, sim.scene.chinese.value_or(true), career.StartSave(), true);
        header.skill = skill.name;
    }
    while (static_cast<int>(c.matches.size()) < options.maxMatches) {
        c.matches.push_back(career.PlayMatch());
        // This reference points into the vector and holds only until the next push_back, so it is
        // taken afresh each round.
        const CareerSimulator::Match& m = c.matches.back();
        if (!sim.replayDir.empty()) {
            header.matches = m.index;
            replay::Writer(sim.replayDir / ("match-" + std::to_string(m.index) + ".replay"), header).Finish(m.hash);
        }
        if (onMatch) onMatch();
        // Zero stands for not reached, which works because match numbers start at 1. The test also
        // keeps later matches at that stage from moving the mark.
        if (c.reachedTop == 0 && m.stage >= top) c.reachedTop = m.index;
        if (c.reachedTop > 0 && m.index >= c.reachedTop + options.afterTop) break;
    }
    return c;
}

// Collects sums under skill and stage in one pass, then divides. The map's key order gives the
// rows their order, so no sort follows.
std::vector<BalanceReport::StageRow> BalanceReport::Summarise(const std::vector<Career>& careers) {
    struct Acc {
        // decided counts finished matches and divides the wins; matches includes unfinished ones
        // and divides dice, soldiers and gold.
        int matches = 0, won = 0, decided = 0;
        std::vector<double> seconds;
        double dice = 0, soldiers = 0, gold = 0, upgrades = 0;
        std::vector<uint64_t> careers;
    };
    std::map<std::pair<int, int>, Acc> acc; // (skill order, stage)
    std::map<int, std::string> names;
    for (const Career& c : careers) {
        const int skill = SkillOrder(c.skill);
        names[skill] = c.skill;
        // Purchases are not recorded, so they are inferred from the rise in the two levels
        // together. Sums of 1, 1 and 3 over three matches mean 1, 0 and 2 upgrades bought before
        // them.
        int levels = 0;
        for (const CareerSimulator::Match& m : c.matches) {
            const int now = m.armyLevel + m.powerLevel;
            const int bought = now - levels;
            // Updated before the tutorial matches are skipped; otherwise upgrades bought during
            // the tutorial would be booked to the first counted stage.
            levels = now;
            if (m.tutorial) continue;
            Acc& a = acc[{skill, m.stage}];
            ++a.matches;
            if (m.finished) {
                ++a.decided;
                a.won += m.won;
                a.seconds.push_back(m.seconds);
            }
            a.dice += m.dice[0];
            a.soldiers += m.soldiers[0];
            a.gold += m.goldEarned;
            a.upgrades += bought;
            // The seed alone identifies a career here, because the key already separates the
            // skills.
            if (std::find(a.careers.begin(), a.careers.end(), c.seed) == a.careers.end()) a.careers.push_back(c.seed);
        }
    }
    std::vector<StageRow> rows;
    for (const auto& [key, a] : acc) {
        StageRow r;
        r.skill = names[key.first];
        r.stage = key.second;
        r.matches = a.matches;
        // A group in which no match finished gets a rate of 0 instead of a division by zero. Its
        // two times are 0 as well, from Quantile's answer for an empty list.
        r.winRate = a.decided ? static_cast<double>(a.won) / a.decided : 0;
        r.medianSeconds = Quantile(a.seconds, 0.5);
        r.p90Seconds = Quantile(a.seconds, 0.9);
        r.dice = a.dice / a.matches;
        r.soldiers = a.soldiers / a.matches;
        r.gold = a.gold / a.matches;
        // Divided by careers, not matches: two careers that bought 3 and 5 upgrades at a stage
        // give 4, however many matches they needed there.
        r.upgrades = a.upgrades / static_cast<double>(a.careers.size());
        rows.push_back(r);
    }
    return rows;
}

void BalanceReport::WriteMatches(std::ostream& out, const std::vector<Career>& careers, bool header) {
    if (header) out << kMatchColumns << '\n';
    char buf[512];
    for (const Career& c : careers)
        for (const CareerSimulator::Match& m : c.matches) {
            // Seconds and contacts are rounded to two decimals and trophies to whole numbers.
            // Main's tables are computed from rows read back, so they rest on these rounded
            // values. The faces go out from index 1 to 6.
            std::snprintf(buf, sizeof buf,
                          "%s,%llu,%d,%d,%d,%d,%d,%.2f,%d,%d,%d,%d,%d,%d,%.0f,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%.2f\n",
                          c.skill.c_str(), static_cast<unsigned long long>(c.seed), m.index, m.stage, m.tutorial,
                          m.finished, m.won, m.seconds, m.dice[0], m.dice[1], m.soldiers[0], m.soldiers[1],
                          m.goldEarned, m.gold, m.trophies, m.armyLevel, m.powerLevel, m.obstacles, m.touched[0],
                          m.touched[1], m.faces[1], m.faces[2], m.faces[3], m.faces[4], m.faces[5], m.faces[6],
                          m.contacts);
            out << buf;
        }
}

std::vector<BalanceReport::Career> BalanceReport::ReadMatches(std::istream& in) {
    std::vector<Career> careers;
    std::string line;
    // An unknown header gives an empty result, while a damaged row further down throws.
    if (!std::getline(in, line) || line != kMatchColumns) return careers;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string skill, cell;
        std::getline(row, skill, ',');
        std::vector<double> v;
        while (std::getline(row, cell, ','))
            v.push_back(std::stod(cell));
        // The skill was taken off first as text, so 26 numbers remain of the 27 columns.
        if (v.size() != 26)
            throw std::runtime_error("balance: a matches row has " + std::to_string(v.size() + 1) + " columns, not 27");
        const auto seed = static_cast<uint64_t>(v[0]);
        // Rows belong to one career as long as skill and seed repeat from line to line, so a
        // career's matches must stand together. The new entry starts with reachedTop 0.
        if (careers.empty() || careers.back().skill != skill || careers.back().seed != seed) {
            careers.push_back({skill, seed, {}, 0});
        }
        CareerSimulator::Match m;
        // Indices count from the seed at 0, one less than the position in the header, because the
        // skill is not in v.
        auto i = [&](int k) { return static_cast<int>(v[static_cast<size_t>(k)]); };
        m.index = i(1);
        m.stage = i(2);
        m.tutorial = i(3);
        m.finished = i(4);
        m.won = i(5);
        m.seconds = v[6];
        m.dice[0] = i(7);
        m.dice[1] = i(8);
        m.soldiers[0] = i(9);
        m.soldiers[1] = i(10);
        m.goldEarned = i(11);
        m.gold = i(12);
        m.trophies = v[13];
        m.armyLevel = i(14);
        m.powerLevel = i(15);
        m.obstacles = i(16);
        m.touched[0] = i(17);
        m.touched[1] = i(18);
        // Face 1 is read from index 19 and face 6 from 24, which leaves 25 for the contacts.
        for (int f = 1; f <= 6; ++f)
            m.faces[static_cast<size_t>(f)] = i(18 + f);
        m.contacts = v[25];
        careers.back().matches.push_back(m);
    }
    return careers;
}

// Each career needs at least one match, since its last one is read for the final stage and
// trophies.
void BalanceReport::WriteCareers(std::ostream& out, const std::vector<Career>& careers) {
    out << "skill,seed,matches,reached_last_stage_at,final_stage,final_trophies,won,lost\n";
    for (const Career& c : careers) {
        int won = 0, lost = 0;
        for (const auto& m : c.matches)
            if (m.finished && !m.tutorial) (m.won ? won : lost)++;
        const auto& last = c.matches.back();
        out << c.skill << ',' << c.seed << ',' << c.matches.size() << ',' << c.reachedTop << ',' << last.stage << ','
            << last.trophies << ',' << won << ',' << lost << '\n';
    }
}

void BalanceReport::WriteBalance(std::ostream& out, const std::vector<StageRow>& rows) {
    out << "skill,stage,matches,win_rate,median_seconds,p90_seconds,dice_thrown,soldiers_spawned,gold_earned,"
           "upgrades_bought\n";
    char buf[256];
    for (const StageRow& r : rows) {
        std::snprintf(buf, sizeof buf, "%s,%d,%d,%.3f,%.1f,%.1f,%.2f,%.2f,%.1f,%.2f\n", r.skill.c_str(), r.stage,
                      r.matches, r.winRate, r.medianSeconds, r.p90Seconds, r.dice, r.soldiers, r.gold, r.upgrades);
        out << buf;
    }
}

int BalanceReport::Main(const Options& options, std::ostream& progress) {
    fs::create_directories(options.outDir / "careers");
    struct Job {
        BotSkill skill;
        uint64_t seed;
    };
    std::vector<Job> jobs;
    for (const BotSkill& skill : BotSkill::Presets())
        for (int i = 0; i < options.careers; ++i)
            jobs.push_back({skill, options.seed + static_cast<uint64_t>(i)});

    // SIZE_MAX matches no real count at the start, so the first call prints 0 careers.
    size_t done = 0, matches = 0, shown = SIZE_MAX;
    auto report = [&] {
        // Neither counter ever falls, so a change in one or both raises this sum and an unchanged
        // sum means there is nothing new to print. The carriage return rewrites the same line.
        if (done + matches * jobs.size() == shown) return;
        shown = done + matches * jobs.size();
        progress << "\rbalance: " << done << "/" << jobs.size() << " careers, " << matches << " matches played"
                 << std::flush;
    };
    report();
#ifdef BRAWLBOX_BALANCE_FORKS
    // One process a career: the game's scene objects are reached through process-wide Instance
    // fields, so careers cannot share a process side by side. Each child sends a byte a match.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("balance: no pipe");
    std::map<pid_t, size_t> running;
    size_t next = 0;
    bool failed = false;
    while (next < jobs.size() || !running.empty()) {
        // The lower limit of 1 matters: with a jobs setting of 0 no child would start and the
        // outer loop would not end.
        while (next < jobs.size() && static_cast<int>(running.size()) < std::max(1, options.jobs)) {
            const Job& job = jobs[next];
            const pid_t pid = fork();
            if (pid < 0) throw std::runtime_error("balance: cannot start a career");
            if (pid == 0) {
                // The child only writes ticks. Its results travel in the career file, not through
                // the pipe.
                close(pipeFds[0]);
                int code = 0;
                try {
                    // A failed tick is ignored because it affects nothing but the progress line.
                    const Career c = PlayCareer(options, job.skill, job.seed, [&] {
                        const char tick = 1;
                        (void)!write(pipeFds[1], &tick, 1);
                    });
                    WriteCareerFile(CareerFile(options.outDir, job.skill.name, job.seed), c);
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "\nbalance: %s career on seed %llu: %s\n", job.skill.name.c_str(),
                                 static_cast<unsigned long long>(job.seed), e.what());
                    // The exit code is how the parent learns of the failure, as an exception
                    // cannot cross into another process.
                    code = 1;
                }
                std::fflush(nullptr);
                // Without this exit the child would fall back into the parent's loop and start
                // careers of its own. The flush comes first because _exit does not write out stdio
                // buffers.
                _exit(code);
            }
            running[pid] = next++;
        }
        // Waits for a tick, but at most 200 ms, so ended children are noticed even when no match
        // finishes. The parent's own write end stays open during the loop, so the pipe reports no
        // hang-up between careers.
        pollfd p{pipeFds[0], POLLIN, 0};
        if (poll(&p, 1, 200) > 0 && (p.revents & POLLIN)) {
            char ticks[256];
            const ssize_t n = read(pipeFds[0], ticks, sizeof ticks);
            // One byte is one match, and a single read may gather the ticks of several careers.
            if (n > 0) matches += static_cast<size_t>(n);
        }
        int status = 0;
        // Takes in whichever children have ended without blocking, which frees their places for
        // the next jobs.
        for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;) {
            running.erase(pid);
            ++done;
            // A failure does not stop the other careers. They run to their end and keep their
            // files, but no tables are made.
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = true;
        }
        report();
    }
    close(pipeFds[0]);
    close(pipeFds[1]);
    if (failed) {
        progress << "\nbalance: a career failed\n";
        return 1;
    }
#else
    // Here an exception from a career leaves Main at once, and the remaining jobs are not played.
    for (const Job& job : jobs) {
        const Career c = PlayCareer(options, job.skill, job.seed, [&] {
            ++matches;
            report();
        });
        WriteCareerFile(CareerFile(options.outDir, job.skill.name, job.seed), c);
        ++done;
        report();
    }
#endif
    progress << '\n';

    std::vector<Career> careers;
    // Taken from the stage file because the careers may have run in child processes, whose loaded
    // tables this process does not share.
    const int top = LastStage(options.assets);
    for (const Job& job : jobs) {
        careers.push_back(ReadCareerFile(CareerFile(options.outDir, job.skill.name, job.seed)));
        for (const CareerSimulator::Match& m : careers.back().matches)
            if (m.stage >= top) {
                careers.back().reachedTop = m.index;
                break;
            }
    }
    {
        // The three streams close at the end of this block, so the script finds complete files.
        std::ofstream out(options.outDir / "matches.csv");
        WriteMatches(out, careers);
        std::ofstream list(options.outDir / "careers.csv");
        WriteCareers(list, careers);
        std::ofstream balance(options.outDir / "balance.csv");
        WriteBalance(balance, Summarise(careers));
        if (!out || !list || !balance) throw std::runtime_error("balance: cannot write the tables");
    }
    if (options.script.empty()) return 0;
    const int code = RunScript(options);
    // The tables are already written at this point, so a failed script costs the pictures and the
    // exit code but not the data.
    if (code != 0) {
        progress << "balance: the plotting script " << options.script.string() << " failed (" << code << ")\n";
        return 1;
    }
    progress << "balance: " << (options.outDir / "report.html").string() << '\n';
    return 0;
}
