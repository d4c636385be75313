#include "engine/text/Tavik_LocalisedText.h"

void Tavik_LocalisedText::Shutdown() {}
void Tavik_LocalisedText::ResetPages(int32_t /*group*/) {}
const char16_t* Tavik_LocalisedText::GetString(int32_t /*id*/) { return nullptr; }
