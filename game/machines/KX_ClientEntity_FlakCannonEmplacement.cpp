/*
 * Runs the client's picture of a two-barrelled emplacement: a low-detail chain of tripod, body and
 * barrels, a separate high-detail body with its own barrels, and a gunner figure copied from
 * whoever holds the gun. HandleInput sets the old aim aside before the base class handles input,
 * and Update then plays the barrel animations, flips the barrel index and feeds both aims to the
 * turning sounds. Render poses the low-detail chain, and RenderLate draws the high-detail body on
 * the tripod's top marker. The muzzle and camera queries read the same aim and markers, so they
 * follow what is drawn.
 */
#include "game/machines/KX_ClientEntity_FlakCannonEmplacement.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment_Animation.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/animation/Tavik_Hierarchy_System.h"
#include "engine/core/Tavik_Bounding_Box.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_SortedRender.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/machines/KX_EmplacementOrientation.h"
#include "game/machines/KX_EmplacementTurningSound.h"
#include "game/machines/KX_Msg_GunEmplacement.h"
#include "game/vehicles/KX_AttachedModel.h"
#include "game/weapons/KX_Weapon.h"

Tavik_Hashed_List<KX_ClientEntity_FlakCannonEmplacement> KX_ClientEntity_FlakCannonEmplacement::s_xList(4);

namespace {

using FlakAngles = KX_EmplacementOrientation;

// The line-of-sight box: 5 either side, from the base up to 4 above it (y grows downwards).
const Tavik_Vector_3 kFlakBoxLow(-5.0f, -4.0f, -5.0f);
// For a gun at y = 10 the box spans y = 6 to y = 10, so nothing below the base is covered.
const Tavik_Vector_3 kFlakBoxHigh(5.0f, 0.0f, 5.0f);
// Where the platform sits under a gun that rides a parent, in the gun's yaw frame.
const Tavik_Vector_3 kFlakPlatformOffset(0.2f, 0.3f, 0.8f);
// The physical-object flag that asks for no shadow.
constexpr uint32_t kFlakNoShadowBit = 0x1;

// Makes one model already playing the rest animation. It returns null when the allocation fails,
// so every user of a part has to allow for a missing one.
Tavik_Animation* MakeFlakPart(const char* skin) {
    Tavik_Animation* const part = new (std::nothrow) Tavik_Animation(skin);
    if (part != nullptr) {
        part->StartAnim(KX_ClientEntity_FlakCannonEmplacement::kRestAnim, true, true, false);
    }
    return part;
}

// Takes the result of a lookup as it comes: a missing attachment is skipped. The orientation is in
// world space, so the caller passes a complete frame and not one relative to the parent part.
void OrientFlakPart(Tavik_AnimationAttachment* attachment, const Tavik_Matrix_3x3& orientation) {
    if (attachment != nullptr) {
        attachment->SetWorldRelativeOrientation(orientation);
    }
}

}  // namespace

// Two model chains are built, but members keep just their roots, the tripod and the high-detail
// body. The hung parts are found again by marker through GetBody, GetBarrels and
// GetHighDetailBarrels, so the markers used here and there must agree.
KX_ClientEntity_FlakCannonEmplacement::KX_ClientEntity_FlakCannonEmplacement(const Tavik_Message& message)
    : KX_ClientEntity_GunEmplacement(message, kClassification) {
    m_pxPlatform = MakeFlakPart(kPlatformSkin);
    m_pxTripod = MakeFlakPart(kTripodSkin);
    Tavik_Animation* const body = MakeFlakPart(kBodySkin);
    KX_AttachedModel::Hang(body, MakeFlakPart(kBarrelsSkin), kBarrelMount, kBarrelMount);
    KX_AttachedModel::Hang(m_pxTripod, body, kTripodTop, kTripodTop);

    m_pxGunner = new (std::nothrow) Tavik_Animation(kGunnerSkin);
    if (m_pxGunner != nullptr) {
        m_pxGunner->StartAnim(kGunnerPose, true, false, false);
        // The attachment is made once and stays unlinked until TakeFocus hangs it on the body. Its
        // ID is what TakeFocus later searches for to see whether the gunner is already in place.
        m_pxGunnerAttachment = new (std::nothrow) Tavik_AnimationAttachment_Animation(m_pxGunner, false);
        if (m_pxGunnerAttachment != nullptr) {
            m_pxGunnerAttachment->SetID(static_cast<int>(kGunnerAttachment));
        }
    }

    m_pxHighBody = MakeFlakPart(kHighBodySkin);
    KX_AttachedModel::Hang(m_pxHighBody, MakeFlakPart(kHighBarrelsSkin), kBarrelMount, kBarrelMount);

    s_xList.AddToList(this);
    // The create message clamped the aim: that is where it rests, not a turn.
    m_xPreviousAim = m_xAimAngles;
}

KX_ClientEntity_FlakCannonEmplacement::~KX_ClientEntity_FlakCannonEmplacement() {
    s_xList.Remove(this);
    // The gunner is let go of first: his attachment and figure are this object's, not the body's.
    if (m_pxGunnerAttachment != nullptr) {
        m_pxGunnerAttachment->UnlinkAttachment();
    }
    // The attachment still names the gunner as what it carries: it goes before him, and both before the
    // parts they hung on.
    delete m_pxGunnerAttachment;
    delete m_pxGunner;
    delete m_pxPlatform;
    delete m_pxTripod;
    delete m_pxHighBody;
    m_pxPlatform = nullptr;
    m_pxTripod = nullptr;
    m_pxHighBody = nullptr;
    m_pxGunner = nullptr;
    m_pxGunnerAttachment = nullptr;
    // Destruction does not pass through ReturnFocus, so a gun removed while it is turning has to
    // end both sounds here.
    Tavik_Sound_System::DestroySound(m_iYawSound);
    Tavik_Sound_System::DestroySound(m_iPitchSound);
}

// Null has two causes here: a message that does not read whole, or a failed allocation. The new
// object enters s_xList in its constructor, so it can be found by GUID as soon as this returns.
KX_ClientEntity_FlakCannonEmplacement* KX_ClientEntity_FlakCannonEmplacement::Create(const Tavik_Message* message) {
    // Made only from a create message that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_GunEmplacement_Create>(message)) {
        return nullptr;
    }
    return new (std::nothrow) KX_ClientEntity_FlakCannonEmplacement(*message);
}

// ---- Parts and frames ---------------------------------------------------------------------------------

Tavik_Animation* KX_ClientEntity_FlakCannonEmplacement::GetBody() const {
    return KX_AttachedModel::FindModel(m_pxTripod, kTripodTop);
}

// The barrels hang on the body, not directly on the tripod, so this counts on the search going
// down through the chain. Render relies on the same when it looks up the barrel mount.
Tavik_Animation* KX_ClientEntity_FlakCannonEmplacement::GetBarrels() const {
    return KX_AttachedModel::FindModel(m_pxTripod, kBarrelMount);
}

Tavik_Animation* KX_ClientEntity_FlakCannonEmplacement::GetHighDetailBarrels() const {
    return KX_AttachedModel::FindModel(m_pxHighBody, kBarrelMount);
}

// The attachment exists from construction on, so having one says nothing about a gunner being
// shown; having a parent does.
bool KX_ClientEntity_FlakCannonEmplacement::IsGunnerLinked() const {
    return m_pxGunnerAttachment != nullptr && m_pxGunnerAttachment->m_pxParent != nullptr;
}

// The aim without its pitch, applied on top of the base orientation. An aim of (0.3, 1.2, 0) turns
// the base by (0, 1.2, 0), so parts using this frame swing sideways with the gun but do not tip
// with the barrels.
Tavik_Matrix_3x3 KX_ClientEntity_FlakCannonEmplacement::GetYawFrame() const {
    return m_xBaseOrientation * FlakAngles::BuildEuler(Tavik_Euler_3(0.0f, m_xAimAngles.y, m_xAimAngles.z));
}

Tavik_Matrix_3x3 KX_ClientEntity_FlakCannonEmplacement::GetFullFrame() const {
    return m_xBaseOrientation * FlakAngles::BuildEuler(m_xAimAngles);
}

// Splits the current orientation into angles and keeps the heading alone, dropping pitch and roll.
// Unlike GetYawFrame it does not multiply by the base orientation, so the body stays level even
// where the base is tilted.
Tavik_Matrix_3x3 KX_ClientEntity_FlakCannonEmplacement::GetHeadingFrame() const {
    const Tavik_Euler_3 current = FlakAngles::SplitEuler(GetCurrentOrientation());
    return FlakAngles::BuildEuler(Tavik_Euler_3(0.0f, current.y, 0.0f));
}

// ---- Messages -----------------------------------------------------------------------------------------

bool KX_ClientEntity_FlakCannonEmplacement::HandleMessage(const Tavik_Message* message) {
    if (message != nullptr && message->m_usID == KX_Msg_GunEmplacement_ClientUpdate::kMessageID) {
        // Only a whole update says whether the server's gun casts a shadow.
        KX_Msg_GunEmplacement_ClientUpdate update;
        if (Tavik_MessageData::Read(*message, update)) {
            // Flags of 0x5 contain the bit and switch the shadow off; 0x4 leaves it on. An update
            // that fails to read keeps the last known setting. Render turns this into the tripod's
            // and platform's render flags.
            m_bNoShadow = (update.m_xFocus.m_xPhysical.m_uPhysicalObjectFlags & kFlakNoShadowBit) != 0;
        }
    }
    // The base class goes first because a create message can set the aim. Copying the aim earlier
    // would leave a difference behind that the turning sounds would take for movement.
    const bool handled = KX_ClientEntity_GunEmplacement::HandleMessage(message);
    if (message != nullptr && message->m_usID == kMessageCreate) {
        m_xPreviousAim = m_xAimAngles;
    }
    return handled;
}

// ---- Holder -------------------------------------------------------------------------------------------

void KX_ClientEntity_FlakCannonEmplacement::TakeHoldersLook(uint32_t userGuid) {
    // With no holder, an unknown GUID or an actor without a figure, the gunner keeps the look he
    // had. The gunner himself must exist: TakeFocus checks that before calling.
    KX_ClientEntity_Actor* const actor =
        userGuid != kHolderNone ? KX_ClientEntity_Actor::s_xList.FindObject(userGuid) : nullptr;
    const Tavik_Animation* const look = actor != nullptr ? actor->GetPosableAnimation() : nullptr;
    if (look == nullptr) {
        return;
    }
    // The figure is reused from holder to holder, so the previous one's attachments and one-shot
    // animations are cleared before the new look is copied in.
    m_pxGunner->UnlinkAllAnimations(true);
    m_pxGunner->RemoveAllOneShotAnims();
    m_pxGunner->Copy(look, true, false, true);
    // What the holder carries in his right hand (his own gun) stays with him.
    const Tavik_Hierarchy_Skin* const skin = m_pxGunner->GetSkin();
    int32_t hand = -1;
    if (skin != nullptr && skin->GetMarkerPointIndex(kHandRightMarker, hand)) {
        // Each pass unlinks one item, so the next lookup finds the next one until the hand is
        // empty. An attachment whose parent is some other model ends the loop, since it is not the
        // gunner's to remove.
        while (Tavik_AnimationAttachment* const carried = m_pxGunner->GetAttachmentFromMarkerIndex(hand)) {
            if (carried->m_pxParent != m_pxGunner) {
                break;
            }
            carried->UnlinkAttachment(true);
        }
    }
    // The pose is started again because the figure has just been overwritten with the holder's.
    m_pxGunner->StartAnim(kGunnerPose, true, false, false);
}

bool KX_ClientEntity_FlakCannonEmplacement::TakeFocus(uint32_t userGuid) {
    if (m_pxGunner != nullptr) {
        TakeHoldersLook(userGuid);
        Tavik_Animation* const body = GetBody();
        // The search by ID keeps the gunner from being linked a second time when focus is taken
        // again with no ReturnFocus in between.
        if (body != nullptr && m_pxGunnerAttachment != nullptr &&
            body->GetAttachmentByID(static_cast<int>(kGunnerAttachment)) == nullptr) {
            m_pxGunnerAttachment->LinkAttachment(body, kGunnerAttachment, false);
        }
    }
    return KX_ClientEntity_GunEmplacement::TakeFocus(userGuid);
}

void KX_ClientEntity_FlakCannonEmplacement::ReturnFocus() {
    KX_ClientEntity_GunEmplacement::ReturnFocus();
    // The gunner is unlinked but not deleted, so the next TakeFocus can dress and hang the same
    // figure again.
    if (m_pxGunnerAttachment != nullptr) {
        m_pxGunnerAttachment->UnlinkAttachment();
    }
    Tavik_Sound_System::DestroySound(m_iYawSound);
    Tavik_Sound_System::DestroySound(m_iPitchSound);
}

void KX_ClientEntity_FlakCannonEmplacement::ResetOrientation() {
    KX_ClientEntity_GunEmplacement::ResetOrientation();
    // A gun turned back on release is not turning: without this a freed gun would hum for ever.
    m_xPreviousAim = m_xAimAngles;
}

void KX_ClientEntity_FlakCannonEmplacement::HandleInput() {
    // Must come before the base class handles input. Taken afterwards, the old and new aim would
    // be equal and the turn would go unheard; with a yaw going from 0.50 to 0.54, the sounds see a
    // change of 0.04.
    m_xPreviousAim = m_xAimAngles;
    KX_ClientEntity_GunEmplacement::HandleInput();
    // Pulling the trigger breaks off a reload.
    if (m_pxWeapon != nullptr && m_pxWeapon->IsReloading() && m_pxWeapon->HasFlag(KX_Weapon::FLAG_PRIMARY_FIRE)) {
        m_pxWeapon->RequestAbortReload();
    }
}

// ---- Frame --------------------------------------------------------------------------------------------

void KX_ClientEntity_FlakCannonEmplacement::UpdateBarrelAnims(Tavik_Animation* barrels, uint32_t fireAnimBarrel0,
                                                              uint32_t fireAnimBarrel1) const {
    if (barrels == nullptr) {
        return;
    }
    const bool firing = m_pxWeapon != nullptr && m_pxWeapon->IsFiring();
    // Three cases: a round just fired starts that barrel's animation, firing between rounds leaves
    // the running animation alone, and a gun no longer firing blends back to rest. The check of
    // the current animation keeps the rest animation from being restarted every frame.
    if (firing && m_pxWeapon->HasFlag(KX_Weapon::FLAG_ROUND_FIRED_LAST)) {
        barrels->StartAnim(m_uBarrelIndex == 0 ? fireAnimBarrel0 : fireAnimBarrel1, false, false, false);
    } else if (!firing && barrels->GetPrimaryAnimHashID() != kRestAnim) {
        barrels->StartAnim(kRestAnim, true, kBarrelRestTween, false, 0.0f);
    }
}

void KX_ClientEntity_FlakCannonEmplacement::Update() {
    if (LeavesUpdateToHolder()) {
        return;
    }
    // The barrels show the round of the previous frame, on the barrel that frame's flip chose.
    UpdateBarrelAnims(GetBarrels(), kFireAnimBarrel0, kFireAnimBarrel1);
    if (UseHighDetailMesh()) {
        UpdateBarrelAnims(GetHighDetailBarrels(), kHighFireAnimBarrel0, kHighFireAnimBarrel1);
    }
    KX_ClientEntity_GunEmplacement::Update();
    // The flip follows the base update. Starting from index 0, a fired round makes it 1, so
    // GetMuzzleFlashPosition gives the muzzle of barrel 1 from here on, and the next Update plays
    // that barrel's animation if the flag still stands.
    if (m_pxWeapon != nullptr && m_pxWeapon->HasFlag(KX_Weapon::FLAG_ROUND_FIRED_LAST)) {
        m_uBarrelIndex = m_uBarrelIndex == 0 ? 1u : 0u;
    }
    UpdateTurningSounds();
}

// Works on the difference between the aim HandleInput set aside and the present one. The two
// handles live on between frames, which is why ReturnFocus and the destructor have to end the
// sounds.
void KX_ClientEntity_FlakCannonEmplacement::UpdateTurningSounds() {
    KX_EmplacementTurningSound::UpdateYawAndPitch(m_iYawSound, m_iPitchSound, m_xPreviousAim, m_xAimAngles,
                                                  m_fHorizontalRate, m_fVerticalRate, GetCurrentPosition(),
                                                  {kYawSound, 1.0f, 0.8f}, {kPitchSound, 0.5f, 0.9f});
}

// ---- Drawing ------------------------------------------------------------------------------------------

void KX_ClientEntity_FlakCannonEmplacement::Render() {
    if (!ShouldRender()) {
        return;
    }
    // With the holder's camera current the high-detail test below holds exactly for a local holder.
    MakeHolderCameraCurrent();
    if (m_pxTripod != nullptr) {
        const uint32_t flags = m_bNoShadow ? kNoShadowRenderFlags : 0u;
        const bool highDetail = UseHighDetailMesh();
        // Undoes what RenderLate did to the tripod. If the holder's GUID stayed on it, his view
        // would go on leaving out the low-detail gun after the high-detail one was no longer
        // drawn.
        if (!highDetail) {
            m_pxTripod->m_uOwnerGUID = GetGuid();
        }
        // The attachments get their orientations before the tripod is updated, because that update
        // poses the whole chain with them.
        Tavik_AnimationAttachment* const body = KX_AttachedModel::Find(m_pxTripod, kTripodTop);
        Tavik_AnimationAttachment* const barrels = KX_AttachedModel::Find(m_pxTripod, kBarrelMount);
        const Tavik_Vector_3 position = GetCurrentPosition();
        if (RidesParent()) {
            const Tavik_Matrix_3x3 yawFrame = GetYawFrame();
            OrientFlakPart(body, yawFrame);
            OrientFlakPart(m_pxGunnerAttachment, yawFrame);
            OrientFlakPart(barrels, GetFullFrame());
            // The platform is drawn just for a gun riding a parent, and not in high detail. With
            // an unturned yaw frame and the gun at (10, 5, 20) it lands at (10.2, 5.3, 20.8),
            // slightly below the gun as y grows downwards.
            if (!highDetail && m_pxPlatform != nullptr) {
                m_pxPlatform->Update(position + yawFrame * kFlakPlatformOffset, yawFrame, -1.0f, flags);
            }
            m_pxTripod->Update(position, yawFrame, -1.0f, flags);
        } else {
            // On the ground the body follows the heading, the barrels the whole aimed orientation.
            const Tavik_Matrix_3x3 heading = GetHeadingFrame();
            OrientFlakPart(body, heading);
            OrientFlakPart(m_pxGunnerAttachment, heading);
            OrientFlakPart(barrels, GetCurrentOrientation());
            // On the ground the tripod keeps the base orientation, so its legs stand still while
            // the body and barrels turn above them.
            m_pxTripod->Update(position, m_xBaseOrientation, -1.0f, flags);
        }
    }
    KX_ClientEntity_GunEmplacement::Render();
}

void KX_ClientEntity_FlakCannonEmplacement::RenderLate() {
    if (!UseHighDetailMesh() || m_pxHighBody == nullptr) {
        return;
    }
    const Tavik_Matrix_3x3 yawFrame = GetYawFrame();
    Tavik_Vector_3 seat = GetCurrentPosition();
    if (m_pxTripod != nullptr) {
        Tavik_Vector_3 top;
        // The marker is read relative to the tripod, then turned and moved into the world. With
        // the gun at (10, 5, 20), an unturned yaw frame and a top of (0, -1, 0), the seat is (10,
        // 4, 20). If the marker cannot be read, the gun's own position serves.
        if (m_pxTripod->GetMarkerLocationFromHash(kTripodTop, &top, nullptr, false)) {
            seat = GetCurrentPosition() + yawFrame * top;
        }
        // From now on the holder's own view leaves out the low-detail gun and its gunner.
        m_pxTripod->m_uOwnerGUID = m_uHolderGUID;
    }
    // This switch is global, so it is set just around this draw and cleared below; left on, it
    // would affect whatever is rendered next.
    Tavik_Hierarchy_System::s_bJustRenderForCurCam = true;
    OrientFlakPart(KX_AttachedModel::Find(m_pxHighBody, kBarrelMount), GetCurrentOrientation());
    Tavik_SortedRender::Start();
    m_pxHighBody->Update(seat, yawFrame, -1.0f, 0);
    Tavik_SortedRender::End();
    Tavik_Hierarchy_System::s_bJustRenderForCurCam = false;
}

// ---- Points the weapon and the camera use ----------------------------------------------------------------

void KX_ClientEntity_FlakCannonEmplacement::GetMuzzleFlashPosition(Tavik_Vector_3& position, uint32_t /*barrel*/,
                                                                   Tavik_Matrix_3x3* orientation) const {
    // The barrel index decides, not the weapon's muzzle index.
    const uint32_t muzzle = m_uBarrelIndex == 0 ? kMuzzleBarrel0 : kMuzzleBarrel1;
    const Tavik_Matrix_3x3 mountFrame = RidesParent() ? GetYawFrame() : m_xBaseOrientation;
    const bool highDetail = UseHighDetailMesh();
    const Tavik_Animation* const model = highDetail ? m_pxHighBody : m_pxTripod;
    if (model == nullptr) {
        return;
    }
    Tavik_Vector_3 origin = GetCurrentPosition();
    // The high-detail body is not hung on the tripod, so its markers count from its own root and
    // the origin has to move up to the tripod's top. In low detail the tripod itself is searched,
    // and its markers already count from the gun's position.
    if (highDetail && m_pxTripod != nullptr) {
        Tavik_Vector_3 top;
        Tavik_Matrix_3x3 topOrientation;
        if (m_pxTripod->GetMarkerLocationFromHash(kTripodTop, &top, &topOrientation, false)) {
            origin = GetCurrentPosition() + mountFrame * top;
            // Stands as the answer if the muzzle marker is not found below; otherwise the muzzle's
            // own orientation replaces it.
            if (orientation != nullptr) {
                *orientation = mountFrame * topOrientation;
            }
        }
    }
    Tavik_Vector_3 offset;
    Tavik_Matrix_3x3 markerOrientation;
    // Without the muzzle marker the position is left as the caller passed it in, so callers should
    // set it to something usable first.
    if (!model->GetMarkerLocationFromHash(muzzle, &offset, &markerOrientation, false)) {
        return;
    }
    const Tavik_Matrix_3x3 yawFrame = GetYawFrame();
    position = origin + yawFrame * offset;
    if (orientation != nullptr) {
        *orientation = yawFrame * markerOrientation;
    }
}

void KX_ClientEntity_FlakCannonEmplacement::GetCameraPivotPosition(Tavik_Vector_3& out) const {
    Tavik_Vector_3 top;
    if (m_pxTripod != nullptr && !m_pxTripod->GetMarkerLocationFromHash(kTripodTop, &top, nullptr, false)) {
        // Not posed yet: pose it once without drawing it.
        m_pxTripod->Update(GetCurrentPosition(), RidesParent() ? GetYawFrame() : m_xBaseOrientation, -1.0f,
                           kPoseOnlyRenderFlags);
        // If even the posed tripod lacks the marker, a zero offset puts the pivot at the gun's own
        // position.
        if (!m_pxTripod->GetMarkerLocationFromHash(kTripodTop, &top, nullptr, false)) {
            top = Tavik_Vector_3();
        }
    }
    out = GetCurrentPosition() + GetYawFrame() * top;
}

// ---- Line of sight --------------------------------------------------------------------------------------

bool KX_ClientEntity_FlakCannonEmplacement::LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) {
    if (input == nullptr || output == nullptr) {
        return false;
    }
    const Tavik_Vector_3 centre = GetCurrentPosition();
    const LOSBoxStep step =
        LOSTestBox(input, output, Tavik_Bounding_Box(centre + kFlakBoxLow, centre + kFlakBoxHigh), 0);
    // The box settles most of the question cheaply: anything but TestModel ends the test here, and
    // just Answered counts as a hit.
    if (step != LOSBoxStep::TestModel) {
        return step == LOSBoxStep::Answered;
    }
    if (RidesParent()) {
        const Tavik_Matrix_3x3 yawFrame = GetYawFrame();
        // Both parts are tested: the tripod may lie nearer than the platform.
        const bool platform = LOSTestPart(m_pxPlatform, centre + yawFrame * kFlakPlatformOffset, yawFrame, input, output);
        const bool tripod = LOSTestPart(m_pxTripod, centre, yawFrame, input, output);
        return platform || tripod;
    }
    // A gun on the ground has no platform drawn in Render, so none is tested, and the tripod is
    // tested in the base orientation it is drawn with.
    return LOSTestPart(m_pxTripod, centre, m_xBaseOrientation, input, output);
}
