// The client twin of a skinned actor of a cutscene that runs on the server, made from the actor's
// first message 96. It finds the cutscene by its name's hash (both machines loaded it), plays the
// skin's animation, follows the server's pose and the animation commands, and carries the attachments
// the server adds. A twin whose cutscene is not loaded here cannot read the names and stays inert: it
// follows poses but animates, draws and carries nothing.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/cutscene/Tavik_ClientEntity_ServerCutsceneActor.h"

class Tavik_Animation;
class Tavik_Cutscene;
class Tavik_ServerCutscene_ClientAttachment;

class Tavik_ClientEntity_ServerCutsceneActorHierarchy : public Tavik_ClientEntity_ServerCutsceneActor {
public:
    static constexpr uint16_t kClassification = 5;
    // Attachments one twin carries at most; an add beyond them is ignored.
    static constexpr int32_t kMaxAttachments = 64;
    // Flag bit 0: root motion is added on the client; bit 1: posed, not drawn.
    static constexpr uint32_t kFlagRootMotion = 0x1;
    static constexpr uint32_t kFlagPoseOnly = 0x2;
    // Mode bit every secondary animation the server starts is given on the client.
    static constexpr int32_t kSecondaryMode = 0x8;

    // The trailing flag is not used.
    Tavik_ClientEntity_ServerCutsceneActorHierarchy(uint32_t cutsceneHash, int16_t skinIndex, int16_t animationIndex,
                                                    int32_t animationMode, float animationStart, uint32_t flags,
                                                    uint32_t textureHash, bool attached);
    ~Tavik_ClientEntity_ServerCutsceneActorHierarchy() override;

    // Messages 96, 97-105, 26 and 84; each shorter than its layout is ignored (and counts as handled).
    bool HandleMessage(const Tavik_Message* message) override;
    void Render() override;
    void Render(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) override;
    // With root motion on, the animation's movement is added once a frame.
    Tavik_Vector_3 GetCurrentPosition() const override;

    // False without an animation or a marker of the hash; else the marker's world pose.
    bool GetMarkerPosAndOri(uint32_t markerHash, Tavik_Vector_3* position, Tavik_Matrix_3x3* orientation) const;
    // Removes and deletes every attachment with the id.
    void RemoveAttachment(uint32_t id);

    uint32_t GetCutsceneHash() const { return m_uCutsceneHash; }
    int16_t GetSkinIndex() const { return m_sSkinIndex; }
    int16_t GetAnimationIndex() const { return m_sAnimationIndex; }
    int32_t GetAnimationMode() const { return m_iAnimationMode; }
    float GetAnimationStart() const { return m_fAnimationStart; }
    uint32_t GetFlags() const { return m_uFlags; }
    uint32_t GetTextureHash() const { return m_uTextureHash; }
    // Looked up each time: the registry may destroy the cutscene while the twin lives.
    Tavik_Cutscene* GetCutscene() const;
    Tavik_Animation* GetAnimation() const { return m_pxAnimation; }
    float GetLastServerTime() const { return m_fLastServerTime; }
    float GetLastRenderTime() const { return m_fLastRenderTime; }
    const Tavik_ServerCutscene_ClientAttachment* GetFirstAttachment() const { return m_pxAttachments; }
    int32_t GetAttachmentCount() const { return m_iAttachmentCount; }

private:
    // The name at an index of the cutscene's animation table (an index outside it names entry 0).
    const char* AnimationName(int32_t index) const;
    bool IgnoresModuleLinking() const;
    // Pushes to the front of the list; false (the attachment deleted) when the list is full.
    bool AddAttachment(Tavik_ServerCutscene_ClientAttachment* attachment);
    bool HandleCommand(const Tavik_Message& message);

    uint32_t m_uCutsceneHash;
    int16_t m_sSkinIndex;
    int16_t m_sAnimationIndex;
    int32_t m_iAnimationMode;
    float m_fAnimationStart;
    uint32_t m_uFlags;
    uint32_t m_uTextureHash;
    Tavik_Animation* m_pxAnimation = nullptr;
    float m_fLastRenderTime = 0.0f;
    float m_fLastServerTime = 0.0f;
    // The animation's movement added since the server's last pose.
    mutable Tavik_Vector_3 m_xRootMotion{0.0f, 0.0f, 0.0f};
    mutable uint32_t m_uRootMotionFrame = 0xFFFFFFFFu;
    Tavik_ServerCutscene_ClientAttachment* m_pxAttachments = nullptr;
    int32_t m_iAttachmentCount = 0;
};
