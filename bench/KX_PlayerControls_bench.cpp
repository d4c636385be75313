// One frame of four local players, as the game core runs it: the input step (stick held forward and a
// little to the side, every handler of the normal state), the player's update and the camera steering.
// BM_PlayerControls_Frame: the four players' frame.
// BM_PlayerControls_Frame_Floor: the actor base's update of the same four bodies in the same world, so the
// player's frame can be given as a ratio of a plain actor's.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchEntityWorld.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/entity/Tavik_Entity_System.h"
#include "engine/input/Tavik_UserInput.h"
#include "engine/physics/Tavik_Dynamic_Extents.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/core/KX_PlayerProfile.h"
#include "game/core/KX_Settings.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_GameCamera.h"

namespace {

// Times one simulated frame of four local players and sets it against a bare actor update of the
// same bodies. Both benchmarks build a ControlsWorld, which binds two stick axes in each player's
// profile, writes fixed stick values, then creates and places the players; its destructor takes
// all this back. The timed loop advances the frame number and drives each player in the order
// input, update, camera, while the floor runs the base update alone. The time slice is saved and
// restored by the benchmark functions, not by the world.
constexpr uint32_t kPlayers = 4;
// Each of these sums is used twice, as the key code stored in the profile and as the index into
// AxisValue, so the axis that is bound is also the one that is written.
constexpr uint32_t kStrafeAxis = TAVIK_AXIS_CONTROLLER_BASE + TAVIK_CONTROLLER_AXIS_STICK_X;
constexpr uint32_t kForwardAxis = TAVIK_AXIS_CONTROLLER_BASE + TAVIK_CONTROLLER_AXIS_STICK_Y;

class FramePlayer : public KX_ClientActor_Player {
public:
    explicit FramePlayer(uint32_t localIndex) : KX_ClientActor_Player(localIndex, 0) {}

    // Uses the GUID the player got at construction. If no block is allocated, the position and the
    // placed flag are still set, and Valid() later reports the player as unusable.
    void Place(const Tavik_Vector_3& position) {
        Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxClientBody, TAVIK_DYNAMIC_BLOCK_DYNAMIC);
        if (m_pxClientBody != nullptr) {
            m_pxClientBody->SetCollisionObject(Tavik_Dynamic_Extents::GetCollisionObject(2, 0, GetGuid()));
            m_pxClientBody->SetPosition(position);
            m_pxClientBody->AddFlags(Tavik_Dynamic_Object::FLAG_FLOOR_CONTACT);
        }
        m_xPlayerPosition = position;
        m_uPlayerFlags |= kFlagPlaced;
    }
    bool Valid() const { return m_pxClientBody != nullptr && m_pxCamera != nullptr && m_pxWeapon != nullptr; }
    // The qualified name bypasses virtual dispatch, so no override of Update() in the player
    // classes runs.
    void ActorBaseUpdate() { KX_ClientEntity_Actor::Update(); }
};

class ControlsWorld : public BenchEntityWorld {
public:
    ControlsWorld() {
        Tavik_Animation_System::Initialise();
        Tavik_Dynamic_Extents::SetExtentsHandler(&KX_BoundingBox_System::GetDynamicBoundingBox);
        m_iSavedGameType = KX_Settings::s_eGameType;
        KX_Settings::s_eGameType = 0;
        for (uint32_t index = 0; index < kPlayers; ++index) {
            auto* const profile = new KX_PlayerProfile();
            // Taken by reference so that the zeros reach the profile itself; afterwards only
            // entries 2 and 3 hold a binding.
            for (uint32_t& key : profile->GetKeyConfig().m_auKeys) {
                key = 0;
            }
            profile->GetKeyConfig().m_auKeys[2] = kStrafeAxis;
            profile->GetKeyConfig().m_auKeys[3] = kForwardAxis;
            KX_Settings::SetPlayerProfile(profile, index);
        }
        Tavik_UserInput::AxisValue[kStrafeAxis] = 0.2f;
        Tavik_UserInput::AxisValue[kForwardAxis] = 0.8f;
        for (uint32_t index = 0; index < kPlayers; ++index) {
            const uint32_t waiting = Tavik_Entity_System::NextClientGuid;
            // Construction sees kGuidNone, and the value that was waiting is put back at once, so
            // the player does not disturb the number meant for the next entity.
            Tavik_Entity_System::NextClientGuid = KX_ClientActor_Player::kGuidNone;
            auto* const player = new FramePlayer(index);
            Tavik_Entity_System::NextClientGuid = waiting;
            player->InitialiseClientPlayer();
            // The players stand 4 apart along x, so index 3 lands at x = 12.
            player->Place(Tavik_Vector_3(4.0f * static_cast<float>(index), 0.0f, 0.0f));
            m_xPlayers.push_back(player);
        }
    }
    ~ControlsWorld() {
        // The players go before the profile slots are emptied, so none of them outlives its
        // profile.
        KX_ClientActor_Player::DeleteAll();
        // The settings' slots own the profiles: emptying a slot frees its profile.
        for (uint32_t index = 0; index < kPlayers; ++index) {
            KX_Settings::SetPlayerProfile(nullptr, index);
        }
        Tavik_UserInput::AxisValue[kStrafeAxis] = 0.0f;
        Tavik_UserInput::AxisValue[kForwardAxis] = 0.0f;
        Tavik_Dynamic_Extents::SetExtentsHandler(nullptr);
        KX_Settings::s_eGameType = m_iSavedGameType;
    }
    ControlsWorld(const ControlsWorld&) = delete;
    ControlsWorld& operator=(const ControlsWorld&) = delete;

    bool Valid() const {
        for (const FramePlayer* player : m_xPlayers) {
            if (!player->Valid()) {
                return false;
            }
        }
        return true;
    }

    std::vector<FramePlayer*> m_xPlayers;

private:
    int32_t m_iSavedGameType = 0;
};

void BM_PlayerControls_Frame(benchmark::State& state) {
    const ControlsWorld world;
    if (!world.Valid()) {
        state.SkipWithError("a local player could not be made whole");
        return;
    }
    // Saved only after the validity check, so the early return has no time slice to restore.
    const float savedSlice = Tavik_Timers::s_fGameTime;
    Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
    for (auto _ : state) {
        // A new number makes each iteration a fresh frame; otherwise line-of-sight results kept
        // for one frame could be reused from the iteration before.
        ++Tavik_Timers::s_uFrameNumber;
        for (FramePlayer* player : world.m_xPlayers) {
            player->HandleInput();
            player->Update();
            player->SetCamera();
        }
    }
    Tavik_Timers::s_fGameTime = savedSlice;
    state.SetLabel("floor=BM_PlayerControls_Frame_Floor");
}
BENCHMARK(BM_PlayerControls_Frame);

void BM_PlayerControls_Frame_Floor(benchmark::State& state) {
    const ControlsWorld world;
    if (!world.Valid()) {
        state.SkipWithError("a local player could not be made whole");
        return;
    }
    const float savedSlice = Tavik_Timers::s_fGameTime;
    Tavik_Timers::s_fGameTime = 1.0f / 60.0f;
    for (auto _ : state) {
        ++Tavik_Timers::s_uFrameNumber;
        for (FramePlayer* player : world.m_xPlayers) {
            player->ActorBaseUpdate();
        }
    }
    Tavik_Timers::s_fGameTime = savedSlice;
}
BENCHMARK(BM_PlayerControls_Frame_Floor);

}  // namespace
