/*
 * Silences footsteps and answers a bullet hit with plating ids 1358 to 1361, skipping the base hit
 * sound.
 */
#include "game/actors/KX_ClientActor_Sounds_TAN.h"

void KX_ClientActor_Sounds_TAN::PlayFootstepSound(short /*material*/) {}

void KX_ClientActor_Sounds_TAN::PlayBulletHitSound(bool /*headHit*/) {
    PlayArmourLayer(kPlatingHitSID, 4, 0.5f);
}
