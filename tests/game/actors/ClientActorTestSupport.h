// A client actor on a one-bone skin with an animation table and clips made in memory, for the tests of
// the animation layers and the actor messages. The world holds the entity, network and animation
// systems the actor needs and releases everything it made.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Cutscene_System.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/net/Tavik_Message.h"
#include "game/actors/KX_ClientActor_Sounds.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tools/testing/PayloadBytes.h"

namespace client_actor_test {

constexpr uint32_t kGuid = 6200;
constexpr const char* kSkinName = "layer_test_skin";

using tools::Encode;

// Hands the actor a message of the id carrying the data (none when empty), stamped with the time.
inline bool DeliverTo(KX_ClientEntity_Actor& actor, uint16_t id, std::vector<uint8_t>& data, float time) {
    Tavik_Message message;
    message.m_usID = id;
    message.m_fTime = time;
    message.m_uSize = static_cast<uint32_t>(data.size());
    message.m_pData = data.empty() ? nullptr : data.data();
    return actor.HandleMessage(&message);
}

// The actor with seams for what the server would set through messages.
class LayerActor : public KX_ClientEntity_Actor {
public:
    using KX_ClientEntity_Actor::SetPrimaryAnim;
    void SetState(uint32_t state) { m_uAnimState = state; }
    void SetDialogueHandle(int32_t handle) { m_iDialogueHandle = handle; }
    void SetFireEffect(uint32_t handle) { m_uFireEffect = handle; }
    void SetHurtTimer(float seconds) { m_fHurtSoundTimer = seconds; }
    void SetSoundSet(KX_ClientActor_Sounds* sounds) { SetSounds(sounds); }
    // The actor owns the weapon from then on.
    void GiveWeapon(KX_Weapon* weapon) { m_pxWeapon = weapon; }
    // The body's speed as the renderable would report it from its updates.
    void GetCurrentVelocity(Tavik_Vector_3& velocity) const override { velocity = m_xVelocity; }
    Tavik_Vector_3 m_xVelocity{0.0f, 0.0f, 0.0f};
};

class ClientActorWorld : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Animation_System::Initialise();
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = 0.1f;
        MakeSkin();
    }
    void TearDown() override {
        actor_world::StopEntityWorld();
        Tavik_AnimTable_System::s_xHandler.ReleaseAll();
        Tavik_Animation_System::Reset();
        Tavik_Timers::s_fGameTime = m_fSavedStep;
    }

    static void MakeSkin(const char* name = kSkinName) {
        Tavik_Hierarchy_Skin* const skin = actor_world::MakeOneBoneSkin(name);
        ASSERT_NE(skin, nullptr);
        skin->m_fRadius = 1.0f;
    }

    // A one-second, one-bone clip registered under the name; its hash.
    static uint32_t MakeClip(const char* name) {
        Tavik_Hierarchy_Anim* clip = nullptr;
        EXPECT_TRUE(Tavik_Animation_System::s_xHandler.NewAnimation(name, clip));
        if (clip == nullptr) {
            return 0;
        }
        clip->m_xName.Set(name);
        clip->m_fDuration = 1.0f;
        clip->m_iNumBones = 1;
        EXPECT_TRUE(clip->AllocatePlainTracks(1));
        Tavik_Hierarchy_Bone_Anim& track = clip->m_pxBoneAnims[0];
        EXPECT_TRUE(track.Allocate(1, true));
        track.m_pxKeys[0].m_fTime = 0.0f;
        return clip->m_uNameHash;
    }

    struct Cell {
        uint32_t state;
        uint32_t primary;
        uint32_t layer;
        uint32_t hash;
    };
    // The skin's table: states, primaries and layers given, every listed state with a grid (all 0).
    static Tavik_AnimTable* MakeTable(uint32_t states, uint32_t primaries, uint32_t layers,
                                      std::initializer_list<Cell> cells) {
        Tavik_AnimTable* const table =
            Tavik_AnimTable_System::s_xHandler.AddNewTable(Tavik_GetHashID(kSkinName), primaries, layers);
        EXPECT_NE(table, nullptr);
        if (table == nullptr) {
            return nullptr;
        }
        for (uint32_t state = 0; state < states; ++state) {
            EXPECT_TRUE(table->EnsureStateGrid(state));
        }
        table->m_uNumStates = states;
        for (const Cell& cell : cells) {
            EXPECT_TRUE(table->SetEntry(cell.state, cell.primary, cell.layer, cell.hash));
        }
        return table;
    }

    static LayerActor* MakeActor(uint32_t guid = kGuid, const char* skin = kSkinName) {
        Tavik_Entity_System::NextClientGuid = guid;
        auto* const actor = new LayerActor();
        actor->Initialise(Tavik_Vector_3(0.0f, 0.0f, 0.0f), 0.0f, 100.0f, Tavik_GetHashID(skin));
        return actor;
    }

    float m_fSavedStep = 0.0f;
};

// Notes the weapons of the death sounds an actor asks for.
class DeathNotingSounds : public KX_ClientActor_Sounds {
public:
    DeathNotingSounds() : KX_ClientActor_Sounds(kDefaultSlotCount) {}
    Tavik_Sound_ID GetDeathSID(KX_WEAPON_ID weapon, bool /*headHit*/) override {
        m_xAsked.push_back(weapon);
        return 0;
    }
    std::vector<uint32_t> m_xAsked;
};

// An actor kind whose sound set can be swapped for one that notes its death sounds.
template <class Actor>
class DeathListening : public Actor {
public:
    DeathNotingSounds* Listen() {
        auto* const sounds = new DeathNotingSounds();
        delete Actor::GetSounds();
        Actor::SetSounds(sounds);
        return sounds;
    }
};

}  // namespace client_actor_test
