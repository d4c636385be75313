/*
 * Runs a pill box on the client through three states: buried until the server marks it active,
 * rising while the body plays its rise clip, then up. HandleMessage compares each update with the
 * stored state to catch the moment of waking or breaking, then passes it to the base class. Update
 * carries the rise, the cover's fade and the weapon forward, while Render places the models and
 * keeps the dust, laser and corona in step with the state. Those effects are held by handle, with
 * 0 or -1 for none.
 */
#include "game/machines/KX_ClientEntity_PillBox.h"

#include <cmath>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Maths.h"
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
#include "engine/physics/Tavik_Collision_Object.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_BoundingBox_System.h"
#include "game/fx/KX_BeamTemplates.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/machines/KX_Msg_AutomatedTurret_ClientUpdate.h"
#include "game/player/KX_GameCamera.h"
#include "game/weapons/KX_Weapon.h"

namespace {

constexpr uint32_t kBrokenEffect = 0x2C7EC6CEu;
constexpr uint32_t kCrushEffect = 0x56632819u;
constexpr uint32_t kDustEffect = 0x6E159194u;
constexpr uint32_t kDeathEffect = 0xB62712B9u;
constexpr uint32_t kWeapon = 14;
// Alpha lost per second: from 1.0 the cover is gone after two seconds.
constexpr float kCoverFade = 0.5f;
constexpr float kBoxHalfWidth = 1.5f;
// Used only when the predefined box cannot be had; LOSTest then spans from three units above the
// position down to it.
constexpr float kBoxHeight = 3.0f;
// The client body collides with this box, and LOSTest takes its height from it.
constexpr int32_t kBox = 9;
constexpr float kCoronaRadius = 0.2f;
const char* const kCoronaTexture = "\\SpecialFX\\corona_lensflare.bmp";
// The y axis points down, so up is negative y; the subtractions from y further on raise a point
// for the same reason.
const Tavik_Vector_3 kUp(0.0f, -1.0f, 0.0f);

}  // namespace

// Allocations here do not throw. A model, weapon or body that could not be made stays null, and
// the other methods test each pointer before they use it.
KX_ClientEntity_PillBox::KX_ClientEntity_PillBox() {
    m_usClassification = kClassification;
    m_pxBody = new (std::nothrow) Tavik_Animation(kBodySkin);
    if (m_pxBody != nullptr) {
        m_pxBody->StartAnim(kBodyIdle, true, false, false);
    }
    // The gun and its exposed part turn above the body: their shadows would sweep over it.
    m_pxGun = new (std::nothrow) Tavik_Animation(kGunSkin);
    if (m_pxGun != nullptr) {
        m_pxGun->StartAnim(kGunIdle, true, false, false);
        m_pxGun->m_usInstanceFlags |= Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW;
        Tavik_Animation* const part = new (std::nothrow) Tavik_Animation(kPartSkin);
        if (part != nullptr) {
            part->StartAnim(kPartIdle, true, false, false);
            part->m_usInstanceFlags |= Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW;
            // The gun owns the part once it is linked; a failed link leaves it to us.
            if (m_pxGun->LinkAnimation(part, kPartBone, true, static_cast<int>(kPartAttachment))) {
                m_pxPart = part;
            } else {
                delete part;
            }
        }
    }
    // No clip is started on the cover here: its first one is the rise, begun when the pill box
    // wakes live.
    m_pxCover = new (std::nothrow) Tavik_Animation(kCoverSkin);
    m_pxWeapon = KX_Weapon::CreateClientWeapon(kWeapon, GetGuid());
    // With a server on this machine the server's body already collides; a client-only machine needs a
    // body of its own, which blocks nothing until the pill box is up.
    if (Tavik_Network::s_pfnProject_ServerMessageHandler == nullptr) {
        // Under external control the body does not move by itself; Update puts it at the entity's
        // position each frame.
        Tavik_Dynamics_System::AllocateDynamicsBlock(m_pxClientBody, TAVIK_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
        if (m_pxClientBody != nullptr) {
            m_pxClientBody->SetCollisionObject(KX_BoundingBox_System::GetDynamicBoundingBox(kBox, 0, 999));
            m_pxClientBody->AddFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS);
        }
    }
}

// m_pxPart is left out on purpose: it is only set once the link has succeeded, and from then on
// the gun owns it, so deleting it here would free it twice.
KX_ClientEntity_PillBox::~KX_ClientEntity_PillBox() {
    ReleaseLaser();
    DestroyCorona();
    StopDust();
    // The rise sound loops, so a pill box destroyed in the middle of its rise has to end it here.
    if (m_iRiseSound != -1) {
        Tavik_Sound_System::DestroySound(m_iRiseSound);
    }
    delete m_pxCover;
    delete m_pxGun;
    delete m_pxBody;
}

KX_ClientEntity_PillBox* KX_ClientEntity_PillBox::Create(const Tavik_Message* message) {
    // Made only from an update that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_AutomatedTurret_ClientUpdate>(message)) {
        return nullptr;
    }
    KX_ClientEntity_PillBox* const pillBox = new (std::nothrow) KX_ClientEntity_PillBox();
    if (pillBox != nullptr) {
        pillBox->HandleMessage(message);
        // Taken after the first update has been handled, so it holds the orientation that update
        // left. The body, the cover and the kill move keep to it from then on, while the gun
        // follows the current yaw.
        pillBox->m_xStartOrientation = pillBox->GetCurrentOrientation();
    }
    return pillBox;
}

void KX_ClientEntity_PillBox::GetAutoTargetPosition(Tavik_Vector_3& out, uint32_t /*index*/) const {
    out = GetCurrentPosition();
    out.y -= 1.0f;
}

// The clip being played is the state itself; there is no separate flag. Starting any other clip on
// the body ends the rise, and without a body the pill box never counts as rising.
bool KX_ClientEntity_PillBox::IsRising() const {
    return m_pxBody != nullptr && m_pxBody->GetPrimaryAnimHashID() == kBodyRise;
}

Tavik_Vector_3 KX_ClientEntity_PillBox::RiseMarkerPosition() const {
    Tavik_Vector_3 marker;
    if (m_pxBody != nullptr && m_pxBody->GetMarkerLocationFromHash(kRiseMarker, &marker, nullptr, false)) {
        return GetCurrentPosition() + marker;
    }
    return GetCurrentPosition();
}

// Keeps the yaw and drops pitch and roll: an orientation of pitch 0.2 and yaw 1.0 gives a gun at
// yaw 1.0, level. The laser and corona take their direction from this matrix and stay level too.
Tavik_Matrix_3x3 KX_ClientEntity_PillBox::GunOrientation() const {
    const float yaw = KX_EmplacementOrientation::SplitEuler(GetCurrentOrientation()).y;
    return KX_EmplacementOrientation::BuildEuler(Tavik_Euler_3(0.0f, yaw, 0.0f));
}

Tavik_Vector_3 KX_ClientEntity_PillBox::MuzzlePosition(const Tavik_Matrix_3x3& gun) const {
    Tavik_Vector_3 marker;
    if (m_pxGun != nullptr && m_pxGun->GetMarkerLocationFromHash(kMuzzleMarker, &marker, nullptr, false)) {
        // The marker is in the gun's own space, so it is turned by the gun before the position is
        // added. Pass the matrix the gun is drawn with, or the laser will start away from the
        // muzzle.
        return GetCurrentPosition() + gun * marker;
    }
    return GetCurrentPosition();
}

void KX_ClientEntity_PillBox::ReleaseLaser() {
    if (m_uLaserBeam != 0) {
        Tavik_Beam_System::DeallocateBeam(m_uLaserBeam);
        // With the id cleared a second call does nothing, which matters because breaking, death, a
        // kill move and the destructor all come here. It also lets Render make a new beam when the
        // sight is wanted again.
        m_uLaserBeam = 0;
    }
}

void KX_ClientEntity_PillBox::DestroyCorona() {
    if (m_iCorona != -1) {
        Tavik_Corona_System::s_xHandler.DestroyCorona(m_iCorona);
        m_iCorona = -1;
    }
}

void KX_ClientEntity_PillBox::UpdateCorona(const Tavik_Vector_3& start, const Tavik_Vector_3& direction) {
    if (m_iCorona == -1) {
        m_iCorona = Tavik_Corona_System::s_xHandler.CreateCorona();
        Tavik_Corona* const created = Tavik_Corona_System::s_xHandler.GetCorona(m_iCorona);
        // Nothing to set up if no corona was made; while the handle is still -1 the next call
        // tries again.
        if (created == nullptr) {
            return;
        }
        created->m_iTextureIndex = Tavik_Texture_Management::AddTextureWithResetGroup(kCoronaTexture, 1, nullptr);
        created->m_fSize = kCoronaRadius;
        created->m_afColour[0] = 1.0f;
        created->m_afColour[1] = 0.2f;
        created->m_afColour[2] = 0.2f;
        created->m_uFlags = Tavik_Corona::FLAG_DIRECTIONAL | Tavik_Corona::FLAG_PLACED_BY_ATTACHMENT;
    }
    Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(m_iCorona);
    if (corona == nullptr) {
        return;
    }
    // SetPosition recomputes the module list of a corona linked to modules when it moved.
    corona->SetPosition(start);
    // Raised on every call and not just at creation, since it vouches for one frame only. When
    // Render returns early the flag is not raised.
    corona->m_uFlags |= Tavik_Corona::FLAG_UPDATED_THIS_FRAME;
    corona->m_xDirection = direction;
}

void KX_ClientEntity_PillBox::StopDust() {
    if (m_uDustEffect != 0) {
        // The effect may have ended by itself, so it is looked up and not assumed to exist; the
        // handle is cleared either way.
        if (Tavik_PFX_Entity_Effect* const dust = Tavik_PFX_System::s_xHandler.GetEffect(m_uDustEffect)) {
            dust->Stop(false);
        }
        m_uDustEffect = 0;
    }
}

// This class only reads m_ucActive, so the base call must stay last: the tests below need the
// value from before this message to tell a change from a repeat.
bool KX_ClientEntity_PillBox::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr || message->m_usID != kMessageUpdate || message->m_usClassification != kClassification) {
        return KX_ClientEntity_AutomatedTurret::HandleMessage(message);
    }
    KX_Msg_AutomatedTurret_ClientUpdate update;
    if (!Tavik_MessageData::Read(*message, update)) {
        // An update that cannot be read counts as handled: nothing changes and the base class does
        // not see it.
        return true;
    }
    // Breaking is one way. Once m_ucBroken is set this block is not entered again, and Render
    // makes no new laser or corona.
    if (update.m_aucDerived[0] != 0 && m_ucBroken == 0) {
        if (m_pxPart != nullptr) {
            m_pxPart->SetSkin(kPartBrokenSkin, false);
        }
        ReleaseLaser();
        DestroyCorona();
        // A pill box already broken when first heard of gets the broken skin but no burst, as the
        // damage was done earlier.
        if (m_ucFirstUpdate == 0) {
            Tavik_PFX_Entity_Effect::Create(MuzzlePosition(GunOrientation()), kUp, kBrokenEffect, nullptr, 15);
        }
        m_ucBroken = 1;
    }
    // An active update while m_ucActive is already set takes neither branch, so a repeated update
    // does not restart the rise.
    if (update.m_ucActive != 0 && m_ucActive == 0 && m_ucFirstUpdate != 0) {
        // Already up when first heard of: no rise, it simply blocks.
        SetClientBodyBlocks();
    } else if (update.m_ucActive != 0 && m_ucActive == 0) {
        // Woken live: the pill box rises out of the ground.
        if (m_pxBody != nullptr) {
            m_pxBody->StartAnim(kBodyRise, false, 0.0f, false, 0.0f);
        }
        if (m_pxGun != nullptr) {
            m_pxGun->StartAnim(kGunRise, false, 0.0f, false, 0.0f);
        }
        if (m_pxCover != nullptr) {
            m_pxCover->StartAnim(kCoverRise, false, 0.0f, false, 0.0f);
        }
        if (m_pxBody != nullptr) {
            // The body is updated once here, before RiseMarkerPosition reads its marker for the
            // place where the sound starts.
            m_pxBody->Update(GetCurrentPosition(), m_xStartOrientation, -1.0f, 0x32000000u);
        }
        // An earlier loop is ended before its handle is overwritten; otherwise it would play on
        // with nothing left to stop it.
        if (m_iRiseSound != -1) {
            Tavik_Sound_System::DestroySound(m_iRiseSound);
        }
        const Tavik_Vector_3 position = RiseMarkerPosition();
        m_iRiseSound = Tavik_Sound_System::PlayLoopingSound(kRiseSound, &position, -1.0f, -1.0f);
    }
    // Cleared only now, because both the broken and the active tests above depend on it.
    m_ucFirstUpdate = 0;
    return KX_ClientEntity_AutomatedTurret::HandleMessage(message);
}

bool KX_ClientEntity_PillBox::CanBeKillMovedBy(uint32_t /*playerGuid*/) const {
    return GetHealth() > 0.0f && m_ucActive != 0;
}

void KX_ClientEntity_PillBox::GetKillMovePositionAndOrientation(Tavik_Vector_3& position,
                                                                Tavik_Matrix_3x3& orientation) const {
    position = GetCurrentPosition();
    // Uses the yaw of the fixed body, not the gun's, so the kill move lines up with the bunker
    // wherever the gun is pointing.
    const float yaw = KX_EmplacementOrientation::SplitEuler(m_xStartOrientation).y;
    orientation = KX_EmplacementOrientation::BuildEuler(Tavik_Euler_3(0.0f, yaw, 0.0f));
}

void KX_ClientEntity_PillBox::SetClientBodyBlocks() {
    // There is no client body on a machine that also runs the server, and then this does nothing.
    if (m_pxClientBody != nullptr) {
        m_pxClientBody->ClearFlags(Tavik_Dynamic_Object::FLAG_IGNORE_OBJECTS);
    }
}

void KX_ClientEntity_PillBox::Update() {
    const float step = Tavik_Timers::s_fGameTime;
    if (m_pxClientBody != nullptr) {
        m_pxClientBody->SetPosition(GetCurrentPosition());
    }
    if (IsRising()) {
        // IsRising is true only with a body, so the pointer needs no test here. Starting the idle
        // clip ends the rise at once, and the weapon below already runs in this same frame.
        if (m_pxBody->HasFinished(0)) {
            m_pxBody->StartAnim(kBodyIdle, true, false, false);
            if (m_pxGun != nullptr) {
                m_pxGun->StartAnim(kGunIdle, true, false, false);
            }
            if (m_pxPart != nullptr) {
                m_pxPart->StartAnim(kPartIdle, true, false, false);
            }
            if (m_pxCover != nullptr) {
                m_ucCoverFading = 1;
            }
        } else if (m_iRiseSound != -1) {
            Tavik_Sound_System::SetSoundPosition(m_iRiseSound, RiseMarkerPosition(),
                                                 Tavik_Sound_System::s_b3dSoundEQDefault);
        }
    }
    if (m_ucCoverFading != 0 && m_pxCover != nullptr) {
        // With a step of 0.02 the alpha drops from 1.0 to 0.99. The stored value may fall below
        // zero on the last step, so only the value handed to the model is clamped.
        m_fCoverAlpha -= kCoverFade * step;
        m_pxCover->SetAlpha(std::fmin(1.0f, std::fmax(0.0f, m_fCoverAlpha)), false);
        if (m_fCoverAlpha <= 0.0f) {
            delete m_pxCover;
            // Render and the destructor both look at this pointer, so it is cleared along with the
            // delete.
            m_pxCover = nullptr;
            m_ucCoverFading = 0;
        }
    }
    // The body's clip marks the break-through with an event bit. The mask picks out that bit
    // whatever else the frame reports.
    if (m_pxBody != nullptr && (m_pxBody->GetFlagsForLastFrame(0) & kEmergeEvent) != 0) {
        Tavik_PFX_Entity_Effect::Create(GetCurrentPosition(), kUp, kCrushEffect, nullptr, 15);
        KX_CameraShake::StartForAllPlayers(0.035f, 30.0f, 0.5f, GetGuid(), 100.0f);
        if (m_iRiseSound != -1) {
            Tavik_Sound_System::DestroySound(m_iRiseSound);
            // The grinding stops at the break-through, before the clip ends. The cleared handle
            // keeps the rising branch above from moving a destroyed sound.
            m_iRiseSound = -1;
        }
        SetClientBodyBlocks();
    }
    if (m_ucActive != 0 && !IsRising() && m_pxWeapon != nullptr) {
        m_pxWeapon->Update();
        // The weapon takes the full current orientation, pitch included, unlike the gun model,
        // which takes only the yaw.
        m_pxWeapon->SetPositionAndOrientation(GetCurrentPosition(), GetCurrentOrientation());
    }
    Tavik_Entity::Update();
}

void KX_ClientEntity_PillBox::MakeDead() {
    // With no health left the pill box is already dead, and a further call must not create a
    // second death effect.
    if (GetHealth() <= 0.0f) {
        return;
    }
    KX_ClientEntity_AutomatedTurret::MakeDead();
    ReleaseLaser();
    DestroyCorona();
    Tavik_Vector_3 position = GetCurrentPosition();
    position.y -= 0.75f;
    m_uDeathEffect = Tavik_PFX_Entity_Effect::Create(position, kUp, kDeathEffect, nullptr, 15);
}

bool KX_ClientEntity_PillBox::LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) {
    if (input == nullptr || output == nullptr || m_ucActive == 0) {
        return false;
    }
    const Tavik_Vector_3 position = GetCurrentPosition();
    Tavik_Bounding_Box box;
    box.minX = position.x - kBoxHalfWidth;
    box.maxX = position.x + kBoxHalfWidth;
    // Box 9's height, its width narrowed to the bunker's.
    const Tavik_Collision_Object* const predefined = KX_BoundingBox_System::GetDynamicBoundingBox(kBox, 0, 999);
    // Without the predefined box, a pill box at y 10 is tested from y 7 to y 10.
    box.minY = position.y + (predefined != nullptr ? predefined->GetBoundingBox().minY : -kBoxHeight);
    box.maxY = position.y + (predefined != nullptr ? predefined->GetBoundingBox().maxY : 0.0f);
    box.minZ = position.z - kBoxHalfWidth;
    box.maxZ = position.z + kBoxHalfWidth;
    float distance = 0.0f;
    // output comes in with the nearest hit so far. If that is 12 away, a box met at 15 is refused
    // without testing the models, while one met at 8 goes on.
    if (!Tavik_Maths::RayIntersectsBoundingBox(input->m_xOrigin, input->m_xDirection, box, &distance, nullptr, nullptr,
                                               nullptr) ||
        distance >= output->m_fDistance) {
        return false;
    }
    if ((input->m_uOptions & Tavik_LOS_InputData::OPTION_COARSE) != 0) {
        output->m_uEntityGUID = GetGuid();
        output->m_fDistance = distance;
        output->m_iPart = 0;
        output->m_bHitEnvironment = false;
        return true;
    }
    bool hit = false;
    if (m_pxBody != nullptr && m_pxBody->LOSTest(position, m_xStartOrientation, input, output)) {
        hit = true;
    }
    // Tested even after the body was hit, since the gun may be nearer along the ray. Both tests
    // get the same output, and each model the orientation Render draws it with.
    if (m_pxGun != nullptr && m_pxGun->LOSTest(position, GunOrientation(), input, output)) {
        hit = true;
    }
    if (hit) {
        output->m_uEntityGUID = GetGuid();
        output->m_bHitEnvironment = false;
    }
    return hit;
}

// Each early return marks a state: buried draws nothing, a kill move draws nothing here and drops
// the laser, rising shows models and dust without a sight, and broken or dead shows everything but
// the sight.
void KX_ClientEntity_PillBox::Render() {
    if (m_ucActive == 0) {
        return;
    }
    if (IsKillMoveParticipant()) {
        ReleaseLaser();
        return;
    }
    const Tavik_Vector_3 position = GetCurrentPosition();
    const Tavik_Matrix_3x3 gun = GunOrientation();
    if (m_pxBody != nullptr) {
        m_pxBody->Update(position, m_xStartOrientation, -1.0f, 0);
    }
    if (m_pxCover != nullptr) {
        m_pxCover->Update(position, m_xStartOrientation, -1.0f, 0);
    }
    if (m_pxGun != nullptr) {
        m_pxGun->Update(position, gun, -1.0f, 0);
    }
    if (IsRising()) {
        const Tavik_Vector_3 dustPosition = RiseMarkerPosition();
        Tavik_PFX_Entity_Effect* const dust =
            m_uDustEffect != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(m_uDustEffect) : nullptr;
        // Covers both the first frame of the rise and an effect that ended early; otherwise the
        // running one follows the marker.
        if (dust == nullptr) {
            m_uDustEffect = Tavik_PFX_Entity_Effect::Create(dustPosition, Tavik_Vector_3(0.0f, 1.0f, 0.0f), kDustEffect,
                                                            nullptr, 0x2F);
        } else {
            dust->SetPosition(dustPosition, false);
        }
        return;
    }
    StopDust();
    if (m_pxWeapon != nullptr) {
        m_pxWeapon->Render();
    }
    if (GetHealth() <= 0.0f || m_ucBroken != 0) {
        return;
    }
    // Column 2 is the gun's z axis, the way the sight points. It is normalised so that
    // kLaserLength gives the true length of the beam.
    Tavik_Vector_3 direction = gun.GetColumn(2);
    direction.Normalise();
    const Tavik_Vector_3 start = MuzzlePosition(gun);
    Tavik_Beam* beam = m_uLaserBeam != 0 ? Tavik_Beam_System::GetBeamByID(m_uLaserBeam) : nullptr;
    if (beam == nullptr) {
        // CreateBeam wants an end point while SetPositions below wants a direction and a length;
        // both describe the same line of six units.
        beam = Tavik_Beam_System::CreateBeam(start, start + direction * kLaserLength,
                                             &KX_BeamTemplates::s_axTemplates[KX_BeamTemplates::PILL_BOX]);
        if (beam != nullptr) {
            m_uLaserBeam = beam->m_uID;
            // Without fading, one beam can be kept and moved from frame to frame.
            beam->m_fFadeRate = 0.0f;
        }
    } else {
        beam->SetPositions(start, direction, kLaserLength);
    }
    UpdateCorona(start, direction);
}
