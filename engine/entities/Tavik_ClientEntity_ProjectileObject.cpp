/*
 * Gives the entity the projectile time-lag type on construction and leaves messages and per-frame
 * work to derived classes.
 */
#include "engine/entities/Tavik_ClientEntity_ProjectileObject.h"

Tavik_ClientEntity_ProjectileObject::Tavik_ClientEntity_ProjectileObject() { SetTimeLagType(TIME_LAG_PROJECTILE); }

Tavik_ClientEntity_ProjectileObject::~Tavik_ClientEntity_ProjectileObject() = default;

bool Tavik_ClientEntity_ProjectileObject::HandleMessage(const Tavik_Message* /*message*/) { return false; }

void Tavik_ClientEntity_ProjectileObject::Update() {}
