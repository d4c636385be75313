/*
 * Turns requests for effects, impacts and tracers into local effects or into messages for other
 * clients. The MakeGlobal functions pack a payload and send it; HandleMessage unpacks it on the
 * receiving side, where impacts go through MakeLocalImpactPFX and plain effects are created
 * directly. An impact therefore travels with its unsubstituted id, and each receiver applies its
 * own cheat and blood settings. MakeTracer stands apart from the messages: it makes a beam and may
 * play a fly-by sound for the local cameras.
 */
#include "game/fx/KX_SpecialFX_System.h"

#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Matrix_3x3.h"
#include "engine/fx/Tavik_Beam_System.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_NetMsg_Data_CompressedNormal.h"
#include "engine/net/Tavik_Network.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Decal_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/core/KX_CheatSystem.h"
#include "game/core/KX_Settings.h"
#include "game/entities/KX_ClientEntity_PhysicalObject.h"
#include "game/entities/KX_ServerEntity_PhysicalObject.h"
#include "game/fx/KX_Msg_GlobalPFX.h"
#include "game/fx/KX_SFX_Blur.h"

// 0.70710678 is both the sine and the cosine of 45 degrees, half the angle of the rotation, so
// this is a quarter turn.
const Tavik_Quat KX_SpecialFX_System::s_xEffectOriUp(0.70710678f, 0.0f, 0.0f, 0.70710678f);

namespace {

constexpr uint32_t kStandardHumanHit = 0xC4052F8Au;
constexpr uint32_t kFleshHit = 0xCE5EB549u;
constexpr uint32_t kExitWound = 0x6A30A1E7u;
constexpr uint32_t kRatHit = 0xCE58863Au;
constexpr uint32_t kSpiderHit = 0x1E8D9BBCu;
constexpr uint32_t kDuzarerHit = 0xE8C8E444u;
constexpr uint32_t kCheatHit = 0x2F8B4A12u;
constexpr uint32_t kBloodlessHumanHit = 0x6B058857u;
constexpr uint16_t kObjectImpactFlags = 0xF;
constexpr float kStillTracerFadeRate = 10.0f;
constexpr float kFlyByRadius = 2.0f;
constexpr float kFlyBySharedDistanceSquared = 2.0f;

// The quaternion must be of unit length, or the matrix would scale as well as turn. With x and w
// at 0.7071 and the rest zero, the rows come out as (1, 0, 0), (0, 0, -1) and (0, 1, 0).
Tavik_Matrix_3x3 MatrixFromQuat(const Tavik_Quat& q) {
    Tavik_Matrix_3x3 matrix;
    matrix.SetRow(0, Tavik_Vector_3(1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y - q.z * q.w),
                                    2.0f * (q.x * q.z + q.y * q.w)));
    matrix.SetRow(1, Tavik_Vector_3(2.0f * (q.x * q.y + q.z * q.w), 1.0f - 2.0f * (q.x * q.x + q.z * q.z),
                                    2.0f * (q.y * q.z - q.x * q.w)));
    matrix.SetRow(2, Tavik_Vector_3(2.0f * (q.x * q.z - q.y * q.w), 2.0f * (q.y * q.z + q.x * q.w),
                                    1.0f - 2.0f * (q.x * q.x + q.y * q.y)));
    return matrix;
}

// Takes a message for every client but the owner; null when the pool is empty.
template <class Payload>
void SendToOtherClients(const Payload& payload, uint32_t ownerGUID) {
    Tavik_Message* const message = Tavik_Network::CreateMessage(Payload::kMessageID, Payload::kDataSize, 0, nullptr);
    if (message == nullptr) {
        return;
    }
    if (!message->HasData(Payload::kDataSize) || !Tavik_MessageData::Write(payload, *message)) {
        // The message has not been handed to Send yet, so it must be given back here or it would
        // be lost.
        Tavik_Network::DestroyMessage(message);
        return;
    }
    // The route leaves out the owner, whom m_uSource names, so both are set before Send.
    message->m_uDestination = Tavik_Network::ROUTE_CLIENTS_BUT_OWNER;
    message->m_uSource = ownerGUID;
    Tavik_Network::Send(message, true, true);
}

}  // namespace

void KX_SpecialFX_System::RenderAnyBlurs() { KX_SFX_Blur::Platform_Render(); }

// A result of 0 means that nothing is shown. The cheat is tested before the blood setting, so a
// human hit with the cheat on gives kCheatHit even when blood is off.
uint32_t KX_SpecialFX_System::SubstituteImpactEffect(uint32_t effect) {
    const bool cheat = KX_CheatSystem::s_abCheatStatus[kHitSubstitutionCheat];
    const bool blood = KX_Settings::s_bBloodEnabled;
    switch (effect) {
        case kStandardHumanHit:
            return cheat ? kCheatHit : (blood ? effect : kBloodlessHumanHit);
        case kFleshHit:
            return cheat ? kCheatHit : (blood ? effect : 0);
        case kExitWound:
            // An exit wound never keeps its own id: it becomes kFleshHit with blood on and the
            // cheat off, and nothing otherwise.
            return cheat || !blood ? 0 : kFleshHit;
        case kRatHit:
        case kSpiderHit:
        case kDuzarerHit:
            // The cheat has no say for these three; the blood setting alone decides.
            return blood ? effect : 0;
        default:
            return effect;
    }
}

void KX_SpecialFX_System::MakeLocalImpactPFX(uint32_t effect, const Tavik_Vector_3& position,
                                             const Tavik_Vector_3& direction, const Tavik_Vector_3& normal,
                                             int32_t decalType, int32_t flags) {
    const uint32_t substituted = SubstituteImpactEffect(effect);
    if (substituted == 0) {
        return;
    }
    Tavik_Matrix_3x3 orientation;
    Tavik_Maths::OrientationFromDirection(orientation, normal);
    const uint32_t id = Tavik_PFX_Entity_Effect::Create(position, orientation, substituted, nullptr,
                                                        static_cast<uint16_t>(flags));
    Tavik_PFX_Entity_Effect* const created = Tavik_PFX_System::s_xHandler.GetEffect(id);
    // A refused effect takes its decal with it: the budget is there to keep busy scenes cheap.
    if (created == nullptr) {
        return;
    }
    // Mirrors the incoming direction at the surface, which needs a unit normal. Direction (1, -1,
    // 0) on normal (0, 1, 0) has a dot product of -1, so (0, 2, 0) is added and the result is (1,
    // 1, 0).
    const Tavik_Vector_3 reflected = direction - normal * (2.0f * direction.Dot(normal));
    Tavik_Maths::OrientationFromDirection(orientation, reflected);
    // The effect was created facing along the normal; the mirrored direction is added as
    // orientation 1, which can only be done once the effect exists.
    created->SetOrientation(orientation, 1);
    if (decalType != kNoDecal) {
        Tavik_Decal_System::AddDecal(position, normal, static_cast<unsigned>(decalType), 1.0f, 0.0f);
    }
}

void KX_SpecialFX_System::MakeGlobalPFX(uint32_t effect, const Tavik_Vector_3& position, const Tavik_Quat& rotation,
                                        uint32_t ownerGUID, uint16_t flags) {
    KX_Msg_GlobalPFX payload;
    payload.m_uEffect = effect;
    payload.m_xPosition = position;
    payload.m_uRotation = KX_Msg_GlobalPFX::PackRotation(rotation);
    payload.m_usFlags = flags;
    SendToOtherClients(payload, ownerGUID);
}

void KX_SpecialFX_System::MakeGlobalImpactPFX(uint32_t effect, const Tavik_Vector_3& position,
                                              const Tavik_Vector_3& direction, const Tavik_Vector_3& normal,
                                              uint32_t ownerGUID, int32_t decalType, uint16_t flags) {
    KX_Msg_GlobalImpactPFX payload;
    payload.m_uEffect = effect;
    payload.m_xPosition = position;
    Tavik_NetMsg_Data_CompressedNormal::To16Bits(direction, &payload.m_usDirection);
    Tavik_NetMsg_Data_CompressedNormal::To24Bits(normal, payload.m_aucNormal);
    payload.m_usDecalType = static_cast<uint16_t>(decalType);
    payload.m_usFlags = flags;
    SendToOtherClients(payload, ownerGUID);
}

// The result tells whether the id is handled here, not whether anything was made: a payload that
// cannot be read is still claimed, with no effect.
bool KX_SpecialFX_System::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case kMessageGlobalPFX: {
            KX_Msg_GlobalPFX payload;
            if (Tavik_MessageData::Read(*message, payload)) {
                const Tavik_Matrix_3x3 orientation = MatrixFromQuat(KX_Msg_GlobalPFX::UnpackRotation(payload.m_uRotation));
                Tavik_PFX_Entity_Effect::Create(payload.m_xPosition, orientation, payload.m_uEffect, nullptr,
                                                payload.m_usFlags);
            }
            return true;
        }
        case kMessageGlobalImpactPFX: {
            KX_Msg_GlobalImpactPFX payload;
            if (Tavik_MessageData::Read(*message, payload)) {
                Tavik_Vector_3 direction;
                Tavik_Vector_3 normal;
                Tavik_NetMsg_Data_CompressedNormal::From16Bits(payload.m_usDirection, &direction);
                Tavik_NetMsg_Data_CompressedNormal::From24Bits(payload.m_aucNormal, &normal);
                MakeLocalImpactPFX(payload.m_uEffect, payload.m_xPosition, direction, normal, payload.m_usDecalType,
                                   payload.m_usFlags);
            }
            return true;
        }
        case kMessageImpactOnObject: {
            KX_Msg_ImpactRelay payload;
            if (!Tavik_MessageData::Read(*message, payload)) {
                return true;
            }
            // The list finds nothing for 999 or an object whose removal is pending.
            const KX_ClientEntity_PhysicalObject* const object =
                KX_ClientEntity_PhysicalObject::s_xList.FindObject(payload.m_uObjectGuid);
            if (object == nullptr) {
                return true;
            }
            // The reported point is relative to the object, so it is turned and moved by the
            // object's pose on this client. The effect then lands on the object where it is now,
            // even if it has moved since the hit.
            const Tavik_Vector_3 point =
                object->GetCurrentOrientation().Transform(payload.m_xReport.m_xRelativePosition) +
                object->GetCurrentPosition();
            Tavik_Vector_3 direction;
            Tavik_Vector_3 normal;
            Tavik_NetMsg_Data_CompressedNormal::From16Bits(payload.m_xReport.m_usDirection, &direction);
            Tavik_NetMsg_Data_CompressedNormal::From16Bits(payload.m_xReport.m_usNormal, &normal);
            MakeLocalImpactPFX(payload.m_xReport.m_uEffect, point, direction, normal, kNoDecal, kObjectImpactFlags);
            return true;
        }
        case kMessageEMPBlur:
            KX_SFX_Blur::StartEMPBlur();
            return true;
        default:
            return false;
    }
}

// The direction must be of unit length, since it is multiplied by distances and used to project
// the eye onto the path.
void KX_SpecialFX_System::MakeTracer(const Tavik_Beam_Template* beamTemplate, const Tavik_Vector_3& start,
                                     const Tavik_Vector_3& direction, float tracerLength, float distance,
                                     float fadeRate) {
    if (beamTemplate == nullptr) {
        return;
    }
    // A rate of 0 asks for the template's. If that is 0 too, the rate is worked out below from the
    // distances; otherwise the beam spans the whole distance at normal speed.
    const float chosenFade = fadeRate == 0.0f ? beamTemplate->m_fFadeRate : fadeRate;
    float length = distance;
    float speedFactor = 1.0f;
    float beamFade = chosenFade;
    if (chosenFade == 0.0f) {
        if (tracerLength < distance) {
            // Faded out just as the far end has travelled the rest of the way.
            length = tracerLength;
            // With a far speed of 200, a length of 10 and a distance of 110 the rate is 200 / 100
            // = 2, so the beam fades in half a second, while its far end covers the remaining 100.
            // The strict comparison above keeps the divisor above zero.
            beamFade = beamTemplate->m_fFarSpeed / (distance - tracerLength);
        } else {
            // The target is nearer than a tracer's length: drawn whole, still, for a tenth of a second.
            speedFactor = 0.0f;
            beamFade = kStillTracerFadeRate;
        }
    }
    // No beam may come back; the fly-by sounds below are tried all the same.
    if (Tavik_Beam* const beam = Tavik_Beam_System::CreateBeam(start, start + direction * length, beamTemplate)) {
        beam->m_fSpeedFactor = speedFactor;
        beam->m_fFadeRate = beamFade;
    }

    Tavik_Vector_3 lastSound(0.0f, 0.0f, 0.0f);
    const int32_t cameras = Tavik_Camera::s_iNumberOfCameras;
    for (int32_t camera = 0; camera < cameras; ++camera) {
        Tavik_Camera::SetCurrentCamera(static_cast<uint32_t>(camera));
        const Tavik_Vector_3 eye = Tavik_Camera::s_axCameraStorage[camera].m_xPosition;
        if (!Tavik_Maths::RayIntersectsSphere(start, direction * distance, eye, kFlyByRadius, nullptr)) {
            continue;
        }
        const Tavik_Vector_3 toEye = eye - start;
        // The eye projected onto the path: for a shot from the origin along x and an eye at (30,
        // 1, 0) this is (30, 0, 0), where the sound is placed.
        const Tavik_Vector_3 nearest = start + direction * direction.Dot(toEye);
        // An eye at least as far from the start as the shot's length hears no fly-by; squares are
        // compared to spare the root.
        if (toEye.Dot(toEye) >= distance * distance) {
            continue;
        }
        // Split-screen views side by side share one sound.
        const Tavik_Vector_3 fromLast = nearest - lastSound;
        // The limit is a squared distance, so 2.0 stands for about 1.41 units. The first camera is
        // exempt, as no sound can have been placed before it.
        if (camera > 0 && fromLast.Dot(fromLast) < kFlyBySharedDistanceSquared) {
            continue;
        }
        // Two random bits must both be zero, so about one pass in four is heard.
        if (((Tavik_Random::s_xSharedGenerator.Step() >> 1) & 3) != 0) {
            continue;
        }
        // A fresh draw adds 0 to 3, choosing among four consecutive sound ids.
        const uint32_t sound = kFirstFlyBySound + ((Tavik_Random::s_xSharedGenerator.Step() >> 1) & 3);
        Tavik_Sound_System::PlayOneShotSound(sound, &nearest, kFlyByRadius, -1.0f, 1.0f, 1.0f);
        // Set only after a sound has played, so a camera that lost the draw does not silence the
        // next one.
        lastSound = nearest;
    }
}
