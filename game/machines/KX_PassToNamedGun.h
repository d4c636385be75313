// Weapon messages (hits, tracers) to a machine that carries two guns: the message names the weapon it is
// for behind its point, and goes to whichever gun carries that weapon id.
#pragma once

#include <cstdint>

class KX_Weapon;
struct Tavik_Message;

// The id comes from outside, so only a whole hit (0x8049) or tracer (any other id) is looked at. True when
// the named gun is there and takes the message; false for a short or refused message, an id neither gun
// carries or a missing gun.
bool KX_PassToNamedGun(const Tavik_Message& message, uint32_t firstWeaponId, KX_Weapon* firstGun,
                       uint32_t secondWeaponId, KX_Weapon* secondGun);
