// The curve that turns an attacker's hit chance and a defender's dodge chance
// into the chance in per cent that an attack lands, and its caps and floors.
#pragma once

namespace vorrak::Creatures {

// 50 at equal values, rising toward 100 (falling toward 0) as the lead grows:
// (atan((hit - dodge) x 0.025) x 2/pi + 1) x 50. The product and the arc
// tangent are single precision, the rest double, the result single again, so
// that every platform agrees on the truncated chance.
float hitChanceCurve(int hit, int dodge);

// The chance as the attack uses it: `chance` truncated and held at most at
// `cap`, or `floor` when it lies below the floor.
int boundHitChance(float chance, int cap, int floor);

}  // namespace vorrak::Creatures
