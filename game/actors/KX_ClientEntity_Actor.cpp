#include "game/actors/KX_ClientEntity_Actor.h"

KX_ClientEntity_Actor::KX_ClientEntity_Actor() : KX_ClientEntity_Actor(kClassification) {}

KX_ClientEntity_Actor::KX_ClientEntity_Actor(uint16_t classification) { m_usClassification = classification; }

void KX_ClientEntity_Actor::Render() {}

void KX_ClientEntity_Actor::Initialise(const Tavik_Vector_3& position, float yaw, float health, uint32_t skin) {
    m_xInitialPosition = position;
    m_fInitialYaw = yaw;
    m_fInitialHealth = health;
    m_uSkin = skin;
    m_bInitialised = true;
}
