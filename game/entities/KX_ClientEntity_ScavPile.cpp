/*
 * Runs the client side of a searchable salvage pile: its flies, their glows, the buzz and the use
 * by a player. Create messages set the salvage amount, and that amount drives the rest: while it
 * is above zero the flies hover and the pile can be used, and at zero Update sends visible flies
 * away and then hides them. Use credits the inventory and passes the use on, but leaves the amount
 * alone until a create message changes it. Whether flies are shown, and whether distance alone hid
 * them, is shared state that Update, Render and the message handler all go through.
 */
#include "game/entities/KX_ClientEntity_ScavPile.h"

#include <cmath>
#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment_Corona.h"
#include "engine/core/Tavik_Euler_3.h"
#include "engine/core/Tavik_Maths.h"
#include "engine/core/Tavik_Random.h"
#include "engine/entity/Tavik_Hashed_List.h"
#include "engine/fx/Tavik_Corona_System.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "engine/text/Tavik_LocalisedText.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_ClientEntity_Actor.h"
#include "game/core/KX_Game_Core.h"
#include "game/entities/KX_ClientEntity_MP_Pickup.h"
#include "game/entities/KX_Msg_ScavPile_Create.h"
#include "game/hud/KX_HUD_Radar.h"
#include "game/player/KX_ClientActor_Player.h"
#include "game/player/KX_Player_Dazidi.h"

namespace {

constexpr const char* kGlowTexture = "\\SpecialFX\\Corona.bmp";
// The flag word bits of a fly: no projected shadow, static lighting.
constexpr uint16_t kFlyInstanceFlags =
    Tavik_Animation::INSTANCE_NO_PROJECTED_SHADOW | Tavik_Animation::INSTANCE_STATIC_LIGHTING;
// The corona flag that switches a glow off with its fly.
constexpr uint32_t kGlowOff = 0x80000000u;

uint32_t Draw() { return Tavik_Random::s_xSharedGenerator.Step(); }

// [0, 1) from the top 31 bits of a draw.
float UnitDraw() { return static_cast<float>(Draw() >> 1) / 2147483648.0f; }

}  // namespace

// The flies are made before the message is handled, because handling it may call SetRenderFlies,
// which walks the fly arrays. A pile that starts out empty thus has its flies and glows switched
// off before the first frame.
KX_ClientEntity_ScavPile::KX_ClientEntity_ScavPile(const Tavik_Message& message)
    : KX_ClientEntity_UsableStaticObject(message, kClassification) {
    MakeFlies();
    AddToUpdateableList();
    KX_HUD_Radar::s_xRadarList.AddToList(this);
    HandleMessage(&message);
}

KX_ClientEntity_ScavPile::~KX_ClientEntity_ScavPile() {
    // Only the animations are deleted one by one, since each owns its glow; for the glows just the
    // pointer array is freed. If the arrays could not be had, the count is 0 and the loop does
    // nothing.
    for (uint32_t fly = 0; fly < m_uNumFlies; ++fly) {
        delete m_ppxFlyAnims[fly];
    }
    delete[] m_ppxFlyAnims;
    delete[] m_ppxFlyGlows;
    delete[] m_pxFlyOffsets;
    delete[] m_pxFlyOrientations;
    Tavik_Sound_System::DestroySound(m_iBuzzSound);
    RemoveFromUpdateableList();
    KX_HUD_Radar::RemoveFromRadarList(this);
}

KX_ClientEntity_ScavPile* KX_ClientEntity_ScavPile::Create(const Tavik_Message* message) {
    // Made only from a create message that reads whole: one too short or refused makes nothing.
    if (!Tavik_MessageData::ReadsWhole<KX_Msg_ScavPile_Create>(message)) {
        return nullptr;
    }
    return new (std::nothrow) KX_ClientEntity_ScavPile(*message);
}

void KX_ClientEntity_ScavPile::MakeFlies() {
    // Two random bits are added to the minimum, giving 2 to 5 flies. A draw of 6, for example,
    // becomes 3 after the shift, and 2 + 3 makes 5. Changing the mask or the minimum must keep the
    // result within kMaxFlies.
    const uint32_t count = kMinFlies + ((Draw() >> 1) & 3u);
    m_ppxFlyAnims = new (std::nothrow) Tavik_Animation*[count];
    m_ppxFlyGlows = new (std::nothrow) Tavik_AnimationAttachment_Corona*[count];
    m_pxFlyOffsets = new (std::nothrow) Tavik_Vector_3[count];
    m_pxFlyOrientations = new (std::nothrow) Tavik_Matrix_3x3[count];
    if (m_ppxFlyAnims == nullptr || m_ppxFlyGlows == nullptr || m_pxFlyOffsets == nullptr ||
        m_pxFlyOrientations == nullptr) {
        // Without its arrays the pile has no flies; everything else works.
        delete[] m_ppxFlyAnims;
        delete[] m_ppxFlyGlows;
        delete[] m_pxFlyOffsets;
        delete[] m_pxFlyOrientations;
        m_ppxFlyAnims = nullptr;
        m_ppxFlyGlows = nullptr;
        m_pxFlyOffsets = nullptr;
        m_pxFlyOrientations = nullptr;
        return;
    }
    for (uint32_t fly = 0; fly < count; ++fly) {
        Tavik_Animation* const animation = new (std::nothrow) Tavik_Animation(kFlySkin);
        if (animation == nullptr) {
            break;
        }
        m_ppxFlyAnims[fly] = animation;
        m_ppxFlyGlows[fly] = nullptr;
        // The count grows with each fly made, not up front. If a later allocation fails, the slots
        // past the count hold uninitialised pointers, and every loop over the flies stops before
        // them.
        m_uNumFlies = fly + 1;

        int coronaHandle = Tavik_Corona_System::s_xHandler.CreateCorona();
        // Without a corona the fly simply stays unlit: its glow slot is already null, and the code
        // that fades or switches glows checks for that.
        if (Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(coronaHandle)) {
            corona->m_iTextureIndex = Tavik_Texture_Management::AddTextureWithResetGroup(kGlowTexture, 1, nullptr);
            corona->m_fSize = kGlowSize;
            corona->m_afColour[0] = 0.0f;
            corona->m_afColour[1] = kGlowGreen;
            corona->m_afColour[2] = kGlowBlue;
            Tavik_AnimationAttachment_Corona* const glow =
                new (std::nothrow) Tavik_AnimationAttachment_Corona(coronaHandle, true);
            if (glow != nullptr && glow->LinkAttachment(animation, kFlyGlowMarker, true)) {
                m_ppxFlyGlows[fly] = glow;
            } else {
                // A glow that found no marker is deleted by the link and would leave its corona behind.
                Tavik_Corona_System::s_xHandler.DestroyCorona(coronaHandle);
            }
        }

        animation->StartAnim(kFlyLoopAnim, true, false, false);
        // A random starting point in the loop keeps the flies from moving in step.
        animation->SetTimer(UnitDraw(), 0);
        animation->m_usInstanceFlags |= kFlyInstanceFlags;

        // A point in the unit ball away from its centre, pushed out to a length in [0.5, 1.0), and never
        // below the pile (y points down).
        Tavik_Vector_3 offset;
        float lengthSquared = 0.0f;
        // Points shorter than 0.1 are drawn again so that Normalise has a usable length, and
        // points outside the unit ball are rejected so that directions are not biased towards the
        // corners of the cube.
        do {
            offset.x = 2.0f * UnitDraw() - 1.0f;
            offset.y = 2.0f * UnitDraw() - 1.0f;
            offset.z = 2.0f * UnitDraw() - 1.0f;
            lengthSquared = offset.LengthSquared();
        } while (lengthSquared < 0.01f || lengthSquared > 1.0f);
        offset.Normalise();
        // For example, (0.3, 0.4, 0) normalises to (0.6, 0.8, 0). With a draw of 0.5 the length
        // becomes 0.75, giving (0.45, 0.6, 0), and the flip below turns y into -0.6, which is
        // above the pile.
        offset *= 0.5f + 0.5f * UnitDraw();
        if (offset.y > 0.0f) {
            offset.y = -offset.y;
        }
        m_pxFlyOffsets[fly] = offset;

        // Facing the pile's centre, level.
        Tavik_Matrix_3x3 facing;
        Tavik_Maths::OrientationFromDirection(facing, -offset);
        Tavik_Euler_3 angles;
        angles.FromMatrix(facing);
        // The first angle is replaced by zero, which takes out the tilt towards the pile that a
        // fly above it would otherwise have.
        m_pxFlyOrientations[fly] = OrientationFromEuler(Tavik_Vector_3(0.0f, angles.y, angles.z));
    }
}

// ---- Messages -----------------------------------------------------------------------------------------------

bool KX_ClientEntity_ScavPile::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    if (message->m_usID != kMessageCreate) {
        return KX_ClientEntity_UsableStaticObject::HandleMessage(message);
    }
    KX_Msg_ScavPile_Create create;
    // If the read fails, the salvage amount stays as it was and the steps below act on that old
    // value.
    if (Tavik_MessageData::Read(*message, create)) {
        ProcessPileCreateMessage(create, message->m_fTime);
    }
    // Emptied on the server (by this machine's use or another's): the flies' buzz ends with the salvage.
    if (m_uSalvage == 0) {
        Tavik_Sound_System::DestroySound(m_iBuzzSound);
    }
    if (m_uSalvage != 0) {
        SetRenderFlies(true, false);
    } else if (!m_bCreateMessageSeen) {
        SetRenderFlies(false, false);
    }
    m_bCreateMessageSeen = true;
    return true;
}

void KX_ClientEntity_ScavPile::ProcessPileCreateMessage(const KX_Msg_ScavPile_Create& data, float time) {
    m_uSalvage = data.m_uSalvage;
    ProcessCreateMessage(&data.m_xUsable, time);
}

// ---- Flies --------------------------------------------------------------------------------------------------

void KX_ClientEntity_ScavPile::SetRenderFlies(bool on, bool byDistance) {
    // Nothing is restarted when the state already matches, so repeated create messages do not make
    // the flies jump. A hide for another reason than distance still clears the distance mark,
    // after which Update no longer brings the flies back.
    if (on == m_bFliesShown) {
        if (m_bFliesHiddenByDistance && !byDistance) {
            m_bFliesHiddenByDistance = false;
        }
        return;
    }
    m_bFliesShown = on;
    m_bFliesHiddenByDistance = byDistance;
    for (uint32_t fly = 0; fly < m_uNumFlies; ++fly) {
        if (on) {
            // Showing again starts from a clean state: the loop replaces whatever animation was
            // last played, and full alpha undoes an earlier fade.
            m_ppxFlyAnims[fly]->StartAnim(kFlyLoopAnim, true, false, false);
            m_ppxFlyAnims[fly]->SetTimer(UnitDraw(), 0);
            m_ppxFlyAnims[fly]->SetAlpha(1.0f, false);
        }
        // The glow is switched through its corona's flag, since skipping the fly in Render does
        // not change the corona.
        if (m_ppxFlyGlows[fly] != nullptr) {
            if (Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(m_ppxFlyGlows[fly]->m_iCoronaHandle)) {
                corona->m_uFlags = on ? (corona->m_uFlags & ~kGlowOff) : (corona->m_uFlags | kGlowOff);
            }
        }
    }
}

// The glow colour is computed from the base constants each time, not from the current colour, so
// calling this every frame does not compound the fade. At alpha 0.5 green is 0.195 and blue 0.24.
void KX_ClientEntity_ScavPile::SetFlyAlpha(uint32_t fly, float alpha) {
    m_ppxFlyAnims[fly]->SetAlpha(alpha, false);
    if (m_ppxFlyGlows[fly] != nullptr) {
        if (Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(m_ppxFlyGlows[fly]->m_iCoronaHandle)) {
            corona->m_afColour[0] = 0.0f;
            corona->m_afColour[1] = kGlowGreen * alpha;
            corona->m_afColour[2] = kGlowBlue * alpha;
        }
    }
}

void KX_ClientEntity_ScavPile::Update() {
    KX_ClientEntity_StaticObject::Update();
    const Tavik_Vector_3 position = GetCurrentPosition();
    // Once searched here the buzz is not started again while the server's emptying is on its way.
    if (IsUsableActive() && m_uSalvage != 0 && m_iBuzzSound == -1 && !m_bSearched) {
        m_iBuzzSound = Tavik_Sound_System::PlayLoopingSound(kBuzzSound, &position, -1.0f, -1.0f);
    }
    const float distanceSquared = position.SqdDistanceTo(Tavik_Camera::s_axCameraStorage[0].m_xPosition);
    if (distanceSquared >= kFlyHideDistanceSquared) {
        // Flies already hidden for another reason are not marked as hidden by distance here,
        // because SetRenderFlies returns early. Walking away from an emptied pile and back
        // therefore does not revive them.
        SetRenderFlies(false, true);
        return;
    }
    if (!m_bFliesShown && m_bFliesHiddenByDistance) {
        SetRenderFlies(true, false);
    }
    if (!m_bFliesShown) {
        return;
    }
    const float distance = distanceSquared > 1e-15f ? std::sqrt(distanceSquared) : 0.0f;
    // At 19.25 m this gives 1 - 0.75 / 1.5 = 0.5. Nearer than 18.5 m it exceeds 1 and is capped
    // below; it cannot reach zero or less, as 20 m and beyond has already returned.
    const float fade = 1.0f - (distance - kFlyFadeStart) / kFlyFadeLength;
    const float alpha = fade < 1.0f ? fade : 1.0f;
    // Starts true only if there are flies, and one fly that is still hovering or in flight clears
    // it.
    bool allFinished = m_uNumFlies != 0;
    for (uint32_t fly = 0; fly < m_uNumFlies; ++fly) {
        float flyAlpha = alpha;
        if (m_uSalvage != 0) {
            // With the pile empty, the first pass starts the flight away and later passes,
            // recognising that animation by its hash, follow its timer instead of starting it
            // again.
            allFinished = false;
        } else if (m_ppxFlyAnims[fly]->GetPrimaryAnimHashID() != kFlyAwayAnim) {
            m_ppxFlyAnims[fly]->StartAnim(kFlyAwayAnim, false, true, false);
            allFinished = false;
        } else {
            const float timer = m_ppxFlyAnims[fly]->GetTimer(0);
            if (timer < 1.0f) {
                allFinished = false;
                if (timer > kFlyAwayFadeStart) {
                    // The factor 4 is 1 / (1 - 0.75), so the fade runs from full at the start
                    // point to zero at the end; at timer 0.9 it is 0.4. It must change together
                    // with kFlyAwayFadeStart. The distance fade is multiplied in.
                    flyAlpha = alpha * 4.0f * (1.0f - timer);
                }
            }
        }
        SetFlyAlpha(fly, flyAlpha);
    }
    if (allFinished) {
        // Hidden without the distance mark, so the check above does not show them again on a later
        // frame.
        SetRenderFlies(false, false);
    }
}

void KX_ClientEntity_ScavPile::Render() {
    KX_ClientEntity_UsableStaticObject::Render();
    if (GetInvisibleFlags() != 0 || !m_bFliesShown) {
        return;
    }
    const Tavik_Vector_3 position = GetCurrentPosition();
    for (uint32_t fly = 0; fly < m_uNumFlies; ++fly) {
        // The offset is added in world axes; the pile's own rotation does not turn the ring of
        // flies.
        m_ppxFlyAnims[fly]->Update(position + m_pxFlyOffsets[fly], m_pxFlyOrientations[fly], -1.0f, 0);
    }
}

// The radar shows the pile only while there is something to collect, it has health left and it is
// not invisible.
bool KX_ClientEntity_ScavPile::ShouldRenderBlip() const {
    return m_uSalvage != 0 && GetHealth() > 0.0f && GetInvisibleFlags() == 0;
}

// ---- Use ----------------------------------------------------------------------------------------------------

uint32_t KX_ClientEntity_ScavPile::Use(uint32_t userGuid) {
    KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(userGuid);
    KX_Player_Dazidi* const inventory = player != nullptr ? player->GetInventory() : nullptr;
    // Only a use that credits the salvage reaches the server: with nobody to receive it the server would
    // empty the pile for good and count the salvage as collected while no inventory got it.
    if (inventory == nullptr || m_uSalvage == 0) {
        return m_uRefusedAnim;
    }
    // The credit comes before the base class's Use at the end, which sends the use on. The early
    // return above thus leaves both the inventory and the server untouched.
    inventory->AddSalvage(m_uSalvage, false, nullptr);
    if (const KX_Actor_Attachment_System* const attachments = player->GetAttachments()) {
        if (Tavik_Animation* const backpack = attachments->GetAnimAttachment(kBackpackAttachment)) {
            backpack->StartAnim(kBackpackSalvageAnim, false, false, false);
        }
    }
    Tavik_Sound_System::DestroySound(m_iBuzzSound);
    // Set because the salvage amount is still above zero here, and Update would otherwise be free
    // to start the buzz again before the server's message arrives.
    m_bSearched = true;
    const Tavik_Vector_3 position = GetCurrentPosition();
    Tavik_Sound_System::PlayOneShotSound(kSearchSound, &position, -1.0f, -1.0f, 1.0f, 1.0f);
    return KX_ClientEntity_UsableStaticObject::Use(userGuid);
}

bool KX_ClientEntity_ScavPile::CanUse(uint32_t userGuid) const {
    if (m_uSalvage == 0) {
        return false;
    }
    // The chip is checked only for local players, whose inventory this machine can look at. A
    // local player without an inventory passes this check and is left to the base class, though
    // Use will then refuse.
    if (KX_Game_Core::IsLocalPlayer(userGuid, nullptr)) {
        const KX_ClientActor_Player* const player = KX_ClientActor_Player::GetPlayerByGUID(userGuid);
        const KX_Player_Dazidi* const inventory = player != nullptr ? player->GetInventory() : nullptr;
        if (inventory != nullptr && inventory->GetUpgradeLevel(kDazidiFeature) == 0) {
            return false;
        }
    }
    return KX_ClientEntity_UsableStaticObject::CanUse(userGuid);
}

const char16_t* KX_ClientEntity_ScavPile::GetUseMessage(uint32_t /*index*/) const {
    return Tavik_LocalisedText::GetString(kUsePromptText);
}

int32_t KX_ClientEntity_ScavPile::GetUsePriority(uint32_t userGuid) const {
    const Tavik_Vector_3 position = GetCurrentPosition();
    for (Tavik_Hashed_List_It<KX_ClientEntity_Actor> it(KX_ClientEntity_Actor::s_xList, false); !it.Done();
         it.Next(false)) {
        const KX_ClientEntity_Actor* const actor = it.GetCurrent();
        // The range is compared squared and includes its edge: an actor offset by (18, 0, 24)
        // gives 324 + 576 = 900 and still counts. One such actor settles the result, so the scan
        // stops there.
        if (actor->GetHealth() > 0.0f && !actor->IsDestroyed() && actor->IsHostile(userGuid) && actor->IsActive() &&
            actor->GetCurrentPosition().SqdDistanceTo(position) <= kHostileRangeSquared) {
            return -1;
        }
    }
    return 1;
}

void KX_ClientEntity_ScavPile::GetUsePosition(Tavik_Vector_3& out, uint32_t userGuid) {
    Tavik_Vector_3 position;
    float yaw = 0.0f;
    // The place is worked out anew for each query from the pile's current position and the user.
    // If none is found nothing is stored, and the base class answers without an update from here.
    if (KX_ClientEntity_MP_Pickup::FindUsePlace(GetCurrentPosition(), userGuid, position, yaw)) {
        StoreWorldUsePosition(position);
    }
    KX_ClientEntity_UsableStaticObject::GetUsePosition(out, userGuid);
}

float KX_ClientEntity_ScavPile::GetUseOrientation(uint32_t userGuid) {
    Tavik_Vector_3 position;
    float yaw = 0.0f;
    // Runs the same search as GetUsePosition but keeps only the yaw, so neither method relies on
    // the other having been called first.
    if (KX_ClientEntity_MP_Pickup::FindUsePlace(GetCurrentPosition(), userGuid, position, yaw)) {
        StoreWorldUseYaw(yaw);
    }
    return KX_ClientEntity_UsableStaticObject::GetUseOrientation(userGuid);
}
