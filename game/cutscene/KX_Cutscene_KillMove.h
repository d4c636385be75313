// A kill move: a melee finisher played as a small cutscene authored in its own coordinates and placed
// at the victim. Its "player" and "victim0" actors stand for the attacker and the victim, whose own
// animations they play, and a camera films it from free candidate places. The attacker's server half
// asks it to TryAndPlay (place, camera shots, play message 0x805F); the attacker's client half starts
// it from that message; at its end the victim dies and the attacker is moved to where the animation
// left him. Neither participant may be harmed by anything else while it plays.
#pragma once

#include <cstdio>

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/core/Tavik_String.h"
#include "engine/core/Tavik_Vector_3.h"
#include "game/cutscene/KX_Cutscene.h"

struct KX_Msg_KillMove_Play;
class KX_ServerEntity_PhysicalObject;
class Tavik_Cutscene_Actor;
struct Tavik_LOS_OutputData;

class KX_Cutscene_KillMove : public KX_Cutscene {
public:
    static constexpr int32_t kCutsceneType = 1000;
    static constexpr uint32_t kWrittenVersion = 2;
    // Chunks from this cutscene version on carry the kill move's own version word.
    static constexpr uint32_t kFirstVersionedChunk = 13;
    static constexpr uint32_t kFirstActorGuid = 190000;
    static constexpr uint32_t kLastActorGuid = 191000;
    static constexpr uint32_t kNoGuid = 999;
    static constexpr uint16_t kMessagePlay = 0x805F;
    static constexpr uint32_t kPlayHeadSize = 12;
    static constexpr uint32_t kTypeWall = 2;
    static constexpr uint32_t kTypeSalvage = 3;
    static constexpr uint32_t kTypeNPCOnly = 4;
    static constexpr uint32_t kPlacementTries = 15;
    static constexpr float kPlacementStep = 0.01f;
    static constexpr uint32_t kSightRetries = 10;

    // What the kill move asks of the world while it tests a place: one seam, so tests can script it.
    struct World {
        // A live player character's client half (the kill move's attacker).
        bool (*pfnIsLivePlayerCharacter)(uint32_t guid);
        // A live server NPC, with its skin's name hash.
        bool (*pfnGetLiveNPCSkin)(uint32_t guid, uint32_t& skinHash);
        // Where the victim stands and faces (its client half's kill-move place when it has one).
        void (*pfnGetVictimFrame)(const KX_ServerEntity_PhysicalObject* victim, Tavik_Vector_3& position,
                                  Tavik_Matrix_3x3& orientation);
        // Where the "player" actor's root (bone 0) stands at the start relative to its animation, posed at
        // the position facing the orientation; false when it cannot be posed.
        bool (*pfnGetAttackerRoot)(const KX_Cutscene_KillMove& killMove, const Tavik_Cutscene_Actor& attacker,
                                   const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation,
                                   Tavik_Vector_3& root);
        // Whether the attacker's box (dynamic box 0) fits at the point, passing through the entity's body.
        bool (*pfnCanPlaceAttackerBox)(const Tavik_Vector_3& point, uint32_t ignoredGuid);
        // Whether a cube of side 1 centred on the point touches nothing.
        bool (*pfnCanPlaceCameraCube)(const Tavik_Vector_3& centre);
        // One line-of-sight query against the level and the entities.
        void (*pfnCastRay)(const Tavik_Vector_3& origin, const Tavik_Vector_3& direction, uint32_t ignoredGuid,
                           float maximum, Tavik_LOS_OutputData& result);
        // The shared random generator's next draw.
        uint32_t (*pfnDraw)();
    };
    static World s_xWorld;
    static const World kRealWorld;

    static uint32_t s_uNextActorGuid;

    // A kill move between two participants (the kill moves of a level are loaded by name).
    KX_Cutscene_KillMove(uint32_t attackerGuid, uint32_t victimGuid)
        : KX_Cutscene(MakeName(attackerGuid, victimGuid)), m_uAttackerGuid(attackerGuid), m_uVictimGuid(victimGuid) {}
    // A kill move loaded with the level under its own name, of one kill-move type, idle until played.
    KX_Cutscene_KillMove(const Tavik_String& name, uint32_t killMoveType)
        : KX_Cutscene(name), m_uAttackerGuid(kNoGuid), m_uVictimGuid(kNoGuid), m_uKillMoveType(killMoveType) {}
    ~KX_Cutscene_KillMove() override;

    int32_t GetCutsceneType() const override { return kCutsceneType; }
    // A kill move starts only from its play message.
    void Initialise() override {}
    void Finish() override;
    void Update(float step) override;
    bool ShouldUseSoundTrack() const override { return m_bHasSoundTrack && m_bUseCamera; }
    bool ShouldResetPlayerOnInitialise(uint32_t playerGuid) const override;
    // A kill move does not silence the fight around it.
    bool ShouldPauseOtherSounds() const override { return false; }
    bool LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) override;
    void SaveToChunk(char*& cursor) override;
    uint32_t GetChunkSize() override;
    bool WriteToChunkStream(Tavik_Chunk_Stream& stream) const override;

    uint32_t GetAttackerGuid() const { return m_uAttackerGuid; }
    uint32_t GetVictimGuid() const { return m_uVictimGuid; }
    bool HasParticipant(uint32_t guid) const { return guid == m_uAttackerGuid || guid == m_uVictimGuid; }
    uint32_t GetKillMoveType() const { return m_uKillMoveType; }
    void SetKillMoveType(uint32_t type) { m_uKillMoveType = type; }

    // A kill move of type 4 also serves requests of type 0; any other serves its own type only.
    bool IsCompatibleType(uint32_t requested) const {
        return m_uKillMoveType == kTypeNPCOnly ? (requested == 0 || requested == kTypeNPCOnly) : requested == m_uKillMoveType;
    }
    // Tests this kill move against the victim where it stands and, on success, sends the play message
    // (unless noMessage) and counts the kill move. Every failed test answers false with nothing sent.
    virtual bool TryAndPlay(const KX_ServerEntity_PhysicalObject* victim, uint32_t attackerGuid, uint32_t requested,
                            bool noMessage) const;
    // The camera candidate TryAndPlay chose for each shot, as indices into the whole list (the play
    // message's tail); valid after a successful try.
    const uint16_t* GetChosenCandidates() const { return m_pusChosen; }

    // Starts the kill move on a client from the play message (its head and one index a camera shot);
    // nothing starts without the victim's client half or with shots that do not fit.
    bool Initialise(const KX_Msg_KillMove_Play& play, uint32_t attackerGuid, bool useCamera);
    // Makes the victim's actor, authored for one skin, fit the real victim's skin: the animation name's
    // skin prefix (or body-type prefix) becomes the real skin's name, or its body type's when no such
    // animation is loaded, and the actor's skin entry becomes the real skin. An unknown real skin keeps
    // the authored names.
    void AdaptToVictim(Tavik_Cutscene_Actor* victimActor, uint32_t skinHash);
    // Ends a playing kill move without its end: nobody is killed or moved, the participants are let go
    // and the camera given back. For a round restarted or a checkpoint reloaded under the scene, which
    // take its victim away and start its attacker afresh.
    void Abandon();
    bool UsesCamera() const { return m_bUseCamera; }
    bool IsFinished() const { return m_bFinished; }
    static void DisableCamera(bool disabled);
    static bool IsCameraDisabled();

    static uint32_t AssignActorGuid() { return s_uNextActorGuid++; }
    static void RegisterActorGuid(uint32_t guid);
    static bool IsValidActorGuid(uint32_t guid) { return guid >= kFirstActorGuid && guid <= kLastActorGuid; }
    // The kill move's hierarchy actors (kind 2 in a kill move).
    static Tavik_Cutscene_Actor* AllocateHierActor(Tavik_Cutscene* cutscene);

    // The frame the kill move is authored in, placed at the victim.
    const Tavik_Vector_3& GetFramePosition() const { return m_xFramePosition; }
    const Tavik_Matrix_3x3& GetFrameOrientation() const { return m_xFrameOrientation; }
    void SetFrame(const Tavik_Vector_3& position, const Tavik_Matrix_3x3& orientation) {
        m_xFramePosition = position;
        m_xFrameOrientation = orientation;
    }

    uint32_t GetCameraShotCount() const { return m_uShotCount; }
    uint32_t GetCandidateCount() const { return m_uCandidateCount; }
    const uint16_t* GetCandidateCounts() const { return m_pusCandidateCounts; }
    const Tavik_Vector_3* GetCandidates() const { return m_pxCandidates; }
    // Replaces the camera shots (counts per shot and all candidates one shot after another); false when
    // the memory cannot be had.
    bool SetCameraShots(const uint16_t* counts, uint32_t shots, const Tavik_Vector_3* candidates);

    // The payload behind the story cutscene's, in file order; hasVersion as the chunk's version has it.
    template <class Archive>
    void Fields(Archive& archive, bool hasVersion);

private:
    // Cutscenes are registered by name, and several kill moves may play at once: each pair has its own.
    static Tavik_String MakeName(uint32_t attackerGuid, uint32_t victimGuid) {
        char name[32];
        std::snprintf(name, sizeof(name), "killmove_%08x_%08x", attackerGuid, victimGuid);
        return Tavik_String(name);
    }
    void FreeCameraShots();
    Tavik_Cutscene_Actor* FindActor(int32_t kind, const char* name) const;
    bool IsLineClear(const Tavik_Vector_3& from, const Tavik_Vector_3& to, uint32_t victimGuid, uint32_t attackerGuid) const;
    bool IsTypeAllowed(uint32_t requested, uint32_t victimGuid) const;

    uint32_t m_uAttackerGuid;
    uint32_t m_uVictimGuid;
    uint32_t m_uKillMoveType = 0;
    uint32_t m_uShotCount = 0;
    uint32_t m_uCandidateCount = 0;
    uint16_t* m_pusCandidateCounts = nullptr;
    Tavik_Vector_3* m_pxCandidates = nullptr;
    // Filled by the const TryAndPlay: the choice belongs to the try, not to the loaded kill move.
    mutable uint16_t* m_pusChosen = nullptr;
    Tavik_Vector_3 m_xFramePosition{0.0f, 0.0f, 0.0f};
    Tavik_Matrix_3x3 m_xFrameOrientation;
    bool m_bFinished = false;
    bool m_bUseCamera = true;
};
