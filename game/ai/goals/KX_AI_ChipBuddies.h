// The player's three bio-chip companions as speakers: in a single-player game one object, made and
// driven by the player's server half, decides when Zoru, Dazidi or Dodeza comments on the fight (kills,
// deaths, disabled and returned chips, the planted rifle's heat, reloads, grenades, headshots and the
// player's own chip events) and sends each line to the player's client half. Lines share one 2.5 s
// cooldown, chatter obeys the profile's chip chat level, and a refused line is never retried.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"

class KX_ClientActor_Player;

class KX_AI_ChipBuddies {
public:
    enum ChipEventType : uint32_t {
        EVENT_BARREL_ATTACHMENT = 0,
        EVENT_RIFLE_EMPTY = 1,
        EVENT_HEALTH_PACK = 2,
        EVENT_MINE_AIMING = 3,
        EVENT_NEW_UPGRADE = 4,
        EVENT_ZORU_ATTRACT = 5,
    };
    // Chip flags.
    static constexpr uint32_t FLAG_WITH_PLAYER = 1;
    static constexpr uint32_t FLAG_PLACED = 2;
    static constexpr uint32_t FLAG_SEEN_DISABLED = 4;
    static constexpr int32_t kNumChips = 3;

    static constexpr float kDialogueCooldown = 2.5f;
    static constexpr float kPlayerDeathDelay = 2.0f;
    static constexpr float kLineRange = 50.0f;
    static constexpr float kMaxHeat = 110.0f;
    static constexpr float kOverheatOn = 100.0f;
    static constexpr float kOverheatOff = 75.0f;
    static constexpr uint16_t kMessageLine = 0x8062;

    struct Chip {
        uint32_t m_uFlags = FLAG_WITH_PLAYER;
        Tavik_Vector_3 m_xPosition;
    };

    static KX_AI_ChipBuddies* s_pxThis;

    // Makes the one instance for the player unless there is one.
    static void Create(uint32_t playerGuid);
    static void Destroy();
    static void Update();
    static void NPCDeath(uint32_t npcGuid, uint32_t weapon, bool headshot, bool friendly, bool killedByPlayer);
    static void PlayerDeath();
    static void DodezaFiringThisFrame();
    // The chip comes from level data: anything but 0 to 2 is ignored.
    static void ChipPlacementUpdate(bool placed, uint32_t chip, const Tavik_Vector_3* position);
    static void Event(uint32_t type, uint32_t parameter);

    explicit KX_AI_ChipBuddies(uint32_t playerGuid);
    ~KX_AI_ChipBuddies();
    KX_AI_ChipBuddies(const KX_AI_ChipBuddies&) = delete;
    KX_AI_ChipBuddies& operator=(const KX_AI_ChipBuddies&) = delete;

    void UpdateThis(float step);
    void UpdateDodeza(float step);
    void UpdateDazidi(float step);
    void UpdateZoru(float step);
    // Through the gate: chatter obeys the chat level, and nothing is said while the cooldown runs.
    // True when the line was sent (or dropped for want of a message after the cooldown was set).
    bool TryLine(uint32_t chip, int32_t line, bool chatter, const Tavik_Vector_3* position = nullptr);
    void SendDialogue(uint32_t chip, int32_t line, const Tavik_Vector_3* position);
    void ResetChipStats(uint32_t chip);
    // A random eligible speaker tries its own line (lines by chip: Zoru, Dazidi, Dodeza); after ten
    // draws without an eligible chip nobody speaks.
    void RandomSpeaker(const int32_t (&lines)[kNumChips], bool chatter);
    bool IsEligible(uint32_t chip) const;

    uint32_t GetPlayerGuid() const { return m_uPlayerGuid; }
    const Chip& GetChip(uint32_t chip) const { return m_axChips[chip]; }
    float GetDialogueCooldown() const { return m_fDialogueCooldown; }
    void SetDialogueCooldown(float seconds) { m_fDialogueCooldown = seconds; }
    float GetDodezaHeat() const { return m_fDodezaHeat; }
    bool IsDodezaOverheated() const { return m_bDodezaOverheated; }
    float GetDodezaKillScore() const { return m_fDodezaKillScore; }
    bool GetDodezaKillThisFrame() const { return m_bDodezaKillThisFrame; }
    float GetDazidiReloadTimer() const { return m_fDazidiReloadTimer; }
    float GetDazidiMineKillDelay() const { return m_fDazidiMineKillDelay; }
    float GetZoruGrenadeScanTimer() const { return m_fZoruGrenadeScanTimer; }
    float GetZoruGrenadeWarningDelay() const { return m_fZoruGrenadeWarningDelay; }
    float GetZoruHeadshotDelay() const { return m_fZoruHeadshotDelay; }
    float GetPlayerDeathDelay() const { return m_fPlayerDeathDelay; }
    bool WasDodezaAttachmentLineSaid() const { return m_bDodezaAttachmentLineSaid; }

private:
    KX_ClientActor_Player* FindClientPlayer() const;
    // The chip is installed, carried, not placed and not seen disabled.
    bool IsWithPlayerNow(const KX_ClientActor_Player& player, uint32_t chip) const;
    // First time always, then with the chance; marks the flag either way.
    static bool SaidOnceTest(bool& said, float chance);

    uint32_t m_uPlayerGuid = 999;
    Chip m_axChips[kNumChips];
    float m_fDialogueCooldown = 0.0f;
    float m_fPlayerDeathDelay = 0.0f;
    float m_fDazidiReloadTimer = 0.0f;
    bool m_bDodezaFiringThisFrame = false;
    float m_fDodezaHeat = 0.0f;
    bool m_bDodezaOverheated = false;
    float m_fDodezaCommentDelay = 0.0f;
    bool m_bDodezaKillThisFrame = false;
    float m_fDodezaKillScore = 0.0f;
    float m_fDodezaCommentPeriod = 0.0f;
    bool m_bDodezaAttachmentLineSaid = false;
    bool m_bDodezaOutOfAmmoLineSaid = false;
    float m_fDazidiMineKillDelay = 0.0f;
    bool m_bDazidiMineAimLineSaid = false;
    float m_fZoruGrenadeScanTimer = 0.0f;
    float m_fZoruGrenadeWarningDelay = 0.0f;
    float m_fZoruHeadshotDelay = 0.0f;
};
