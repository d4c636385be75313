// A kill move's skinned actor: it stands for a real participant (the attacker or the victim) and plays
// that character's own animation, borrowed for the scene and never freed here. At its end the victim
// dies and the attacker is moved to where the animation left him.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"

class KX_ClientEntity_PhysicalObject;

class KX_Cutscene_KillMove_HierActor : public Tavik_ClientCutscene_Actor_Hierarchy {
public:
    static constexpr uint32_t kNoGuid = 999;
    static constexpr uint32_t kKillMoveSalvage = 250;
    static constexpr uint32_t kDamageFlags = 4;
    static constexpr uint32_t kKillMoveWeapon = 0x54;

    explicit KX_Cutscene_KillMove_HierActor(Tavik_Cutscene* cutscene) : Tavik_ClientCutscene_Actor_Hierarchy(cutscene) {}
    ~KX_Cutscene_KillMove_HierActor() override;

    void Initialise() override;
    void Update(float step) override;
    void Finish() override;

    // The participant this actor stands for (999 for none).
    void SetRealEntity(uint32_t guid, bool victim) {
        m_uRealGuid = guid;
        m_bVictim = victim;
    }
    uint32_t GetRealGuid() const { return m_uRealGuid; }
    bool IsVictim() const { return m_bVictim; }
    KX_ClientEntity_PhysicalObject* GetLinked() const { return m_pxLinked; }
    // Drops the link to the real entity (and its borrowed body) without the end's kill or move.
    void LetGo() { Unlink(); }

    // A real participant is being deleted: every kill-move actor linked to it lets it go, its body
    // included, so that no scene (its update, its picture, its shadow) reads the freed object or body.
    // Every physical object's destructor calls this (a pill box takes part in kill moves too), a
    // character's before it frees its body; the look-up by GUID in Update alone would only notice at the
    // next update, after a picture drawn in between.
    static void LetGoOf(const KX_ClientEntity_PhysicalObject* object);

private:
    void Link(KX_ClientEntity_PhysicalObject* object);
    void LeaveChain();
    void Unlink();
    void KillVictim() const;
    void PlaceAttacker();

    uint32_t m_uRealGuid = kNoGuid;
    KX_ClientEntity_PhysicalObject* m_pxLinked = nullptr;
    bool m_bVictim = false;
    bool m_bBorrowed = false;
    // The actors linked to a real object, chained so that the object's end reaches them.
    static KX_Cutscene_KillMove_HierActor* s_pxFirstLinked;
    KX_Cutscene_KillMove_HierActor* m_pxNextLinked = nullptr;
    KX_Cutscene_KillMove_HierActor* m_pxPreviousLinked = nullptr;
};
