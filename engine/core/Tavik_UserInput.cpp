/*
 * Start-up, shutdown and update steps with empty bodies; calling them changes nothing.
 */
#include "engine/core/Tavik_UserInput.h"

void Tavik_UserInput::Initialise() {}
void Tavik_UserInput::Shutdown() {}
void Tavik_UserInput::Update() {}
