// What a machine breaking out of the ground does where it stands: every damageable physical object
// within the radius dies by the crush weapon, thrown away from the machine, and every client is sent
// the blast there.
#pragma once

#include <cstdint>

class KX_ServerEntity_PhysicalObject;

// The kill reaches objects whose squared distance is below radiusSquared; blastRadius and blastDamage
// describe the clients' explosion, sent as from the machine's class. The machine itself is spared.
void KX_MachineCrush(KX_ServerEntity_PhysicalObject& machine, uint16_t classification, uint32_t weapon,
                     float radiusSquared, float blastRadius, float blastDamage);
