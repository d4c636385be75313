#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorCamera.h"

Tavik_ClientEntity_ServerCutsceneActorCamera::Tavik_ClientEntity_ServerCutsceneActorCamera() {
    m_usClassification = kClassification;
}
