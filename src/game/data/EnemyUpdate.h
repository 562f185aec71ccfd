#pragma once

// One upgrade level. The count ladder reads Number/Nmoney, the power ladder Power/Pmoney; a price
// below 1 means the step is granted for a rewarded video.
struct EnemyUpdate {
    int Grade = 0;
    int Number = 0;
    int Nmoney = 0;
    float Power = 0;
    int Pmoney = 0;
};
