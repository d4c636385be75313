/*
 * Keeps a local copy of which pieces of a prop are broken and uses it for break effects,
 * line-of-sight tests and drawing. CreateFromMsg checks an update and passes it to HandleMessage,
 * whose first accepted update fixes the piece count and stores the states. Later updates go
 * through ProcessPieceStatusUpdate, which calls PlayBreak for new breaks. A piece's index is also
 * its bone index in the model, which is how LOSTest and PlayBreak find its box.
 */
#include "game/entities/KX_ClientEntity_DestructibleJigsawObject.h"

#include <new>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/entity/Tavik_Fragment_System.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_MessageData.h"
#include "game/entities/KX_Msg_DestructibleJigsaw_ClientUpdate.h"

namespace {

// The skin's section flag that the line-of-sight walk skips.
constexpr uint32_t kSectionNoLineOfSight = 0x40000000u;
constexpr unsigned int kRenderFlags = 1;
// Same value as the section flag above, but it belongs to the flags passed to the model's Update,
// so the two must not be merged.
constexpr unsigned int kRenderNoShadow = 0x40000000u;
// The shape instance's flag for a hidden model.
constexpr uint32_t kShapeHidden = 0x4;

}  // namespace

Tavik_Hashed_List<KX_ClientEntity_DestructibleJigsawObject> KX_ClientEntity_DestructibleJigsawObject::s_xList(32);

KX_ClientEntity_DestructibleJigsawObject::KX_ClientEntity_DestructibleJigsawObject()
    : KX_ClientEntity_StaticObject(false) {
    m_usClassification = kClassification;
    s_xList.AddToList(this);
}

KX_ClientEntity_DestructibleJigsawObject::~KX_ClientEntity_DestructibleJigsawObject() {
    s_xList.Remove(this);
    // The status array is owned here. It stays null until a first update with at least one piece
    // is stored, and deleting null does nothing.
    delete[] m_pucStatus;
    m_pucStatus = nullptr;
}

KX_ClientEntity_DestructibleJigsawObject* KX_ClientEntity_DestructibleJigsawObject::CreateFromMsg(
    const Tavik_Message* message) {
    // Made only from an update that reads whole, a status byte for every piece it names: one too short
    // or refused makes nothing.
    KX_Msg_DestructibleJigsaw_ClientUpdate update;
    // The count is tested as well as the read: an update naming 5 pieces with only 4 status bytes
    // makes no entity.
    if (message == nullptr || !Tavik_MessageData::Read(*message, update) ||
        update.m_uStatusCount < update.m_uNumPieces) {
        return nullptr;
    }
    auto* const object = new (std::nothrow) KX_ClientEntity_DestructibleJigsawObject();
    if (object != nullptr) {
        object->HandleMessage(message);
    }
    return object;
}

// Checks the update before the base class sees it, so a rejected update changes nothing, yet still
// returns true as handled. Other messages go straight to the static object and return its answer.
bool KX_ClientEntity_DestructibleJigsawObject::HandleMessage(const Tavik_Message* message) {
    const bool update = message != nullptr && message->m_usID == KX_Msg_DestructibleJigsaw_ClientUpdate::kMessageID;
    KX_Msg_DestructibleJigsaw_ClientUpdate fixed;
    if (update) {
        // The whole update or none of it: the fixed part, then a status byte for each piece (as many
        // as the first update said).
        if (!Tavik_MessageData::Read(*message, fixed)) {
            return true;
        }
        // Once pieces are stored, their count decides how many bytes are needed, because
        // ProcessPieceStatusUpdate reads that many. After a first update of 6 pieces, one that
        // names 4 and carries 4 bytes is dropped.
        const uint32_t pieces = m_bHasPieces ? m_uNumPieces : fixed.m_uNumPieces;
        if (fixed.m_uStatusCount < pieces) {
            return true;
        }
    }
    const bool handled = KX_ClientEntity_StaticObject::HandleMessage(message);
    // The base handling comes first, and if the entity is destroyed after it, the piece states are
    // left alone and no break is played.
    if (!update || IsDestroyed()) {
        return handled;
    }
    const uint8_t* const status = fixed.m_pucStatus;
    if (!m_bHasPieces) {
        // The first update tells how things stand: pieces already broken are broken, without a burst.
        uint8_t* const copy = fixed.m_uNumPieces != 0 ? new (std::nothrow) uint8_t[fixed.m_uNumPieces] : nullptr;
        // Without memory m_bHasPieces stays false, so the next whole update is again treated as
        // the first. Zero pieces is no failure: the array stays null and the count of 0 keeps the
        // loops from reading it.
        if (fixed.m_uNumPieces != 0 && copy == nullptr) {
            return true;
        }
        for (uint32_t piece = 0; piece < fixed.m_uNumPieces; ++piece) {
            copy[piece] = status[piece];
        }
        m_pucStatus = copy;
        m_uNumPieces = fixed.m_uNumPieces;
        m_uFragmentSet = fixed.m_uFragmentSet;
        m_uBreakEffect = fixed.m_uBreakEffect;
        m_bHasPieces = true;
    } else {
        ProcessPieceStatusUpdate(status);
    }
    DestroyIfEmptyAndDead();
    return true;
}

// Expects at least m_uNumPieces bytes. Breaking is one-way: with 1, 1, 0 held here and 1, 0, 1
// received, only piece 1 bursts, and piece 2 stays broken.
void KX_ClientEntity_DestructibleJigsawObject::ProcessPieceStatusUpdate(const uint8_t* status) {
    if (status == nullptr) {
        return;
    }
    for (uint32_t piece = 0; piece < m_uNumPieces; ++piece) {
        if (m_pucStatus[piece] != 0 && status[piece] == 0) {
            // Marked before the burst, so the piece counts as broken even when PlayBreak returns
            // early for want of a model or bone.
            m_pucStatus[piece] = 0;
            PlayBreak(piece);
        }
    }
}

void KX_ClientEntity_DestructibleJigsawObject::PlayBreak(uint32_t piece) {
    const Tavik_Animation* const model = GetAnimation();
    if (model == nullptr) {
        return;
    }
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    const Tavik_Bounding_Box* const box = model->GetBoneBB(static_cast<int>(piece));
    if (box == nullptr || !model->GetBoneLocation(static_cast<int>(piece), &position, &orientation, true)) {
        return;
    }
    // The box centre is relative to the bone, so it is rotated by the bone's orientation before
    // the bone's position is added. With no rotation, a bone at (10, 0, 0) and a centre of (0, 1,
    // 0) give (10, 1, 0).
    const Tavik_Vector_3 point = position + orientation.Transform(box->GetCentre());
    // A hash of 0 means no effect, and likewise no fragments below; each is tested separately, so
    // a prop may have either one alone.
    if (m_uBreakEffect != 0) {
        Tavik_PFX_Entity_Effect::Create(point, orientation, m_uBreakEffect, nullptr, kBreakEffectFlags);
    }
    if (m_uFragmentSet != 0) {
        Tavik_Fragment_System::GenerateFragments(m_uFragmentSet, point, orientation, nullptr, nullptr, 1.0f);
    }
}

// Marks the broken bones in the skin, runs the physical object's test, then takes the marks off.
// Nothing may return between marking and restoring, or other users of the skin would keep this
// prop's marks.
bool KX_ClientEntity_DestructibleJigsawObject::LOSTest(const Tavik_LOS_InputData* input, Tavik_LOS_OutputData* output) {
    Tavik_Animation* const model = GetAnimation();
    Tavik_Hierarchy_Skin* const skin = model != nullptr ? model->GetSkin() : nullptr;
    if (skin == nullptr || skin->m_pxSectionBBs == nullptr) {
        return false;
    }
    // The skin is shared, so each bone's own mark is put back afterwards. Bones beyond the pieces have
    // no status and count as intact.
    const uint32_t bones = static_cast<uint32_t>(skin->m_iNumBones > 0 ? skin->m_iNumBones : 0);
    // The smaller count keeps both arrays in range: 10 bones and 6 pieces give 6, and so do 6
    // bones and 10 pieces.
    const uint32_t marked = bones < m_uNumPieces ? bones : m_uNumPieces;
    // Which bones this test marked (broken, and not already marked by the skin's own data).
    uint8_t* const ours = marked != 0 ? new (std::nothrow) uint8_t[marked] : nullptr;
    // If the allocation failed, no bone is marked and the test runs on the skin as it stands.
    if (ours != nullptr) {
        for (uint32_t bone = 0; bone < marked; ++bone) {
            uint32_t& flags = skin->m_pxSectionBBs[bone].m_uFlags;
            ours[bone] = (m_pucStatus[bone] == 0 && (flags & kSectionNoLineOfSight) == 0) ? 1 : 0;
            if (ours[bone] != 0) {
                flags |= kSectionNoLineOfSight;
            }
        }
    }
    const bool hit = KX_ClientEntity_PhysicalObject::LOSTest(input, output);
    if (ours != nullptr) {
        for (uint32_t bone = 0; bone < marked; ++bone) {
            if (ours[bone] != 0) {
                skin->m_pxSectionBBs[bone].m_uFlags &= ~kSectionNoLineOfSight;
            }
        }
        delete[] ours;
    }
    return hit;
}

void KX_ClientEntity_DestructibleJigsawObject::Render() {
    Tavik_Animation* const model = GetAnimation();
    if (model == nullptr) {
        KX_ClientEntity_StaticObject::Render();
        return;
    }
    if (GetInvisibleFlags() != 0 || (m_xShapeInstance.GetFlags() & kShapeHidden) != 0) {
        return;
    }
    model->SetAlpha(m_xShapeInstance.GetAlpha(), false);
    // Translates the shape instance's no-shadow flag into the model's own bit: 0x1 normally,
    // 0x40000001 without a shadow.
    const unsigned int flags =
        kRenderFlags | ((m_xShapeInstance.GetFlags() & Tavik_Shape_Instance::FLAG_NO_SHADOW) != 0 ? kRenderNoShadow : 0u);
    model->Update(GetCurrentPosition(), GetCurrentOrientation(), -1.0f, flags);
}
