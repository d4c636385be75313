// A pile of salvage that a player with the Dazidi chip can search once, client half. A few glowing flies
// hover about a full pile (hidden from 20 m, fading from 18.5 m); when the pile is emptied they fly away
// and fade out. A local player's use credits the salvage to the inventory; only a use that credited
// something reaches the server, which empties the pile for everybody.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/entities/KX_ClientEntity_UsableStaticObject.h"

class Tavik_Animation;
class Tavik_AnimationAttachment_Corona;
struct KX_Msg_ScavPile_Create;
struct Tavik_Message;

class KX_ClientEntity_ScavPile : public KX_ClientEntity_UsableStaticObject {
public:
    static constexpr uint16_t kClassification = 0x8021;
    static constexpr uint16_t kMessageCreate = 0x805B;

    static constexpr uint32_t kMinFlies = 2;
    static constexpr uint32_t kMaxFlies = 5;
    static constexpr uint32_t kFlySkin = 0x5C22A101u;
    static constexpr uint32_t kFlyLoopAnim = 0x6C282ECBu;
    static constexpr uint32_t kFlyAwayAnim = 0xAC77736Cu;
    static constexpr uint32_t kFlyGlowMarker = 0x3AD50585u;
    static constexpr float kGlowSize = 0.07f;
    static constexpr float kGlowGreen = 0.39f;
    static constexpr float kGlowBlue = 0.48f;
    // The flies vanish at 20 m from camera 0 and fade over the last 1.5 m before it.
    static constexpr float kFlyHideDistanceSquared = 400.0f;
    static constexpr float kFlyFadeStart = 18.5f;
    static constexpr float kFlyFadeLength = 1.5f;
    // A fly flying away fades between these points of its animation, and is gone at the end.
    static constexpr float kFlyAwayFadeStart = 0.75f;

    static constexpr uint32_t kBuzzSound = 1706;
    static constexpr uint32_t kSearchSound = 1707;
    static constexpr int32_t kUsePromptText = 739;
    static constexpr uint32_t kBackpackAttachment = 0xACC24C52u;
    static constexpr uint32_t kBackpackSalvageAnim = 0x79CD1B1Bu;
    // The Dazidi chip: the inventory feature a player needs to search a pile.
    static constexpr uint32_t kDazidiFeature = 0;
    // A live hostile actor this close (squared, 30 m) makes the pile the least wanted use.
    static constexpr float kHostileRangeSquared = 900.0f;

    // Makes the flies, joins the per-frame updates and the radar list, and handles the message.
    explicit KX_ClientEntity_ScavPile(const Tavik_Message& message);
    // Deletes the flies (their glows go with them), stops the buzz, leaves the updates and the radar.
    ~KX_ClientEntity_ScavPile() override;
    // The client twin of the message's source entity; null without a message or memory.
    static KX_ClientEntity_ScavPile* Create(const Tavik_Message* message);

    // 0x805B: the create message (a short one is taken as none), then the flies are shown while the
    // pile holds salvage, and never shown when the first message already says it is empty. The rest
    // goes to the usable static object.
    bool HandleMessage(const Tavik_Message* message) override;
    void ProcessPileCreateMessage(const KX_Msg_ScavPile_Create& data, float time);
    // The bases' updates, then the buzz, the flies' distance fade and their flight once emptied.
    void Update() override;
    // The model, then the flies at the pile.
    void Render() override;
    bool ShouldRenderBlip() const override;

    // Credits the salvage to a local player's inventory, and only then sends the use.
    uint32_t Use(uint32_t userGuid) override;
    // False while empty, and for a local player whose inventory has no Dazidi chip.
    bool CanUse(uint32_t userGuid) const override;
    const char16_t* GetUseMessage(uint32_t index) const override;
    // -1 with a live, active hostile actor within 30 m; otherwise 1.
    int32_t GetUsePriority(uint32_t userGuid) const override;
    void GetUsePosition(Tavik_Vector_3& out, uint32_t userGuid) override;
    float GetUseOrientation(uint32_t userGuid) override;

    void SetRenderFlies(bool on, bool byDistance);

    uint32_t GetSalvage() const { return m_uSalvage; }
    uint32_t GetNumFlies() const { return m_uNumFlies; }
    const Tavik_Vector_3& GetFlyOffset(uint32_t fly) const { return m_pxFlyOffsets[fly]; }
    const Tavik_Matrix_3x3& GetFlyOrientation(uint32_t fly) const { return m_pxFlyOrientations[fly]; }
    Tavik_Animation* GetFlyAnimation(uint32_t fly) const { return m_ppxFlyAnims[fly]; }
    bool AreFliesShown() const { return m_bFliesShown; }
    bool AreFliesHiddenByDistance() const { return m_bFliesHiddenByDistance; }
    int32_t GetBuzzSound() const { return m_iBuzzSound; }

private:
    void MakeFlies();
    void SetFlyAlpha(uint32_t fly, float alpha);

    Tavik_Animation** m_ppxFlyAnims = nullptr;
    // Each fly's glow, owned by its animation; null when no corona could be had.
    Tavik_AnimationAttachment_Corona** m_ppxFlyGlows = nullptr;
    Tavik_Vector_3* m_pxFlyOffsets = nullptr;
    Tavik_Matrix_3x3* m_pxFlyOrientations = nullptr;
    uint32_t m_uNumFlies = 0;
    uint32_t m_uSalvage = 0;
    int32_t m_iBuzzSound = -1;
    bool m_bFliesShown = true;
    bool m_bFliesHiddenByDistance = false;
    bool m_bCreateMessageSeen = false;
    // This machine's player has searched the pile; the server's answer may still be on its way.
    bool m_bSearched = false;
};
