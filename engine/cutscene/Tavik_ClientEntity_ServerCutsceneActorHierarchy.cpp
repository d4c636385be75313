#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActorHierarchy.h"

Tavik_ClientEntity_ServerCutsceneActorHierarchy::Tavik_ClientEntity_ServerCutsceneActorHierarchy(
    uint32_t cutsceneHash, int16_t skinIndex, int16_t animationIndex, int32_t animationMode, float animationStart,
    uint32_t flags, uint32_t textureHash, bool attached)
    : m_uCutsceneHash(cutsceneHash),
      m_sSkinIndex(skinIndex),
      m_sAnimationIndex(animationIndex),
      m_iAnimationMode(animationMode),
      m_fAnimationStart(animationStart),
      m_uFlags(flags),
      m_uTextureHash(textureHash),
      m_bAttached(attached) {
    m_usClassification = kClassification;
}
