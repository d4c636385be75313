#include "game/player/KX_ClientActor_Tolvo.h"

#include "engine/physics/Tavik_LOS.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"

KX_ClientActor_Tolvo::KX_ClientActor_Tolvo() : KX_ClientActor_Tolvo(kClassification) {}

KX_ClientActor_Tolvo::KX_ClientActor_Tolvo(uint16_t classification) : KX_ClientActor_GI(classification) {}

KX_ClientActor_Tolvo* KX_ClientActor_Tolvo::Create(const Tavik_Vector_3& position, float yaw, float health,
                                                   uint32_t skin, int32_t textureIndex) {
    return CreateFromFields<KX_ClientActor_Tolvo>(position, yaw, health, skin, textureIndex);
}

void KX_ClientActor_Tolvo::DetectWalls(const Tavik_Vector_3* /*direction*/) {
    // No probe yet: report no wall, so nothing measures against a stale one.
    m_uWallFlags &= ~kWallFlagFound;
    m_xWallData = WallData();
}

void KX_ClientActor_Tolvo::StopHugging() { m_uWallFlags &= ~kWallFlagHugging; }

const Tavik_LOS_OutputData* KX_ClientActor_Tolvo::LOSTestAgainstEnvironment(const Tavik_LOS_InputData* input) {
    return input != nullptr ? Tavik_LOS::TestAgainstEnvironment(*input) : nullptr;
}

const Tavik_LOS_OutputData* KX_ClientActor_Tolvo::LOSTestAgainstEverything(const Tavik_LOS_InputData* input) {
    return input != nullptr ? Tavik_LOS::TestAgainstEverything(*input) : nullptr;
}

void KX_ClientActor_Tolvo::UpdateMotionAnims(const Tavik_Vector_3& velocity) {
    // Until the character chooses its own gaits the humanoid's choice plays the motion: a gait by the
    // commanded speed, or the standing animations when the motion is still.
    const Tavik_Vector_3 flatVelocity(velocity.x, 0.0f, velocity.z);
    if (!IsStationary(flatVelocity)) {
        AddMotionAnims(flatVelocity);
    } else {
        AddStaticAnims();
    }
}
void KX_ClientActor_Tolvo::StartDazidiAnim(uint32_t /*hash*/, bool /*looped*/, bool /*blend*/) {}
void KX_ClientActor_Tolvo::UpdateDazidiAnims() {}
void KX_ClientActor_Tolvo::FinishDazidiAnim() {}
bool KX_ClientActor_Tolvo::NeedToSendAnimToActors(uint32_t /*primary*/) const { return false; }
void KX_ClientActor_Tolvo::RenderDropPod() {}
bool KX_ClientActor_Tolvo::ShouldMakeMovementNoise() const { return KX_ClientActor_GI::ShouldMakeMovementNoise(); }
void KX_ClientActor_Tolvo::ForceDeadForMultiplayer() {}
