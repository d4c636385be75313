/*
 * Turns the server's updates into what a player sees and hears of the launcher, where state 0 is
 * hidden, 1 armed and 2 launched. HandleMessage takes the state and starts the burst, Update moves
 * the animations from emerge to idle to launch to spent, and Render places the head, the dust and
 * the overlay. The animation now playing counts as much as m_uState, because a state can run ahead
 * of it. The first update is treated apart from later ones. The sound, the dust, the beams and the
 * light are held by id or handle in their own systems.
 */
#include "game/machines/KX_ClientEntity_DecapLauncher.h"

#include <cmath>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment_Corona.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/fx/Tavik_Beam_System.h"
#include "engine/fx/Tavik_Corona_System.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/net/Tavik_Network.h"
#include "engine/physics/Tavik_Dynamic_Object.h"
#include "engine/physics/Tavik_Dynamics_System.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/physics/Tavik_Module_Handler.h"
#include "engine/physics/Tavik_Module_System.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/fx/KX_BeamTemplates.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/machines/KX_ServerEntity_DecapLauncher.h"
#include "game/player/KX_GameCamera.h"
#include "game/weapons/KX_Weapon_GrenadeLauncher.h"
#include "game/weapons/KX_Weapon_VizazLauncher.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr uint32_t kDisabledEffect = 0x2C7EC6CEu;
constexpr uint32_t kCrushEffect = 0x56632819u;
constexpr uint32_t kDustEffect = 0x6E159194u;
constexpr uint32_t kDeathEffects[2] = {0x88519D58u, 0xB62712B9u};
// The stored step between neighbouring beams, 0.11 radians over nineteen gaps.
constexpr float kFanStep = 0.00578947f;
constexpr float kSweepSpeed = 0.1f;
constexpr float kOverlayFade = 0.5f;
constexpr const char* kLightTexture = "\\SpecialFX\\corona_brightspot.bmp";
constexpr float kLightSize = 0.4f;
constexpr uint32_t kBox = 9;

Tavik_Matrix_3x3 AboutY(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Tavik_Matrix_3x3(c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c);
}

bool HasFinished(const Tavik_Animation& animation) { return animation.HasFinished(0); }

}  // namespace

// Each allocation may come back null and the launcher is still made, with less to show; the other
// methods test these pointers before use for that reason.
KX_ClientEntity_DecapLauncher::KX_ClientEntity_DecapLauncher() {
    m_usClassification = kClassification;
    m_pxMainAnimation = new (std::nothrow) Tavik_Animation(kMainSkin);
    if (m_pxMainAnimation != nullptr) {
        m_pxMainAnimation->StartAnim(kIdleAnimation, true, false, false);
        Tavik_Animation* const head = new (std::nothrow) Tavik_Animation(kHeadSkin);
        if (head != nullptr) {
            head->StartAnim(kHeadAnimation, true, false, false);
            auto* const attachment = new (std::nothrow) Tavik_AnimationAttachment_Animation(head, true);
            if (attachment == nullptr) {
                delete head;
            } else {
                attachment->SetID(static_cast<int>(kHeadAttachment));
                // A link that fails deletes the attachment but not the head it carried (the head would
                // have died with the body it hung on).
                if (!attachment->LinkAttachment(m_pxMainAnimation, kHeadMarker, true)) {
                    delete head;
                } else {
                    MakeHeadLight(*head);
                }
            }
        }
    }
    m_pxOverlay = new (std::nothrow) Tavik_Animation(kOverlaySkin);
    // With a server on this machine its body already collides; a client-only machine needs one of its own,
    // inert until the launcher has burst out of the ground.
    if (Tavik_Network::s_pfnProject_ServerMessageHandler == nullptr) {
        Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxClientBody, TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
        if (m_pxClientBody != nullptr) {
            m_pxClientBody->SetCollisionObject(KX_BoundingBox_System::GetDynamicBoundingBox(kBox, 0, 999));
            m_pxClientBody->AddFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
        }
    }
}

// Hangs a corona on the head's own light marker; without the marker, a corona or an attachment the
// head stays dark. Once the corona exists, each failure has to give it back.
void KX_ClientEntity_DecapLauncher::MakeHeadLight(Tavik_Animation& head) {
    if (!head.HasMarker(kLightMarker)) {
        return;
    }
    int handle = Tavik_Corona_System::s_xHandler.CreateCorona();
    Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(handle);
    if (corona == nullptr) {
        return;
    }
    corona->m_iTextureIndex = Tavik_Texture_Management::AddTextureWithResetGroup(kLightTexture, 1, nullptr);
    corona->m_fSize = kLightSize;
    corona->m_afColour[0] = 0.0f;
    corona->m_afColour[1] = 0.5f;
    corona->m_afColour[2] = 1.0f;
    corona->m_uFlags &= ~Tavik_Corona::FLAG_IGNORES_DISTANCE;
    // Hidden until the launcher is armed.
    corona->m_uFlags |= Tavik_Corona::FLAG_PLACED_BY_ATTACHMENT | Tavik_Corona::FLAG_HIDDEN;
    auto* const attachment = new (std::nothrow) Tavik_AnimationAttachment_Corona(handle, true);
    if (attachment == nullptr) {
        Tavik_Corona_System::s_xHandler.DestroyCorona(handle);
        return;
    }
    attachment->SetID(static_cast<int>(kLightAttachment));
    if (!attachment->LinkAttachment(&head, kLightMarker, true)) {
        // A link that fails deletes the attachment, which would leave its corona behind.
        Tavik_Corona_System::s_xHandler.DestroyCorona(handle);
    }
}

// Walks from the body to the head attachment, its model, the light attachment and last the corona,
// and gives null at the first gap. No pointer is kept, so once the head has been deleted on
// disabling a caller gets null and not a dangling corona.
Tavik_Corona* KX_ClientEntity_DecapLauncher::GetHeadLight() const {
    Tavik_AnimationAttachment* const head =
        m_pxMainAnimation != nullptr ? m_pxMainAnimation->GetAttachmentByID(static_cast<int>(kHeadAttachment))
                                     : nullptr;
    Tavik_Animation* const headModel = head != nullptr ? head->GetAttachedAnimation() : nullptr;
    auto* const light = headModel != nullptr ? dynamic_cast<Tavik_AnimationAttachment_Corona*>(
                                                   headModel->GetAttachmentByID(static_cast<int>(kLightAttachment)))
                                             : nullptr;
    return light != nullptr ? Tavik_Corona_System::s_xHandler.GetCorona(light->m_iCoronaHandle) : nullptr;
}

void KX_ClientEntity_DecapLauncher::ShowHeadLight() {
    if (Tavik_Corona* const light = GetHeadLight()) {
        light->m_uFlags &= ~Tavik_Corona::FLAG_HIDDEN;
    }
}

void KX_ClientEntity_DecapLauncher::MakeBodySolid() {
    if (m_pxClientBody != nullptr) {
        m_pxClientBody->ClearFlags(Tavik_Dynamic_Object::FLAG_INACTIVE);
    }
}

// Sound, dust and beams would outlast the launcher, so each is released by its handle. The lists
// hold this pointer, so they must be left before the memory goes; m_bListed tells whether they
// were joined.
KX_ClientEntity_DecapLauncher::~KX_ClientEntity_DecapLauncher() {
    delete m_pxOverlay;
    delete m_pxMainAnimation;
    if (m_iEmergeSound != -1) {
        Tavik_Sound_System::DestroySound(m_iEmergeSound);
    }
    if (m_uDustEffect != 0) {
        if (Tavik_PFX_Entity_Effect* const dust = Tavik_PFX_System::s_xHandler.GetEffect(m_uDustEffect)) {
            dust->Stop(false);
        }
    }
    FreeBeams();
    if (m_bListed) {
        RemoveFromUpdateableList();
        KX_Weapon_VizazLauncher::s_xVizazTargetList.Remove(this);
        KX_Weapon_GrenadeLauncher::s_xGrenadeLauncherTargetList.Remove(this);
        KX_HUD_Radar::RemoveFromRadarList(this);
    }
}

KX_ClientEntity_DecapLauncher* KX_ClientEntity_DecapLauncher::Create(const Tavik_Message* message) {
    // Made only from an update that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_DecapLauncher_ClientUpdate>(message)) {
        return nullptr;
    }
    KX_ClientEntity_DecapLauncher* const launcher = new (std::nothrow) KX_ClientEntity_DecapLauncher();
    if (launcher != nullptr) {
        // m_ucFirstUpdate is still 1 here, so a launcher that is already armed appears without the
        // burst and its sound.
        launcher->HandleMessage(message);
    }
    return launcher;
}

void KX_ClientEntity_DecapLauncher::GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t /*index*/) const {
    out = GetCurrentPosition();
    // The body stands towards smaller y, so this aims one unit up from its base, within the
    // three-unit box that LOSTest uses.
    out.y -= 1.0f;
}

// A launcher that has launched (state 2) gives no blip, although it stays on the radar list.
bool KX_ClientEntity_DecapLauncher::ShouldRenderBlip() const {
    return m_uState == 1 && GetHealth() > 0.0f && GetInvisibleFlags() == 0;
}

Tavik_Vector_3 KX_ClientEntity_DecapLauncher::EmergeSoundPosition() const {
    Tavik_Vector_3 marker;
    if (m_pxMainAnimation != nullptr &&
        m_pxMainAnimation->GetMarkerLocationFromHash(kEmergeSoundMarker, &marker, nullptr, false)) {
        return GetCurrentPosition() + marker;
    }
    return GetCurrentPosition();
}

// Zeroing the ids and m_ucBeamsExist together keeps them in step: UpdateBeams makes a whole new
// fan when the flag is clear, and would otherwise go on using ids that have been given back.
void KX_ClientEntity_DecapLauncher::FreeBeams() {
    for (uint32_t& beam : m_auBeams) {
        Tavik_Beam_System::DeallocateBeam(beam);
        beam = 0;
    }
    m_ucBeamsExist = 0;
}

// A launcher that goes back to state 0 and is armed again comes through here twice, and the flag
// keeps it from being listed twice. Nothing takes it off again before the destructor.
void KX_ClientEntity_DecapLauncher::JoinLists() {
    if (m_bListed) {
        return;
    }
    m_bListed = true;
    AddToUpdateableList();
    KX_Weapon_VizazLauncher::s_xVizazTargetList.AddToList(this);
    KX_Weapon_GrenadeLauncher::s_xGrenadeLauncherTargetList.AddToList(this);
    KX_HUD_Radar::s_xRadarList.AddToList(this);
}

// The order matters: the disabled flag and the state are compared with the old members before
// these are overwritten, and m_ucFirstUpdate is cleared after both tests have seen it.
bool KX_ClientEntity_DecapLauncher::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr || message->m_usID != KX_Msg_DecapLauncher_ClientUpdate::kMessageID) {
        return KX_ClientEntity_PhysicalObject::HandleMessage(message);
    }
    KX_Msg_DecapLauncher_ClientUpdate update;
    if (!Tavik_MessageData::Read(*message, update)) {
        return true;
    }
    m_fLaunchRange = update.m_fLaunchRange;
    // Disabling goes one way: m_ucDisabled is set once, and a later update that says 0 does not
    // bring the head back.
    if (m_ucDisabled == 0 && update.m_ucDisabled != 0) {
        // The head goes, the light with it, and the beams.
        if (m_pxMainAnimation != nullptr) {
            if (Tavik_AnimationAttachment* const head =
                    m_pxMainAnimation->GetAttachmentByID(static_cast<int>(kHeadAttachment))) {
                // Unlinking deletes the attachment but leaves the head model it carried to us.
                Tavik_Animation* const headModel = head->GetAttachedAnimation();
                head->UnlinkAttachment(true);
                delete headModel;
            }
        }
        // Once disabled, Update no longer calls UpdateBeams, so a fan left here would stand still
        // in the air.
        FreeBeams();
        Tavik_Vector_3 marker;
        // A launcher already disabled when first heard of shows no burst. The marker is relative
        // to the body, so it is turned by the orientation and then moved to the position.
        if (m_ucFirstUpdate == 0 && m_pxMainAnimation != nullptr &&
            m_pxMainAnimation->GetMarkerLocationFromHash(kHeadMarker, &marker, nullptr, false)) {
            Tavik_PFX_Entity_Effect::Create(GetCurrentPosition() + GetCurrentOrientation() * marker,
                                            Tavik_Vector_3(0.0f, -1.0f, 0.0f), kDisabledEffect, nullptr, 15);
        }
        m_ucDisabled = 1;
    }
    // A state from outside that names none of the three is taken as hidden.
    const uint32_t state = update.m_uState <= 2 ? update.m_uState : 0;
    // A step straight from 0 to 2 counts too: seen live, the emerge animation plays through, idle
    // follows, and Update starts the launch on a later call.
    if (m_uState == 0 && state != 0) {
        if (m_ucFirstUpdate != 0) {
            // Already armed when this client first heard of it: up, lit and solid at once.
            ShowHeadLight();
            MakeBodySolid();
        } else {
            // Arming seen live: the machine bursts out of the ground.
            if (m_pxOverlay != nullptr) {
                m_pxOverlay->StartAnim(kOverlayAnimation, false, false, false);
            }
            if (m_pxMainAnimation != nullptr) {
                m_pxMainAnimation->StartAnim(kEmergeAnimation, false, false, false);
                // Updated here because EmergeSoundPosition reads a marker of this animation just
                // below, before Render has had a chance to update it.
                m_pxMainAnimation->Update(GetCurrentPosition(), GetCurrentOrientation(), -1.0f, 0x32000000u);
            }
            // A grind left from an earlier burst is ended first, or its handle would be
            // overwritten and the loop could no longer be stopped.
            if (m_iEmergeSound != -1) {
                Tavik_Sound_System::DestroySound(m_iEmergeSound);
            }
            const Tavik_Vector_3 position = EmergeSoundPosition();
            m_iEmergeSound = Tavik_Sound_System::PlayLoopingSound(kEmergeSound, &position, -1.0f, -1.0f);
        }
        JoinLists();
    }
    m_uState = state;
    ProcessClientUpdate(&update.m_xPhysical, message->m_fTime, true);
    if (m_ucFirstUpdate != 0) {
        m_ucFirstUpdate = 0;
        // A random share of a full turn, so that launchers made together do not turn their heads
        // in step; a draw of 0.25 gives about 1.571 radians.
        m_fHeadPhase = kTwoPi * Tavik_Random::s_xSharedGenerator.GetUniformFloat();
    }
    // The physical object's own handling sees the update too, as it sees every message.
    KX_ClientEntity_PhysicalObject::HandleMessage(message);
    return true;
}

void KX_ClientEntity_DecapLauncher::MakeDead() {
    // With health already at zero or below, a repeated call must not play the death effects again.
    if (GetHealth() <= 0.0f) {
        return;
    }
    Tavik_ClientEntity_PhysicalObject::MakeDead();
    Tavik_Vector_3 position = GetCurrentPosition();
    position.y -= 0.75f;
    for (uint32_t effect : kDeathEffects) {
        Tavik_PFX_Entity_Effect::Create(position, Tavik_Vector_3(0.0f, -1.0f, 0.0f), effect, nullptr, 15);
    }
}

// The distance in output is the nearest hit so far, and a box hit at or beyond it is dropped
// before the model is tried. Up to that point output is untouched, so a nearer hit found earlier
// survives.
bool KX_ClientEntity_DecapLauncher::LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) {
    if (input == nullptr || output == nullptr || m_uState == 0) {
        return false;
    }
    const Tavik_Vector_3 position = GetCurrentPosition();
    Tavik_Bounding_Box box;
    box.minX = position.x - 1.5f;
    box.maxX = position.x + 1.5f;
    box.minY = position.y - 3.0f;
    box.maxY = position.y;
    box.minZ = position.z - 1.5f;
    box.maxZ = position.z + 1.5f;
    float distance = 0.0f;
    if (!Tavik_Maths::RayIntersectsBoundingBox(input->m_xOrigin, input->m_xDirection, box, &distance, nullptr, nullptr,
                                               nullptr) ||
        distance >= output->m_fDistance) {
        return false;
    }
    if ((input->m_uOptions & Tavik_LOS_InputData::OPTION_COARSE) != 0) {
        output->m_uEntityGUID = GetGuid();
        output->m_fDistance = distance;
        output->m_iPart = 0;
        output->m_iSubPart = 0;
        output->m_bHitEnvironment = false;
        return true;
    }
    if (m_pxMainAnimation == nullptr || !m_pxMainAnimation->LOSTest(position, GetCurrentOrientation(), input, output)) {
        return false;
    }
    output->m_uEntityGUID = GetGuid();
    output->m_iPart = 0;
    output->m_bHitEnvironment = false;
    return true;
}

// The speed falls away from the middle, from 0.1 radians per unit of time at 0 to 0.075 at the
// limit. Past the limit the angle is mirrored and the direction flips: moving up to 0.13 gives
// 0.25 - 0.13 = 0.12, now going down. One mirroring is enough as long as a step covers no more
// than 0.25 radians.
float KX_ClientEntity_DecapLauncher::Sweep(float angle, uint8_t& towardsNegative, float step) {
    const float sign = towardsNegative != 0 ? -1.0f : 1.0f;
    angle += (1.0f - 2.0f * std::fabs(angle)) * kSweepSpeed * sign * step;
    if (std::fabs(angle) > kSweepLimit) {
        towardsNegative = towardsNegative != 0 ? 0 : 1;
        angle = 2.0f * kSweepLimit * sign - angle;
    }
    return angle;
}

void KX_ClientEntity_DecapLauncher::UpdateBeams() {
    Tavik_Vector_3 location;
    Tavik_Matrix_3x3 markerOrientation;
    if (m_pxMainAnimation == nullptr ||
        !m_pxMainAnimation->GetMarkerLocationFromHash(kLightMarker, &location, &markerOrientation, false)) {
        return;
    }
    const Tavik_Vector_3 position = GetCurrentPosition();
    const Tavik_Matrix_3x3 orientation = GetCurrentOrientation();
    const Tavik_Matrix_3x3 light = orientation * markerOrientation;
    const Tavik_Vector_3 origin = position + orientation * location;
    const float reach = 1.1f * m_fLaunchRange;
    // Launchers spread their visibility tests over eight frames by their GUIDs.
    if ((Tavik_Timers::s_uFrameNumber & 7u) == (GetGuid() & 7u)) {
        // A launcher with GUID 13 tests on frames 5, 13 and 21, as 13 & 7 is 5; in between the
        // last answer holds. m_ucBeamsVisible starts at 0, so a newly armed launcher may wait some
        // frames for its fan.
        Tavik_Bounding_Box box;
        box.minX = origin.x - reach;
        box.maxX = origin.x + reach;
        box.minY = origin.y - 0.25f;
        box.maxY = position.y + 0.05f;
        box.minZ = origin.z - reach;
        box.maxZ = origin.z + reach;
        m_ucBeamsVisible = Tavik_Module_System::s_xHandler.DoesBBIntersectLinkedInModule(box) ? 1 : 0;
    }
    if (m_ucBeamsVisible == 0) {
        if (m_ucBeamsExist != 0) {
            FreeBeams();
        }
        return;
    }
    if (m_ucBeamsExist == 0) {
        for (uint32_t index = 0; index < kNumBeams; ++index) {
            Tavik_Beam* const beam = Tavik_Beam_System::CreateBeam(
                Tavik_Vector_3(0.0f, 0.0f, 0.0f), Tavik_Vector_3(1.0f, 0.0f, 0.0f),
                &KX_BeamTemplates::s_axTemplates[KX_BeamTemplates::DECAP_LAUNCHER]);
            // A beam that could not be had keeps id 0. The flag below is set regardless, so the
            // gap stays until FreeBeams has run and a new fan is made.
            if (beam != nullptr) {
                m_auBeams[index] = beam->m_uID;
                beam->m_fFarRadiusFactor = 5.0f;
                beam->m_fLife = 1.0f - 0.99f * static_cast<float>(index) / static_cast<float>(kNumBeams);
            }
        }
        m_ucBeamsExist = 1;
    }
    // Column 2 is the direction a beam at angle 0 takes, so the beams share a start set 0.2 units
    // back from the light.
    const Tavik_Vector_3 start = origin - light.GetColumn(2) * 0.2f;
    const float sign = m_ucSweepDirection != 0 ? -1.0f : 1.0f;
    m_fSweepAngle = Sweep(m_fSweepAngle, m_ucSweepDirection, Tavik_Timers::s_fGameTime);
    float angle = m_fSweepAngle;
    // The other beams are laid out behind the first, against the direction it had before this
    // step, so the fan trails the sweep.
    float turn = -sign;
    for (uint32_t index = 0; index < kNumBeams; ++index) {
        if (Tavik_Beam* const beam = Tavik_Beam_System::GetBeamByID(m_auBeams[index])) {
            beam->SetPositions(start, light * Tavik_Vector_3(0.0f, -std::sin(angle), std::cos(angle)), reach);
        }
        float next = angle + (1.0f - 2.0f * std::fabs(angle)) * kFanStep * turn;
        // It is the beam just placed that is tested, so one may stand slightly past the limit
        // before the fan folds back: with turn at 1, a beam at 0.124 is followed by one at about
        // 0.1284 and then by one at about 0.1173, with turn now at -1.
        if (std::fabs(angle) > kSweepLimit) {
            next = 2.0f * kSweepLimit * turn - next;
            turn = -turn;
        }
        angle = next;
    }
}

void KX_ClientEntity_DecapLauncher::Update() {
    Tavik_Entity::Update();
    if (m_pxClientBody != nullptr) {
        m_pxClientBody->SetPosition(GetCurrentPosition());
    }
    const float step = Tavik_Timers::s_fGameTime;
    if (m_pxMainAnimation != nullptr) {
        // Read once for the whole call, so an animation started below is acted on at the next
        // call: emerge gives way to idle in one, and a waiting launch starts in the next at the
        // earliest.
        const uint32_t playing = m_pxMainAnimation->GetPrimaryAnimHashID();
        if (playing == kEmergeAnimation) {
            if (HasFinished(*m_pxMainAnimation)) {
                m_pxMainAnimation->StartAnim(kIdleAnimation, true, false, false);
                ShowHeadLight();
                if (m_pxOverlay != nullptr) {
                    m_ucOverlayFading = 1;
                }
            } else if (m_iEmergeSound != -1) {
                Tavik_Sound_System::SetSoundPosition(m_iEmergeSound, EmergeSoundPosition(),
                                                     Tavik_Sound_System::s_b3dSoundEQDefault);
            }
        } else if (m_uState != 2 && m_ucDisabled == 0) {
            m_fHeadPhase = Tavik_Maths::WrapAngle(m_fHeadPhase + kHeadSpeed * step, 0.0f);
            UpdateBeams();
        }
        // Waiting for idle lets the emerge animation finish and starts the launch once, since the
        // launch animation then replaces idle. The beams are freed here because UpdateBeams is not
        // called in state 2.
        if (m_uState == 2 && playing == kIdleAnimation) {
            m_pxMainAnimation->StartAnim(kLaunchAnimation, false, false, false);
            FreeBeams();
        } else if (playing == kLaunchAnimation && HasFinished(*m_pxMainAnimation)) {
            m_pxMainAnimation->StartAnim(kSpentAnimation, true, false, false);
        }
    }
    // From 1.0, at 0.5 per unit of time, the overlay is gone after two units and is then deleted;
    // Render tests for the null pointer this leaves.
    if (m_ucOverlayFading != 0 && m_pxOverlay != nullptr) {
        m_fOverlayAlpha -= kOverlayFade * step;
        if (m_fOverlayAlpha <= 0.0f) {
            delete m_pxOverlay;
            m_pxOverlay = nullptr;
            m_ucOverlayFading = 0;
        } else {
            m_pxOverlay->SetAlpha(m_fOverlayAlpha, false);
        }
    }
    // In a burst seen live this event in the animation, not the message, decides when the launcher
    // breaks through; until then a client-only body stays inactive. The sound's handle goes back
    // to -1 so that the destructor does not destroy it a second time.
    if (m_pxMainAnimation != nullptr && (m_pxMainAnimation->GetFlagsForLastFrame(0) & kEmergeEvent) != 0) {
        Tavik_PFX_Entity_Effect::Create(GetCurrentPosition(), Tavik_Vector_3(0.0f, -1.0f, 0.0f), kCrushEffect, nullptr,
                                        15);
        KX_CameraShake::StartForAllPlayers(0.035f, 30.0f, 0.5f, GetGuid(), 100.0f);
        if (m_iEmergeSound != -1) {
            Tavik_Sound_System::DestroySound(m_iEmergeSound);
            m_iEmergeSound = -1;
        }
        MakeBodySolid();
    }
}

void KX_ClientEntity_DecapLauncher::Render() {
    if (m_uState == 0 || m_pxMainAnimation == nullptr) {
        return;
    }
    const Tavik_Vector_3 position = GetCurrentPosition();
    const Tavik_Matrix_3x3 orientation = GetCurrentOrientation();
    const uint32_t playing = m_pxMainAnimation->GetPrimaryAnimHashID();
    Tavik_Matrix_3x3 markerOrientation;
    Tavik_AnimationAttachment* const head = m_pxMainAnimation->GetAttachmentByID(static_cast<int>(kHeadAttachment));
    if (head != nullptr &&
        m_pxMainAnimation->GetMarkerLocationFromHash(kHeadMarker, nullptr, &markerOrientation, false)) {
        // Set before the Update below, so that the new facing is in place when the body is drawn.
        // The turn is applied last, in the marker's own frame, so the head spins about the
        // marker's y axis whichever way the body stands.
        head->SetWorldRelativeOrientation(orientation * markerOrientation * AboutY(m_fHeadPhase));
    }
    m_pxMainAnimation->Update(position, orientation, -1.0f, 0);
    if (playing == kEmergeAnimation) {
        const Tavik_Vector_3 dustPosition = EmergeSoundPosition();
        Tavik_PFX_Entity_Effect* const dust =
            m_uDustEffect != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(m_uDustEffect) : nullptr;
        if (dust == nullptr) {
            m_uDustEffect =
                Tavik_PFX_Entity_Effect::Create(dustPosition, Tavik_Vector_3(0.0f, 1.0f, 0.0f), kDustEffect, nullptr, 0x2F);
        } else {
            dust->SetPosition(dustPosition, false);
        }
    } else if (m_uDustEffect != 0) {
        if (Tavik_PFX_Entity_Effect* const dust = Tavik_PFX_System::s_xHandler.GetEffect(m_uDustEffect)) {
            dust->Stop(false);
        }
        m_uDustEffect = 0;
    }
    if (m_pxOverlay != nullptr) {
        m_pxOverlay->Update(position, orientation, -1.0f, 0x40000000u);
    }
}
