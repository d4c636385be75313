#include "engine/fx/Tavik_Skybox.h"

void Tavik_Skybox::ClearSkyboxObjectList() {}
void Tavik_Skybox::Render() {}
