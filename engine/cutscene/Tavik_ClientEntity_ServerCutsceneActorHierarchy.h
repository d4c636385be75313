// The client twin of a skinned actor of a cutscene that runs on the server, made from the actor's
// first message 96, whose data also carries the actor's pose.
// Not built yet: a shell that keeps its construction values and the data of the last message it is
// handed; it neither animates nor draws.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActor.h"

class Tavik_ClientEntity_ServerCutsceneActorHierarchy : public Tavik_ClientEntity_ServerCutsceneActor {
public:
    static constexpr uint16_t kClassification = 5;

    Tavik_ClientEntity_ServerCutsceneActorHierarchy(uint32_t cutsceneHash, int16_t skinIndex, int16_t animationIndex,
                                                    int32_t animationMode, float animationStart, uint32_t flags,
                                                    uint32_t textureHash, bool attached);

    uint32_t GetCutsceneHash() const { return m_uCutsceneHash; }
    int16_t GetSkinIndex() const { return m_sSkinIndex; }
    int16_t GetAnimationIndex() const { return m_sAnimationIndex; }
    int32_t GetAnimationMode() const { return m_iAnimationMode; }
    float GetAnimationStart() const { return m_fAnimationStart; }
    uint32_t GetFlags() const { return m_uFlags; }
    uint32_t GetTextureHash() const { return m_uTextureHash; }
    bool IsAttached() const { return m_bAttached; }

private:
    uint32_t m_uCutsceneHash;
    int16_t m_sSkinIndex;
    int16_t m_sAnimationIndex;
    int32_t m_iAnimationMode;
    float m_fAnimationStart;
    uint32_t m_uFlags;
    uint32_t m_uTextureHash;
    bool m_bAttached;
};
