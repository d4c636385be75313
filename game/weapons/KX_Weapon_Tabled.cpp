/*
 * Implements what guns built on a fixed statistics row share: the random length of an NPC's burst,
 * and the extra models and glows hung on animated bodies. The row, damage block and sound table
 * belong to the derived class and are only referred to here. Both attachment helpers can be called
 * repeatedly, because they look for an existing attachment under the same id before creating one,
 * and both clean up what they allocated when a later step fails.
 */
#include "game/weapons/KX_Weapon_Tabled.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment_Corona.h"
#include "engine/animation/Tavik_Animation_System.h"
#include "engine/core/Tavik_Random.h"
#include "engine/fx/Tavik_Corona_System.h"
#include "engine/render/Tavik_Texture_Management.h"
#include "game/actors/KX_Actor_Attachment_System.h"
#include "game/actors/KX_Animation_Posable.h"
#include "game/actors/KX_ClientEntity_Actor.h"

KX_Weapon_Tabled::KX_Weapon_Tabled(uint32_t ownerGuid, uint32_t type, const KX_WeaponStatistics& statistics,
                                   const KX_DamageBlock& damage, const StateSoundData* sounds)
    : KX_Weapon(ownerGuid, type), m_rxStatistics(statistics), m_rxDamage(damage) {
    // The pointer is kept and the table is not copied, so the array must live as long as the
    // weapon and cover the states the base class looks up.
    m_pxSoundTable = sounds;
}

int32_t KX_Weapon_Tabled::GetNPCBurstLength() const {
    const int32_t minimum = m_rxStatistics.m_iNPCBurstMinimum;
    const int32_t maximum = m_rxStatistics.m_iNPCBurstMaximum;
    // Catches the -1 that stands for no limit, a fixed length, and a maximum below the minimum, so
    // the width below is at least 2 and the remainder is well defined.
    if (minimum < 0 || maximum <= minimum) {
        return minimum;
    }
    // The added 1 makes the maximum reachable. For a row of 3 to 5 the width is 3; a generator
    // step of 9 is halved to 4, leaves remainder 1 and gives a burst of 4.
    const uint32_t width = static_cast<uint32_t>(maximum - minimum + 1);
    return minimum + static_cast<int32_t>((Tavik_Random::s_xSharedGenerator.Step() >> 1) % width);
}

void KX_Weapon_Tabled::AddModelCoronas(const uint32_t* markers, uint32_t count, const char* texture) const {
    if ((m_uFlags & (FLAG_SERVER | FLAG_AI)) != 0) {
        return;
    }
    Tavik_Animation* const model = GetAnimation();
    if (model == nullptr) {
        return;
    }
    for (uint32_t index = 0; index < count; ++index) {
        const uint32_t marker = markers[index];
        // The marker's hash doubles as the attachment's id, set further down, so a second call
        // does not stack another glow on the same marker.
        if (model->GetAttachmentByID(static_cast<int>(marker)) != nullptr) {
            continue;
        }
        int handle = Tavik_Corona_System::s_xHandler.CreateCorona();
        Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(handle);
        if (corona == nullptr) {
            continue;
        }
        corona->m_afColour[0] = 1.0f;
        corona->m_afColour[1] = 1.0f;
        corona->m_afColour[2] = 1.0f;
        corona->m_fSize = 0.125f;
        corona->m_iTextureIndex = Tavik_Texture_Management::AddTextureWithResetGroup(texture, 1, nullptr);
        corona->m_uFlags |= Tavik_Corona::FLAG_DIRECTIONAL | Tavik_Corona::FLAG_PLACED_BY_ATTACHMENT;
        Tavik_AnimationAttachment_Corona* const glow = new (std::nothrow) Tavik_AnimationAttachment_Corona(handle, true);
        if (glow == nullptr) {
            // The corona already exists and no attachment holds its handle, so it has to be
            // destroyed here or it would stay behind.
            Tavik_Corona_System::s_xHandler.DestroyCorona(handle);
            continue;
        }
        glow->SetID(static_cast<int>(marker));
        // A glow that finds no marker is deleted by the link and would leave its corona behind.
        if (!glow->LinkAttachment(model, marker, true)) {
            Tavik_Corona_System::s_xHandler.DestroyCorona(handle);
        }
    }
}

bool KX_Weapon_Tabled::AttachOwnerModel(uint32_t ownerGuid, uint32_t id, uint32_t skin, uint32_t marker) {
    KX_ClientEntity_Actor* const owner = KX_ClientEntity_Actor::s_xList.FindObject(ownerGuid);
    KX_Actor_Attachment_System* const attachments = owner != nullptr ? owner->GetAttachments() : nullptr;
    Tavik_Animation* const parent = owner != nullptr ? owner->GetPosableAnimation() : nullptr;
    if (attachments == nullptr || parent == nullptr) {
        return false;
    }
    if (attachments->AttachmentExists(id)) {
        if (Tavik_Animation* const model = attachments->GetAnimAttachment(id)) {
            model->SetSkin(skin);
        }
        attachments->MoveAttachment(parent, id, marker);
        // The existing model may have been hidden earlier, so reusing it must also show it again.
        attachments->HideAttachment(id, false);
        return true;
    }
    // A model whose skin the disc does not carry is not hung at all.
    if (Tavik_Animation_System::s_xHandler.GetSkinByHash(skin) == nullptr) {
        return false;
    }
    Tavik_Animation* const model = new (std::nothrow) Tavik_Animation(skin);
    if (model == nullptr) {
        return false;
    }
    model->StartAnim(kStandardRestAnim, true, false, false);
    if (!attachments->AddAttachment(parent, id, marker, model)) {
        // A refused model still belongs to this function, which is why it is deleted here and not
        // after a successful add.
        delete model;
        return false;
    }
    return true;
}
