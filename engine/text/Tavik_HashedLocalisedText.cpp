#include "engine/text/Tavik_HashedLocalisedText.h"

void Tavik_HashedLocalisedText::Initialise() {}
void Tavik_HashedLocalisedText::Shutdown() {}
