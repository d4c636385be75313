/*
 * Shows a double of another actor, either as a solid body or as a flickering hologram. Create
 * stores the owner's GUID, and a later mode message makes the double copy the owner's pose and
 * join or leave the holographic renderer. Update runs the hologram's hum and counts down a fade
 * started by the fade message. Drawing is split by mode: Render draws the solid body, while
 * RenderLate draws without checking the mode.
 */
#include "game/actors/KX_ClientActor_DummyTolvo.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment_BoneRelative.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "engine/physics/Tavik_LOS_InputData.h"
#include "engine/physics/Tavik_LOS_OutputData.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "engine/sound/Tavik_Sound_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/core/KX_Game_Core.h"
#include "game/fx/KX_Special_Skin_Renderer.h"

Tavik_Hashed_List<KX_ClientActor_DummyTolvo> KX_ClientActor_DummyTolvo::s_xList(4);

namespace {

constexpr uint16_t kMessageFade = 0x8093;
// The sound system's default radii.

// What others hung on the double and keep as their own (linked without being deleted on unlinking, as a
// sticky grenade stuck to one of its bones is) is not the double's to delete, and its owner keeps a
// pointer to it: a change of pose takes it off first, chained through its next links, and hangs it back
// after.
Tavik_AnimationAttachment* TakeOffOthersAttachments(Tavik_Animation& animation) {
    Tavik_AnimationAttachment* taken = nullptr;
    Tavik_AnimationAttachment* attachment = animation.GetAttachments();
    while (attachment != nullptr) {
        // The successor is read before unlinking, because m_pxNext is then reused to chain the
        // attachments taken off. Each goes to the front, so A and B come back as B, then A.
        Tavik_AnimationAttachment* const next = attachment->m_pxNext;
        if ((attachment->m_uFlags & Tavik_AnimationAttachment::FLAG_DELETE_ON_UNLINK) == 0) {
            attachment->UnlinkAttachment();
            attachment->m_pxNext = taken;
            taken = attachment;
        }
        attachment = next;
    }
    return taken;
}

// At its bone, or at the marker of the same name on the skin the double wears now; one that finds no
// place stays unlinked, which its owner sees.
void HangBackOthersAttachments(Tavik_Animation& animation, Tavik_AnimationAttachment* taken,
                               const Tavik_Hierarchy_Skin* formerSkin) {
    while (taken != nullptr) {
        Tavik_AnimationAttachment* const next = taken->m_pxNext;
        // The temporary chain is cut before linking, since the same field serves the animation's
        // own list.
        taken->m_pxNext = nullptr;
        if (auto* const boneRelative = dynamic_cast<Tavik_AnimationAttachment_BoneRelative*>(taken)) {
            const Tavik_Vector_3 offset = boneRelative->GetBoneRelativePosition();
            const Tavik_Quat rotation = boneRelative->GetBoneRelativeOrientation();
            boneRelative->LinkAttachment_BoneRelative(&animation, offset, rotation, boneRelative->m_iBone, false);
        } else if (formerSkin != nullptr && formerSkin->m_pxMarkers != nullptr && taken->m_iMarker >= 0 &&
                   taken->m_iMarker < formerSkin->m_iNumMarkers) {
            // A marker index has meaning only within its skin, so the former skin turns it into a
            // name hash that can be looked up on the new one. This relies on m_iMarker keeping its
            // value after unlinking. An index outside the former skin's table is left unlinked.
            taken->LinkAttachment(&animation, formerSkin->m_pxMarkers[taken->m_iMarker].m_uNameHash, false);
        }
        taken = next;
    }
}

}  // namespace

KX_ClientActor_DummyTolvo::KX_ClientActor_DummyTolvo() : KX_ClientActor_DummyTolvo(kClassification) {}

KX_ClientActor_DummyTolvo::KX_ClientActor_DummyTolvo(uint16_t classification) : KX_ClientEntity_Actor(classification) {
    s_xList.AddToList(this);
}

KX_ClientActor_DummyTolvo::~KX_ClientActor_DummyTolvo() {
    // The renderer knows the double by GUID, so the entry has to be withdrawn while the actor
    // still exists.
    KX_Special_Skin_Renderer::RemoveHolographicEntity(GetGuid());
    Tavik_Sound_System::DestroySound(m_iSoundHandle);
    s_xList.Remove(this);
}

KX_ClientActor_DummyTolvo* KX_ClientActor_DummyTolvo::Create(const KX_Msg_DummyTolvo_Create* message) {
    if (message == nullptr) {
        return nullptr;
    }
    KX_ClientActor_DummyTolvo* const dummy = new (std::nothrow) KX_ClientActor_DummyTolvo();
    if (dummy == nullptr) {
        return nullptr;
    }
    dummy->Initialise(message->m_xPosition, message->m_fYaw, message->m_fHealth, message->m_uSkin);
    if (dummy->GetPosableAnimation() != nullptr) {
        dummy->SetSkinTexture(Tavik_Texture_Management::GetIndexFromHashID(message->m_uSkinTextureHash));
    }
    // The mode is stored directly, not through HandleDecoyMode, so creation copies no pose and
    // registers no hologram. The owner must be known before the first mode message, because
    // TakeOwnersPose looks it up.
    dummy->m_uDecoyMode = message->m_uDecoyMode;
    dummy->m_uOwnerGUID = message->m_uOwnerGUID;
    return dummy;
}

KX_ClientActor_DummyTolvo* KX_ClientActor_DummyTolvo::Create(const Tavik_Message& message) {
    KX_Msg_DummyTolvo_Create create;
    if (!Tavik_MessageData::Read(message, create)) {
        return nullptr;
    }
    return Create(&create);
}

KX_ClientActor_DummyTolvo* KX_ClientActor_DummyTolvo::FindByOwner(uint32_t ownerGuid) {
    // This GUID is turned away before the search, so a double that stores it as its owner is not
    // found. For other owners the first match in the list is returned.
    if (ownerGuid == 999) {
        return nullptr;
    }
    for (Tavik_Hashed_List_It<KX_ClientActor_DummyTolvo> it(s_xList, false); !it.Done(); it.Next(false)) {
        KX_ClientActor_DummyTolvo* const dummy = it.GetCurrent();
        if (dummy != nullptr && dummy->m_uOwnerGUID == ownerGuid) {
            return dummy;
        }
    }
    return nullptr;
}

// ---- Messages -------------------------------------------------------------------------------------------

bool KX_ClientActor_DummyTolvo::HandleMessage(const Tavik_Message* message) {
    if (message == nullptr) {
        return false;
    }
    switch (message->m_usID) {
        case KX_Msg_DummyTolvo_Mode::kMessageID: {
            // A record without its mode word says nothing; it is consumed all the same.
            KX_Msg_DummyTolvo_Mode mode;
            if (Tavik_MessageData::Read(*message, mode)) {
                HandleDecoyMode(mode.m_uMode);
            }
            return true;
        }
        case kMessageFade:
            HandleFade();
            return true;
        default:
            return KX_ClientEntity_Actor::HandleMessage(message);
    }
}

void KX_ClientActor_DummyTolvo::HandleDecoyMode(uint32_t mode) {
    if (mode != DECOY_MODE_NONE) {
        // The mode is passed along because m_uDecoyMode still holds the old one until the end of
        // this method.
        TakeOwnersPose(mode);
    }
    const uint32_t guid = GetGuid();
    if (mode == DECOY_MODE_HOLOGRAM) {
        // A repeated hologram message copies the pose again but does not register the GUID a
        // second time.
        if (!KX_Special_Skin_Renderer::IsEntityHolographic(guid)) {
            KX_Special_Skin_Renderer::AddHolographicEntity(guid);
        }
        if (m_pxAnimation != nullptr) {
            m_pxAnimation->SetAlpha(1.0f, true);
        }
        // The flicker rate belongs to the renderer, not to one double, so this undoes the rate
        // that HandleFade sets.
        KX_Special_Skin_Renderer::ResetFlickerRate();
    } else {
        KX_Special_Skin_Renderer::RemoveHolographicEntity(guid);
    }
    m_uDecoyMode = mode;
}

void KX_ClientActor_DummyTolvo::TakeOwnersPose(uint32_t mode) {
    const KX_ClientEntity_Actor* const owner = KX_ClientEntity_Actor::s_xList.FindObject(m_uOwnerGUID, false);
    // If the owner is not on this client, the double keeps its present pose and animation, yet
    // HandleDecoyMode still changes the mode.
    if (owner == nullptr) {
        return;
    }
    if (m_pxAnimation != nullptr) {
        // The skin is noted before Copy, which can put the owner's skin on the double; the marker
        // names are later read from this former skin.
        const Tavik_Hierarchy_Skin* const formerSkin = m_pxAnimation->GetSkin();
        // Taking these off has to come before UnlinkAllAnimations, which would otherwise unlink
        // them along with the double's own attachments.
        Tavik_AnimationAttachment* const othersAttachments = TakeOffOthersAttachments(*m_pxAnimation);
        m_pxAnimation->UnlinkAllAnimations(true);
        m_pxAnimation->RemoveAllOneShotAnims();
        if (owner->GetPosableAnimation() != nullptr) {
            m_pxAnimation->Copy(owner->GetPosableAnimation(), true, false, true);
        }
        HangBackOthersAttachments(*m_pxAnimation, othersAttachments, formerSkin);
        m_pxAnimation->SetAlpha(1.0f, true);
    }
    // The state is written, not changed into: nothing of a state change may run on the copied pose.
    m_uAnimState = mode == DECOY_MODE_HOLOGRAM ? 1 : 0;
    SetPrimaryAnim(mode == DECOY_MODE_BODY ? kBodyAnim : kHologramAnim, true, false, 0.0f, false, false, false);
}

void KX_ClientActor_DummyTolvo::HandleFade() {
    // A solid body ignores the fade message. For a hologram this only starts the countdown and the
    // stronger flicker; Update does the fading.
    if (m_uDecoyMode != DECOY_MODE_HOLOGRAM) {
        return;
    }
    m_fFadeTime = kFadeOutTime;
    KX_Special_Skin_Renderer::SetFlickerRate(kFadeFlickerRate, kFadeFlickerVariance);
    KX_Special_Skin_Renderer::TriggerFlicker();
}

// ---- Frame ----------------------------------------------------------------------------------------------

void KX_ClientActor_DummyTolvo::Update() {
    KX_ClientEntity_Actor::Update();

    const Tavik_Vector_3 position = GetCurrentPosition();
    if (m_uDecoyMode == DECOY_MODE_HOLOGRAM) {
        // A paused game hears no crackles.
        UpdateHologramHum(m_iSoundHandle, position, !KX_Game_Core::s_bGamePaused);
    } else if (m_iSoundHandle != -1) {
        // A hum left over from the hologram mode is stopped here, on the first update after the
        // mode has changed.
        Tavik_Sound_System::DestroySound(m_iSoundHandle);
    }

    if (m_fFadeTime > 0.0f) {
        m_fFadeTime -= Tavik_Timers::s_fGameTime;
        if (m_pxAnimation != nullptr) {
            // Alpha is the share of the fade time that remains, so halfway through it is 0.5. The
            // countdown uses game time and stops changing alpha once the time has run out.
            m_pxAnimation->SetAlpha(m_fFadeTime / kFadeOutTime, false);
        }
    }
}

void KX_ClientActor_DummyTolvo::Render() {
    if (m_uDecoyMode == DECOY_MODE_BODY) {
        KX_ClientEntity_Actor::Render();
    }
}

// The base class is called directly because this class's own Render would draw nothing for a
// hologram.
void KX_ClientActor_DummyTolvo::RenderLate() { KX_ClientEntity_Actor::Render(); }

bool KX_ClientActor_DummyTolvo::IsInAimingAnimState() const { return m_uAnimState == 1 || m_uAnimState == 3; }

// ---- Wounds ---------------------------------------------------------------------------------------------

void KX_ClientActor_DummyTolvo::MakeImpactEffect(KX_WEAPON_ID /*weapon*/, const Tavik_Vector_3& hitPosition,
                                                 const Tavik_LOS_InputData& input, const Tavik_LOS_OutputData& output,
                                                 uint32_t /*value*/, bool /*flag*/) {
    // Only the solid body shows wounds; its exit probe that misses leaves the exit at the entry.
    if (m_uDecoyMode == DECOY_MODE_BODY) {
        // The shot's direction comes from the line-of-sight input and the surface hit from its
        // output; weapon, value and flag make no difference to the wound.
        MakeBulletWounds(hitPosition, input.m_xDirection, output, true);
    }
}
