/*
 * Gives actors an empty frame step and a message handler that declines every message.
 */
#include "engine/entities/Tavik_ClientEntity_Actor.h"

Tavik_ClientEntity_Actor::Tavik_ClientEntity_Actor() = default;

Tavik_ClientEntity_Actor::~Tavik_ClientEntity_Actor() = default;

void Tavik_ClientEntity_Actor::Update() {}

bool Tavik_ClientEntity_Actor::HandleMessage(const Tavik_Message* /*message*/) { return false; }
