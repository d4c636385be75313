#include "engine/cutscene/Tavik_Cutscene_Actor.h"

#include <new>

#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Track.h"

Tavik_Cutscene_Actor::ProjectHooks Tavik_Cutscene_Actor::s_xProjectHooks = {&Tavik_Cutscene_Actor::Project_AllocateActor};
bool Tavik_ClientCutscene_Actor_Camera::Disable = false;

Tavik_Cutscene_Actor* Tavik_Cutscene_Actor::AllocateActor(int32_t kind, bool server, Tavik_Cutscene* cutscene) {
    if (s_xProjectHooks.pfnProject_AllocateActor != nullptr) {
        if (Tavik_Cutscene_Actor* const actor = s_xProjectHooks.pfnProject_AllocateActor(kind, server, cutscene)) {
            return actor;
        }
    }
    return nullptr;
}

Tavik_Cutscene_Actor::Tavik_Cutscene_Actor(int32_t kind, Tavik_Cutscene* cutscene)
    : m_iKind(kind), m_pxCutscene(cutscene) {}

Tavik_Cutscene_Actor::~Tavik_Cutscene_Actor() {
    for (int32_t index = 0; index < m_iTrackCount; ++index) {
        delete m_ppxTracks[index];
    }
    delete[] m_ppxTracks;
}

bool Tavik_Cutscene_Actor::AllocateTracks(int32_t count) {
    if (count < 0 || count > Tavik_Cutscene::kMaxCount) {
        return false;
    }
    auto** const tracks = new (std::nothrow) Tavik_Cutscene_Track*[count > 0 ? count : 1]();
    if (tracks == nullptr) {
        return false;
    }
    for (int32_t index = 0; index < m_iTrackCount; ++index) {
        delete m_ppxTracks[index];
    }
    delete[] m_ppxTracks;
    m_ppxTracks = tracks;
    m_iTrackCount = count;
    m_iTracksRead = 0;
    return true;
}

bool Tavik_Cutscene_Actor::AddTrack(Tavik_Cutscene_Track* track) {
    if (track == nullptr || m_iTracksRead >= m_iTrackCount) {
        return false;
    }
    m_ppxTracks[m_iTracksRead++] = track;
    return true;
}
