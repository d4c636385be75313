// What the tests of the local player's body, cover, weapon pose, aiming and commands build on: the
// entity world with dynamics and the game's collision boxes, a profile whose movement stick and keys
// the test drives, and a local player whose level is a few flat (optionally bounded) surfaces, whose
// animations report what the test says, and whose dynamics object the test places. Every message sent
// to a server entity is recorded with its classification.
#pragma once

#include <gtest/gtest.h>

#include "game/weapons/KX_Upgradeable_Object.h"

#include <cmath>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/animation/Tavik_AnimTable_System.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_DataReader.h"
#include "engine/core/Tavik_DataWriter.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/core/KX_Dynamics.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"
#include "game/weapons/KX_Weapon.h"
#include "tests/game/actors/ActorWorldSupport.h"
#include "tests/game/player/PlayerSentMessageSupport.h"

namespace player_body_test {

constexpr float kFrame = 1.0f / 60.0f;

using namespace player_sent_test;

// Bytes the payload leaves unwritten stand out as 0xEE.
template <class Payload>
std::vector<uint8_t> Encode(const Payload& payload) {
    return player_sent_test::EncodeOver(payload, 0xEE);
}

// A flat surface of the test's level: a plane through the point with the normal (towards the side rays
// come from), hit only inside the bounds.
struct Surface {
    Tavik_Vector_3 point;
    Tavik_Vector_3 normal;
    Tavik_Bounding_Box bounds{-1.0e6f, 1.0e6f, -1.0e6f, 1.0e6f, -1.0e6f, 1.0e6f};
    uint16_t polyFlags = 0;
    int16_t material = -1;
};

// A weapon whose auto-aim target and range the test sets; where the target lies the weapon's own
// GetAutoAimTargetPosition answers from the real entity.
class TestWeapon : public KX_Weapon {
public:
    TestWeapon(uint32_t owner, uint32_t type) : KX_Weapon(owner, type) {}
    float GetRange() const override { return m_fRange; }
    bool UseOverridableAutoAim() const override { return m_bOverridable; }
    void SetAutoAimIndex(uint32_t index) { m_uAutoAimIndex = index; }
    void SetAutoAimTarget(uint32_t guid) { m_uAutoAimTarget = guid; }

    float m_fRange = 100.0f;
    bool m_bOverridable = true;
};

class BodyPlayer : public KX_ClientActor_Player {
public:
    explicit BodyPlayer(uint32_t localIndex = 0) : KX_ClientActor_Player(localIndex, 0) {}

    // A dynamics object at the place, standing box, on the floor.
    void GiveBody(const Tavik_Vector_3& place) {
        if (m_pxClientBody == nullptr) {
            Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxClientBody, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
        }
        ASSERT_NE(m_pxClientBody, nullptr);
        m_pxClientBody->SetCollisionObject(Tavik_Dynamic_Extents::GetCollisionObject(2, 0, GetGuid()));
        m_pxClientBody->SetPosition(place);
        m_pxClientBody->AddFlags(Tavik_Dynamic_Object::FLAG_FLOOR_CONTACT);
        m_xPlayerPosition = place;
    }
    Tavik_Dynamic_Object* Body() const { return m_pxClientBody; }
    void SetOnFloor(bool onFloor) {
        m_pxClientBody->SetAllInContactWithFloorFlags(false);
        if (onFloor) {
            m_pxClientBody->AddFlags(Tavik_Dynamic_Object::FLAG_FLOOR_CONTACT);
        }
    }
    void SetWall(const Tavik_Vector_3& point, const Tavik_Vector_3& normal, float height, float distance) {
        m_xWallData = WallData();
        m_xWallData.m_xPoint = point;
        m_xWallData.m_xNormal = normal;
        m_xWallData.m_fHeight = height;
        m_xWallData.m_fDistance = distance;
        m_uWallFlags |= kWallFlagFound;
    }
    void SetHugging(bool hugging) {
        m_uWallFlags = hugging ? (m_uWallFlags | kWallFlagHugging) : (m_uWallFlags & ~kWallFlagHugging);
    }
    void SetPrimaryAnimNumber(uint32_t anim) { m_uPrimaryAnim = anim; }
    TestWeapon* HoldTestWeapon(uint32_t type = 3) {
        KX_Weapon::DestroyWeapon(m_pxWeapon);
        auto* const weapon = new TestWeapon(GetGuid(), type);
        m_pxWeapon = weapon;
        return weapon;
    }
    void HoldWeapon(uint32_t type) { SetupWeapon(type); }
    void DropWeapon() {
        KX_Weapon::DestroyWeapon(m_pxWeapon);
        m_pxWeapon = nullptr;
    }
    void SetTakeFocus(uint32_t guid) { m_uTakeFocusObject = guid; }
    // Plays from this table (states, rows and cells as the test fills them).
    void UseAnimTable(Tavik_AnimTable* table) { m_pxAnimTable = table; }
    // A one-bone skin and a table of eight states in which each named layer has a clip of a second in
    // every state, so that the layers the player starts play on; the skin, table and clips are named
    // after `name`.
    ::testing::AssertionResult PlayLayerClipsOfASecond(const std::string& name,
                                                       std::initializer_list<uint32_t> layers) {
        if (GetPosableAnimation() == nullptr || actor_world::MakeOneBoneSkin((name + "_skin").c_str()) == nullptr) {
            return ::testing::AssertionFailure() << "no posable animation or skin for " << name;
        }
        SetSkin(Tavik_GetHashID((name + "_skin").c_str()));
        Tavik_AnimTable* const table =
            Tavik_AnimTable_System::s_xHandler.AddNewTable(Tavik_GetHashID((name + "_table").c_str()), 4, 24);
        if (table == nullptr) {
            return ::testing::AssertionFailure() << "no table for " << name;
        }
        constexpr uint32_t kStates = 8;
        for (uint32_t state = 0; state < kStates; ++state) {
            if (!table->EnsureStateGrid(state)) {
                return ::testing::AssertionFailure() << "no grid for state " << state;
            }
        }
        table->m_uNumStates = kStates;
        for (const uint32_t layer : layers) {
            const std::string clipName = name + "_" + std::to_string(layer);
            Tavik_Hierarchy_Anim* clip = nullptr;
            Tavik_Animation_System::s_xHandler.NewAnimation(clipName.c_str(), clip);
            if (clip == nullptr) {
                return ::testing::AssertionFailure() << "no clip " << clipName;
            }
            clip->m_xName.Set(clipName.c_str());
            clip->m_fDuration = 1.0f;
            for (uint32_t state = 0; state < kStates; ++state) {
                table->SetEntry(state, 0, layer, clip->m_uNameHash);
            }
        }
        UseAnimTable(table);
        SetPrimaryAnimNumber(0);
        return ::testing::AssertionSuccess();
    }
    uint32_t AnimState() const { return m_uAnimState; }
    KX_Actor_Attachment_System* Attachments() const { return m_pxAttachments; }
    void SetFacing(const Tavik_Matrix_3x3& orientation) { m_xPlayerOrientation = orientation; }
    void SetBodyFacing(const Tavik_Matrix_3x3& orientation) { m_xBodyOrientation = orientation; }
    const Tavik_Matrix_3x3& Facing() const { return m_xPlayerOrientation; }
    float AimHoldTime() const { return m_fAimHoldTime; }
    const WallData& Wall() const { return m_xWallData; }
    WallData& EditWall() { return m_xWallData; }

    // The level.
    const Tavik_LOS_OutputData* LOSTestAgainstEnvironment(const Tavik_LOS_InputData* input) override {
        ++m_iLevelProbes;
        return Cast(input);
    }
    const Tavik_LOS_OutputData* LOSTestAgainstEverything(const Tavik_LOS_InputData* input) override {
        if (m_bScriptedEverything) {
            return &m_xScriptedAnswer;
        }
        return Cast(input);
    }

    // The animations.
    bool GetPrimaryAnimVelocity(Tavik_Vector_3& velocity) const override {
        velocity = m_xAnimVelocity;
        return m_bHasAnimVelocity;
    }
    uint32_t GetAnimEventFlags() const override { return m_uEventFlags; }
    uint32_t GetAttachmentAnimEventFlags(uint32_t attachment) const override {
        const auto found = m_xAttachmentFlags.find(attachment);
        return found != m_xAttachmentFlags.end() ? found->second : 0;
    }
    float GetPrimaryAnimTimer() const override { return m_fPrimaryTimer; }

    std::vector<Surface> m_axSurfaces;
    int m_iLevelProbes = 0;
    bool m_bScriptedEverything = false;
    Tavik_LOS_OutputData m_xScriptedAnswer;
    Tavik_Vector_3 m_xAnimVelocity;
    bool m_bHasAnimVelocity = false;
    uint32_t m_uEventFlags = 0;
    std::map<uint32_t, uint32_t> m_xAttachmentFlags;
    float m_fPrimaryTimer = 1.0f;

private:
    const Tavik_LOS_OutputData* Cast(const Tavik_LOS_InputData* input) {
        if (input == nullptr) {
            return nullptr;
        }
        m_xAnswer.Reset(input->m_fMaxDistance);
        for (const Surface& surface : m_axSurfaces) {
            // A ray that tests only some polygon kinds passes through the others.
            if (input->m_uPolyFlagsToTestFor != Tavik_LOS_InputData::TEST_FOR_ALL &&
                (surface.polyFlags & input->m_uPolyFlagsToTestFor) == 0) {
                continue;
            }
            const float approach = input->m_xDirection.Dot(surface.normal);
            if (approach >= 0.0f) {
                continue;
            }
            const float distance = (surface.point - input->m_xOrigin).Dot(surface.normal) / approach;
            if (distance < 0.0f || distance > input->m_fMaxDistance || distance >= m_xAnswer.m_fDistance) {
                continue;
            }
            const Tavik_Vector_3 hit = input->m_xOrigin + input->m_xDirection * distance;
            const Tavik_Bounding_Box& box = surface.bounds;
            constexpr float kSlack = 1.0e-4f;
            if (hit.x < box.minX - kSlack || hit.x > box.maxX + kSlack || hit.y < box.minY - kSlack ||
                hit.y > box.maxY + kSlack || hit.z < box.minZ - kSlack || hit.z > box.maxZ + kSlack) {
                continue;
            }
            m_xAnswer.m_fDistance = distance;
            m_xAnswer.m_bHitEnvironment = true;
            m_xAnswer.m_xNormal = surface.normal;
            m_xAnswer.m_uPolyFlags = surface.polyFlags;
            m_xAnswer.m_sMaterial = surface.material;
        }
        return &m_xAnswer;
    }

    Tavik_LOS_OutputData m_xAnswer;
};

// The key slot's key (or axis) ids the tests drive; every other slot is unbound (0).
constexpr uint32_t kStrafeAxis = TAVIK_AXIS_CONTROLLER_BASE + TAVIK_CONTROLLER_AXIS_STICK_X;
constexpr uint32_t kForwardAxis = TAVIK_AXIS_CONTROLLER_BASE + TAVIK_CONTROLLER_AXIS_STICK_Y;

class BodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        actor_world::StartEntityWorld();
        Tavik_Network_EntityDelivery delivery;
        delivery.m_pfnDeliverToServerEntity = &RecordServerEntityMessage;
        Tavik_Network::SetEntityDelivery(delivery);
        SentMessages().clear();
        Tavik_Animation_System::Initialise();
        Tavik_Dynamics_System::Initialise();
        Tavik_Dynamic_Extents::SetExtentsHandler(&KX_BoundingBox_System::GetDynamicBoundingBox);
        KX_Dynamics::Shutdown();
        m_iSavedGameType = KX_Settings::s_eGameType;
        KX_Settings::s_eGameType = 0;
        // Upgrade levels are per player in one static list: each test starts from an empty one.
        KX_Upgradeable_Object::Initialise();
        m_pxProfile = new KX_PlayerProfile();
        for (uint32_t& key : m_pxProfile->GetKeyConfig().m_auKeys) {
            key = 0;
        }
        m_pxProfile->GetKeyConfig().m_auKeys[2] = kStrafeAxis;
        m_pxProfile->GetKeyConfig().m_auKeys[3] = kForwardAxis;
        KX_Settings::SetPlayerProfile(m_pxProfile, 0);
        ClearInput();
        m_fSavedSlice = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = kFrame;

        const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
        Tavik_Entity_System::NextClientGuid = KX_ClientActor_Player::kGuidNone;
        m_pxPlayer = new BodyPlayer(0);
        Tavik_Entity_System::NextClientGuid = waiting;
        m_pxPlayer->InitialiseClientPlayer();
    }

    void TearDown() override {
        ClearInput();
        KX_ClientActor_Player::DeleteAll();
        actor_world::StopEntityWorld();
        KX_Dynamics::Shutdown();
        Tavik_Dynamic_Extents::SetExtentsHandler(nullptr);
        Tavik_Dynamics_System::Reset();
        Tavik_Dynamics_System::Shutdown();
        Tavik_Animation_System::Reset();
        KX_Settings::SetPlayerProfile(nullptr, 0);
        KX_Settings::s_eGameType = m_iSavedGameType;
        KX_Upgradeable_Object::Initialise();
        Tavik_Timers::s_fGameTime = m_fSavedSlice;
    }

    static void ClearInput() {
        for (uint32_t key = 0; key < TAVIK_KEYID_COUNT; ++key) {
            Tavik_UserInput::CurrentInput[key] = 0;
            Tavik_UserInput::PreviousInput[key] = 0;
        }
        for (float& axis : Tavik_UserInput::AxisValue) {
            axis = 0.0f;
        }
    }

    // Binds a key slot to a key id and sets its previous and current values.
    void SetKeySlot(uint32_t slot, uint8_t previous, uint8_t current) {
        const uint32_t key = 100 + slot;
        m_pxProfile->GetKeyConfig().m_auKeys[slot] = key;
        Tavik_UserInput::PreviousInput[key] = previous;
        Tavik_UserInput::CurrentInput[key] = current;
    }
    // The stick, camera-relative: forward along the camera's z, strafe along its x.
    static void SetStick(float strafe, float forward) {
        Tavik_UserInput::AxisValue[kStrafeAxis] = strafe;
        Tavik_UserInput::AxisValue[kForwardAxis] = forward;
    }

    BodyPlayer* m_pxPlayer = nullptr;
    KX_PlayerProfile* m_pxProfile = nullptr;
    int32_t m_iSavedGameType = 0;
    float m_fSavedSlice = 0.0f;
};

}  // namespace player_body_test
