// Weapon messages (hits, tracers) to a machine that carries two guns: the message names the weapon it is
// for in its byte 12, and goes to whichever gun carries that weapon id.
#pragma once

#include <cstdint>

class KX_Weapon;
struct Tavik_Message;

// The byte comes from outside, so only a message long enough to carry it is looked at. True when the named
// gun is there and takes the message; false for a short message, an id neither gun carries or a missing gun.
bool KX_PassToNamedGun(const Tavik_Message& message, uint32_t firstWeaponId, KX_Weapon* firstGun,
                       uint32_t secondWeaponId, KX_Weapon* secondGun);
