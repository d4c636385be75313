// A local player's character, client half.
// Not built yet beyond what the in-game frame relies on: the class-wide list of the local players in
// creation order, each with its local index, GUID, health, profile and player state. Its controls,
// camera and displays come later (their operations are empty).
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/entities/Tavik_EntityCreationData.h"

class Tavik_Chunk_Stream;

class KX_PlayerProfile;
class KX_Player_Dazidi;
class KX_HUD;
class KX_Actor_Attachment_System;

class KX_ClientActor_Player {
public:
    static constexpr uint32_t kMaxLocalPlayers = 4;
    // Player states 3 and 4 are the grenade and mine aiming states.
    static constexpr int32_t kStateAimingGrenade = 3;
    static constexpr int32_t kStateAimingMine = 4;

    // Creates the client actor of a local player (GUID: this machine's client id plus the index);
    // null when the index is taken or out of range, or the memory cannot be had.
    static KX_ClientActor_Player* Create(uint32_t localIndex, uint32_t skinHash);
    // Restores the local player's client actor with this GUID from a level record (type 0x8004, as the
    // checkpoints keep them): the actor keeps the record's creation data. The data is read to its end
    // whether or not such a player is here; false when no local player has the GUID or the read failed.
    static bool InitialiseFromChunkBuffer(uint32_t guid, Tavik_Chunk_Stream& data);
    static KX_ClientActor_Player* GetPlayerByIndex(uint32_t localIndex);
    static KX_ClientActor_Player* GetPlayerByGUID(uint32_t guid);
    static void DeleteAll();
    static void RenderAllPlayers();
    static void ResetAllPlayers();

    // The list, in creation order.
    static uint32_t GetNumPlayers() { return s_uNumPlayers; }
    static KX_ClientActor_Player* GetListEntry(uint32_t position);

    void HandleInput();
    void StopPlayer();
    void SetCamera();
    virtual bool IsHoloDecoy() const { return false; }
    bool IsKillMoveParticipant() const { return m_bKillMoveParticipant; }
    // Whether the server has sent this actor its state yet.
    bool HasReceivedServerState() const { return true; }

    virtual ~KX_ClientActor_Player() = default;

    const Tavik_EntityCreationData& GetCreationData() const { return m_xCreationData; }
    uint32_t GetGUID() const { return m_uGUID; }
    uint32_t GetLocalPlayerIndex() const { return m_uLocalIndex; }
    KX_PlayerProfile* GetProfile() const { return m_pxProfile; }

    // The player's inventory and HUD: null until set. The player does not make them yet, so it does not
    // own them either: whoever sets one keeps it alive while the player holds it.
    KX_Player_Dazidi* GetInventory() const { return m_pxInventory; }
    void SetInventory(KX_Player_Dazidi* inventory) { m_pxInventory = inventory; }
    KX_HUD* GetHUD() const { return m_pxHUD; }
    void SetHUD(KX_HUD* hud) { m_pxHUD = hud; }
    // The objects hung on the player's model: none until the player's model is built.
    KX_Actor_Attachment_System* GetAttachments() const { return nullptr; }

    uint32_t m_uGUID = 999;
    uint32_t m_uLocalIndex = 0;
    uint32_t m_uSkinHash = 0;
    float m_fHealth = 100.0f;
    float m_fMaxHealth = 100.0f;
    KX_PlayerProfile* m_pxProfile = nullptr;
    int32_t m_ePlayerState = 0;
    int32_t m_iHoloDecoyMode = 0;
    bool m_bKillMoveParticipant = false;
    // Counts of the operations the frame calls, for the frame's own checks.
    uint32_t m_uInputSteps = 0;
    uint32_t m_uStops = 0;

private:
    KX_ClientActor_Player(uint32_t localIndex, uint32_t guid, uint32_t skinHash);

    Tavik_EntityCreationData m_xCreationData;
    KX_Player_Dazidi* m_pxInventory = nullptr;
    KX_HUD* m_pxHUD = nullptr;

    static KX_ClientActor_Player* s_apxPlayers[kMaxLocalPlayers];
    static uint32_t s_uNumPlayers;
};
