#pragma once
#include <array>
#include <vector>

class DicePlayer;
class Enemy;
class GameManager;

// Counts what enters the board while a match runs, looked at after every fixed step: dice launched
// and soldiers set up per camp (player, opponent), the upper face of every die that settles, and how
// many collider pairs touch while the match is played (a crowd's contacts, which the solver's
// settings move).
class MatchTally {
public:
    void Observe(const GameManager& game);

    int dice[2] = {0, 0};
    int soldiers[2] = {0, 0};
    std::array<int, 7> faces{}; // by face 1 to 6, both camps
    // Touching pairs per fixed step, over the steps between the pause's release and the end.
    double ContactsPerStep() const { return playedSteps_ ? double(touching_) / double(playedSteps_) : 0.0; }

private:
    void Launch(const DicePlayer* hand, int camp);
    void Arrivals(const std::vector<Enemy*>& list, int camp);
    void Settles();

    const DicePlayer* counted_[2] = {nullptr, nullptr};
    std::vector<const DicePlayer*> flying_;
    std::vector<const Enemy*> seen_[2];   // sorted
    std::vector<const Enemy*> looked_[2]; // the list as it stood at the last look, in its order
    std::vector<const Enemy*> now_;
    long long touching_ = 0;
    long long playedSteps_ = 0;
};
