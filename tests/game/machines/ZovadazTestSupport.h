// What the Zovadaz launcher's tests build on: the launcher's two halves from a level record, a local
// player holding it inside his own update, whose camera looks down +z from his eye at the launcher and
// whose level probes meet a wall the test may place, hostile targets on the Vizaz list with the points
// the test gives them, and the sound system with the launcher's and the side gun's sounds loaded, so that
// the sounds each step starts can be counted.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Tavik_Camera.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/machines/KX_ClientEntity_ZovadazEmplacement.h"
#include "game/machines/KX_ServerEntity_ZovadazEmplacement.h"
#include "game/weapons/KX_Weapon.h"
#include "game/weapons/KX_Weapon_VizazLauncher.h"
#include "tests/engine/sound/SoundSystemFixture.h"
#include "tests/game/machines/EmplacementTestSupport.h"
#include "tests/game/player/PlayerTargetSupport.h"

namespace zovadaz_test {

using namespace emplacement_test;
using Launcher = KX_ClientEntity_ZovadazEmplacement;

constexpr uint16_t kZovadazType = 0x8035;
constexpr uint32_t kFirstTarget = 7400;
// The launcher and its holder stand at z 10; his eye is 1.5 above.
const Tavik_Vector_3 kStand(0.0f, 0.0f, 10.0f);
const Tavik_Vector_3 kEye(0.0f, -1.5f, 10.0f);
// Steps of an eighth of a second add up exactly.
constexpr float kStep = 0.125f;

// A hostile target whose auto-target points the test sets (world positions).
class Target : public player_target_test::Character {
public:
    // In sight from the start (an actor is drawn only once an update says it is active).
    Target() { SetInvisibleFlag(false); }
    uint32_t GetNumAutoTargetPositions() const override { return static_cast<uint32_t>(m_axPoints.size()); }
    void GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t index) const override {
        out = index < m_axPoints.size() ? m_axPoints[index] : m_xPlace;
    }
    bool IsCurrentlySuitableForAutoaim(uint32_t /*index*/) const override {
        return GetHealth() > 0.0f && GetInvisibleFlags() == 0;
    }
    std::vector<Tavik_Vector_3> m_axPoints;
};

// The sounds of the launcher and the side gun, each a short sample.
inline const Tavik_Sound_ID kLoadedSounds[] = {1362, 1363, 1396, 1397, 1704};

// A point on the holder's screen: dx and dy from the middle of the picture at a depth from his eye.
inline Tavik_Vector_3 OnScreen(float dx, float dy, float depth) {
    return kEye + Tavik_Vector_3(2.0f * dx * depth, 2.0f * dy * depth, depth);
}

class LauncherWorld : public EmplacementWorld {
protected:
    void SetUp() override {
        EmplacementWorld::SetUp();
        Tavik_FileAccess::Initialise();
        sound_test::Recorder::Clear();
        sound_test::Recorder::Enable(true);
        Tavik_Sound_System::Initialise();
        for (const Tavik_Sound_ID id : kLoadedSounds) {
            ASSERT_TRUE(sound_test::LoadSample(id, "launcher.wav"));
        }
        m_fSavedStep = Tavik_Timers::s_fGameTime;
        Tavik_Timers::s_fGameTime = kStep;
        m_xSavedCamera = Tavik_Camera::s_axCameraStorage[0];
        MakeServerPlayer();
        const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
        Tavik_Entity_System::NextClientGuid = kPlayer;
        m_pxPlayer = new player_target_test::TargetPlayer(0);
        Tavik_Entity_System::NextClientGuid = waiting;
        m_pxPlayer->InitialiseClientPlayer();
        m_pxPlayer->PlaceAt(kStand, Tavik_Vector_3(0.0f, 0.0f, 1.0f));
        MakeModels();
        m_pxServer = Load<KX_ServerEntity_ZovadazEmplacement>(kGun, kZovadazType,
                                                               tools::GunEmplacementRecordWriter::Record(Record()));
        ASSERT_NE(m_pxServer, nullptr);
        m_pxServer->MakeCreateMessage(999);
        m_pxLauncher = dynamic_cast<Launcher*>(KX_ClientEntity_GunEmplacement::FindEntity(kGun));
        ASSERT_NE(m_pxLauncher, nullptr) << "made from the create message";
    }
    void TearDown() override {
        for (Target* target : m_axTargets) {
            KX_Weapon_VizazLauncher::RemoveFromVizazTargetList(target);
        }
        m_axTargets.clear();
        Tavik_Camera::s_axCameraStorage[0] = m_xSavedCamera;
        Tavik_Timers::s_fGameTime = m_fSavedStep;
        EmplacementWorld::TearDown();
        Tavik_Sound_System::Shutdown();
        Tavik_FileAccess::Shutdown();
        sound_test::Recorder::Enable(false);
        sound_test::Recorder::Clear();
    }

    // What the launcher's client half finds when it is made (nothing here).
    virtual void MakeModels() {}

    // The launcher's record: its own limits (version 0), standing at the holder's place.
    static tools::GunEmplacementRecord Record() {
        tools::GunEmplacementRecord record;
        record.version = 0;
        tools::UsableStaticObjectRecord usable;
        usable.version = 2;
        usable.usable.box = {-2.0f, 2.0f, -2.0f, 2.0f, 8.0f, 12.0f};
        usable.usable.flags = 0xB0000000u;
        usable.engine.position = {kStand.x, kStand.y, kStand.z};
        usable.engine.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
        usable.engine.health = 100.0f;
        tools::StaticObjectRecord prop;
        prop.physical = usable.engine;
        usable.staticRecord = tools::StaticObjectRecordWriter::Record(prop);
        record.usableStaticRecord = tools::UsableStaticObjectRecordWriter::Record(usable);
        return record;
    }

    // The player takes the launcher, and his camera looks down +z from his eye with the aim in the middle.
    void TakeUp() {
        m_pxLauncher->SendTakeFocusMessage(kPlayer);
        m_pxServer->MakeClientUpdateMessage();
        ASSERT_EQ(m_pxLauncher->GetHolderGUID(), kPlayer);
        ASSERT_NE(m_pxLauncher->GetWeapon(), nullptr);
        ASSERT_NE(m_pxPlayer->GetCamera(), nullptr);
        m_pxPlayer->GetCamera()->SetPosition(kEye);
        Tavik_CameraData& camera = Tavik_Camera::s_axCameraStorage[0];
        camera.m_xPosition = kEye;
        camera.m_xOrientation = Tavik_Matrix_3x3();
        camera.m_fOneOverTanHalfHorizontalFOV = 1.0f;
        camera.m_fAspectRatio = 1.0f;
        camera.m_xViewingArea = Tavik_ViewingArea{};
        m_pxPlayer->m_xAimPosition.Set(0.5f, 0.5f);
        m_pxPlayer->SetPlayerFlag(KX_ClientActor_Player::kFlagInsideUpdate, true);
    }

    Target* AddTarget(std::vector<Tavik_Vector_3> points, bool hostile = true) {
        Tavik_Entity_System::NextClientGuid = kFirstTarget + static_cast<uint32_t>(m_axTargets.size());
        auto* const target = new Target();
        target->m_xPlace = points.front();
        target->m_axPoints = std::move(points);
        target->m_bHostile = hostile;
        KX_Weapon_VizazLauncher::AddToVizazTargetList(target);
        m_axTargets.push_back(target);
        return target;
    }

    // One frame of the holder's: his input (the fire button held now, and the frame before), then the
    // launcher's update.
    void Frame(bool fireNow, bool fireBefore) {
        SetKeySlot(KX_ClientEntity_GunEmplacement::kSlotFire, fireBefore ? 1 : 0, fireNow ? 1 : 0);
        m_pxLauncher->HandleInput();
        m_pxLauncher->Update();
    }
    void Hold(int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            Frame(true, true);
        }
    }

    // Sounds of the id started and not yet run out.
    static int Playing(Tavik_Sound_ID id) {
        int count = 0;
        for (int32_t handle = 0; handle < Tavik_Sound_System::MAX_ACTIVE_SOUNDS; ++handle) {
            if (Tavik_Sound_System::SoundHandleIsInUse(handle) && Tavik_Sound_System::GetSoundID(handle) == id) {
                ++count;
            }
        }
        return count;
    }

    player_target_test::TargetPlayer* m_pxPlayer = nullptr;
    KX_ServerEntity_ZovadazEmplacement* m_pxServer = nullptr;
    Launcher* m_pxLauncher = nullptr;
    std::vector<Target*> m_axTargets;
    float m_fSavedStep = 0.0f;
    Tavik_CameraData m_xSavedCamera;
};

}  // namespace zovadaz_test
