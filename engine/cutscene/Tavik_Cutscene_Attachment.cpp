/*
 * Fastens things to named markers on a cutscene actor's animation: another animation, a shape,
 * another actor, a client entity, a corona or a particle effect. AllocateAttachment makes the
 * right kind, LoadFromChunk fills it, and Initialise prepares what it shows before the base class
 * activates it. Each change of m_bActive goes through HandleActiveStatusChange, where the kinds do
 * their real work. On a server, four kinds only tell the owner to add or remove an attachment by
 * id; on a client they link, draw or move the thing itself. Finish deactivates and releases it.
 */
#include "engine/cutscene/Tavik_Cutscene_Attachment.h"

#include <new>
#include <strings.h>

#include "engine/animation/Tavik_Animation.h"
#include "engine/animation/Tavik_AnimationAttachment_Corona.h"
#include "engine/core/Tavik_GetHashID.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene_Actor_Hierarchy.h"
#include "engine/cutscene/Tavik_Cutscene_Attachment_Kinds.h"
#include "engine/cutscene/Tavik_Cutscene_ChunkStrings.h"
#include "engine/entities/Tavik_ClientEntity_AdvancedLight.h"
#include "engine/entities/Tavik_ClientEntity_PFX_Effect.h"
#include "engine/entities/Tavik_ClientEntity_SoundController.h"
#include "engine/entity/Tavik_Entity_Client.h"
#include "engine/fx/Tavik_Corona_System.h"
#include "engine/fx/Tavik_PFX_Entity_Effect.h"
#include "engine/fx/Tavik_PFX_System.h"
#include "engine/resource/Tavik_Chunk_Header.h"
#include "engine/resource/Tavik_Chunk_Stream.h"

namespace Strings = Tavik_Cutscene_ChunkStrings;

namespace {

// The stored image holds empty strings where a name has no storage.
uint32_t StoredSize(const Tavik_String& name) { return name.IsNull() ? 4 : Strings::Size(name); }

// Must write exactly as many bytes as StoredSize reports: a name without storage becomes one zero
// word, 4 bytes.
void SaveName(char*& cursor, const Tavik_String& name) {
    if (name.IsNull()) {
        Strings::SaveU32(cursor, 0);
    } else {
        Strings::SaveString(cursor, name);
    }
}

// Two empty names are equal; an empty name never equals a non-empty one.
bool SameNameIgnoringCase(const Tavik_String& first, const Tavik_String& second) {
    return strcasecmp(first.GetTextOrEmpty(), second.GetTextOrEmpty()) == 0;
}

// Clears a table entry an attachment or actor owns, leaving the index -1.
void ReleaseEntry(Tavik_Cutscene_StringTable& table, int32_t index) {
    // The index is tested against the capacity, not the count, because clearing an entry does not
    // move the others: with two names left, one may still sit at index 5. The IsNull test lets two
    // attachments share an index, since the second release finds the entry empty and leaves the
    // count alone.
    if (index >= 0 && index < table.m_iCapacity && !table.m_pxEntries[index].IsNull()) {
        table.m_pxEntries[index].Clear();
        --table.m_iCount;
    }
}

}  // namespace

// AllocateAttachment reads this hook on every call, so replacing it affects attachments made
// afterwards.
Tavik_Cutscene_Attachment::ProjectHooks Tavik_Cutscene_Attachment::s_xProjectHooks = {
    &Tavik_Cutscene_Attachment::Project_AllocateAttachment};

// The project hook is asked first and may therefore replace a built-in kind; when it returns null
// the built-in kinds are tried. The result is null for an unknown type and also when memory runs
// out, so callers must check it.
Tavik_Cutscene_Attachment* Tavik_Cutscene_Attachment::AllocateAttachment(Tavik_Cutscene_Actor_Hierarchy* owner,
                                                                         int32_t type) {
    if (s_xProjectHooks.pfnProject_AllocateAttachment != nullptr) {
        if (Tavik_Cutscene_Attachment* const attachment = s_xProjectHooks.pfnProject_AllocateAttachment(owner, type)) {
            return attachment;
        }
    }
    switch (type) {
        case kTypeHierarchy:
            return new (std::nothrow) Tavik_Cutscene_Attachment_Hierarchy(owner);
        case kTypeShape:
            return new (std::nothrow) Tavik_Cutscene_Attachment_Shape(owner);
        case kTypeActor:
            return new (std::nothrow) Tavik_Cutscene_Attachment_Actor(owner);
        case kTypeEntity:
            return new (std::nothrow) Tavik_Cutscene_Attachment_Entity(owner);
        case kTypeCorona:
            return new (std::nothrow) Tavik_Cutscene_Attachment_Corona(owner);
        case kTypePFX:
            return new (std::nothrow) Tavik_Cutscene_Attachment_PFX(owner);
        default:
            return nullptr;
    }
}

Tavik_Cutscene_Attachment::~Tavik_Cutscene_Attachment() {
    m_xName.Clear();
    m_xSecondName.Clear();
}

// The cutscene is reached through the owner and is null without one. The two queries below then
// answer false, so an attachment without an owner counts as playing on a client.
Tavik_Cutscene* Tavik_Cutscene_Attachment::GetCutscene() const {
    return m_pxOwner != nullptr ? m_pxOwner->GetCutscene() : nullptr;
}

bool Tavik_Cutscene_Attachment::IsPlayingOnServer() const {
    return GetCutscene() != nullptr && GetCutscene()->IsServerCutscene();
}

bool Tavik_Cutscene_Attachment::IgnoresModuleLinking() const {
    return GetCutscene() != nullptr && (GetCutscene()->GetFlags() & Tavik_Cutscene::kFlagIgnoreModuleLinking) != 0;
}

// The handler runs on a real change only; asking for the current state again does nothing.
// m_bActive is set before the call because the handlers read it to tell which way the change went.
void Tavik_Cutscene_Attachment::Activate(bool active) {
    if (active != m_bActive) {
        m_bActive = active;
        HandleActiveStatusChange();
    }
}

// Derived classes call this last, since it may activate the attachment at once and the handler
// needs their animation, target or classification to be ready.
void Tavik_Cutscene_Attachment::Initialise() {
    if ((m_uFlags & kFlagActiveAtStart) != 0 && !m_bActive) {
        m_bActive = true;
        HandleActiveStatusChange();
    }
}

// Sends the deactivation through the same handler as Activate, so whatever the handler linked or
// created is undone. An inactive attachment is left as it is.
void Tavik_Cutscene_Attachment::Finish() {
    if (m_bActive) {
        m_bActive = false;
        HandleActiveStatusChange();
    }
}

// Turns the marker's place, given relative to the owner, into a world placement. It fails without
// an owner, an animation, a marker name or a marker of that name, and then leaves both outputs
// untouched.
bool Tavik_Cutscene_Attachment::GetMarkerPlacement(Tavik_Vector_3& position, Tavik_Matrix_3x3& orientation) const {
    const Tavik_Animation* const animation = m_pxOwner != nullptr ? m_pxOwner->GetAnimation() : nullptr;
    if (animation == nullptr || m_xName.GetLength() == 0) {
        return false;
    }
    Tavik_Vector_3 markerPosition;
    Tavik_Matrix_3x3 markerOrientation;
    if (!animation->GetMarkerLocation(m_xName.GetText(), &markerPosition, &markerOrientation, false)) {
        return false;
    }
    // The marker offset is rotated by the owner before it is added. With the owner at (10, 0, 0)
    // and unrotated, a marker at (0, 2, 0) gives (10, 2, 0).
    position = m_pxOwner->GetPosition() + m_pxOwner->GetOrientation() * markerPosition;
    orientation = m_pxOwner->GetOrientation() * markerOrientation;
    return true;
}

// ---- The common record ----------------------------------------------------------------------------------

bool Tavik_Cutscene_Attachment::LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    if (!Strings::Read(stream, m_xName)) {
        return false;
    }
    // A version 0 record holds the first name only, so the second name, id and flags keep the
    // values they had. Derived classes read their own fields after this, which means the base must
    // consume exactly its own part.
    if (header.GetVersion() >= 1) {
        return Strings::Read(stream, m_xSecondName) && Tavik_ReadChunkU32(stream, m_uId, Strings::kBounds) &&
               Tavik_ReadChunkU32(stream, m_uFlags, Strings::kBounds);
    }
    return true;
}

bool Tavik_Cutscene_Attachment::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    // A name without storage is written as the empty string, as in the stored image.
    return stream.WriteString(m_xName.GetTextOrEmpty()) && stream.WriteString(m_xSecondName.GetTextOrEmpty()) &&
           stream.WriteU32(m_uId) && stream.WriteU32(m_uFlags);
}

// The 8 bytes are the id and the flags. With two names that have no storage the size is 8 + 4 + 4
// = 16, the four words that SaveToChunk then writes.
uint32_t Tavik_Cutscene_Attachment::GetChunkSize() const { return 8 + StoredSize(m_xName) + StoredSize(m_xSecondName); }

void Tavik_Cutscene_Attachment::SaveToChunk(char*& cursor) const {
    SaveName(cursor, m_xName);
    SaveName(cursor, m_xSecondName);
    Strings::SaveU32(cursor, m_uId);
    Strings::SaveU32(cursor, m_uFlags);
}

// ---- Hierarchy ------------------------------------------------------------------------------------------

Tavik_Cutscene_Attachment_Hierarchy::~Tavik_Cutscene_Attachment_Hierarchy() { delete m_pxAnimation; }

// Only a client cutscene builds an animation; a server needs just the two indices. If an index is
// -1 or its name is empty, nothing is built, but the base still runs and the attachment may become
// active with nothing to link.
void Tavik_Cutscene_Attachment_Hierarchy::Initialise() {
    Tavik_Cutscene* const cutscene = GetCutscene();
    if (cutscene != nullptr && !cutscene->IsServerCutscene() && m_iSkinIndex != -1 && m_iAnimationIndex != -1) {
        const char* const skin = cutscene->m_xSkinNames.Get(m_iSkinIndex);
        const char* const animation = cutscene->m_xAnimationNames.Get(m_iAnimationIndex);
        if (skin != nullptr && skin[0] != '\0' && animation != nullptr && animation[0] != '\0') {
            // An animation that is already here, from an earlier Initialise or from SetAnimation,
            // is kept and given the new skin.
            if (m_pxAnimation != nullptr) {
                m_pxAnimation->SetSkin(skin);
            } else {
                m_pxAnimation = new (std::nothrow) Tavik_Animation(skin);
            }
            if (m_pxAnimation != nullptr) {
                m_pxAnimation->StartAnim2(animation, 1, 0.2f, 0.0f);
            }
        }
    }
    Tavik_Cutscene_Attachment::Initialise();
}

// Takes ownership of the pointer, as the destructor and Finish delete it. Passing the animation
// already held must do nothing, or it would be deleted and then kept.
void Tavik_Cutscene_Attachment_Hierarchy::SetAnimation(Tavik_Animation* animation) {
    if (animation != m_pxAnimation) {
        delete m_pxAnimation;
        m_pxAnimation = animation;
    }
}

void Tavik_Cutscene_Attachment_Hierarchy::Finish() {
    // The base goes first because deactivating unlinks the animation from the owner's. Deleting it
    // earlier would leave the handler working on a dead or missing animation.
    Tavik_Cutscene_Attachment::Finish();
    delete m_pxAnimation;
    m_pxAnimation = nullptr;
}

// Gives back the names this attachment uses in the cutscene's tables, so it must run while the
// owner and its cutscene still exist. Setting both indices to -1 makes a second call harmless to
// the tables.
void Tavik_Cutscene_Attachment_Hierarchy::PreDestructionCleanup() {
    if (Tavik_Cutscene* const cutscene = GetCutscene()) {
        if (m_iAnimationIndex != -1) {
            // One index serves both the animation name and its file name, so the two tables are
            // cleared together; the skin tables work the same way.
            ReleaseEntry(cutscene->m_xAnimationNames, m_iAnimationIndex);
            ReleaseEntry(cutscene->m_xAnimationFileNames, m_iAnimationIndex);
        }
        if (m_iSkinIndex != -1) {
            ReleaseEntry(cutscene->m_xSkinNames, m_iSkinIndex);
            ReleaseEntry(cutscene->m_xSkinFileNames, m_iSkinIndex);
        }
    }
    m_iAnimationIndex = -1;
    m_iSkinIndex = -1;
}

void Tavik_Cutscene_Attachment_Hierarchy::HandleActiveStatusChange() {
    if (m_xName.GetLength() == 0) {
        return;
    }
    if (IsPlayingOnServer()) {
        if (m_bActive) {
            // The marker travels as a hash of its name, and skin and animation as table indices.
            // The id given here is what RemoveAttachment later uses to find the attachment.
            m_pxOwner->AddAttachment_Hierarchy(m_uId, Tavik_GetHashID(m_xName.GetText()), m_iSkinIndex, m_iAnimationIndex);
        } else {
            m_pxOwner->RemoveAttachment(m_uId);
        }
        return;
    }
    Tavik_Animation* const parent = m_pxOwner->GetAnimation();
    // The owner may have no animation, and Initialise may have failed to build one here; both are
    // needed to link or unlink.
    if (parent == nullptr || m_pxAnimation == nullptr) {
        return;
    }
    if (m_bActive) {
        parent->LinkAnimation(m_pxAnimation, m_xName.GetText(), false, 0);
    } else {
        parent->UnlinkAnimation(m_pxAnimation);
    }
}

bool Tavik_Cutscene_Attachment_Hierarchy::LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    return Tavik_Cutscene_Attachment::LoadFromChunk(header, stream) && Tavik_ReadChunkS32(stream, m_iSkinIndex, Strings::kBounds) &&
           Tavik_ReadChunkS32(stream, m_iAnimationIndex, Strings::kBounds);
}

bool Tavik_Cutscene_Attachment_Hierarchy::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return Tavik_Cutscene_Attachment::WriteToChunkStream(stream) && stream.WriteS32(m_iSkinIndex) &&
           stream.WriteS32(m_iAnimationIndex);
}

uint32_t Tavik_Cutscene_Attachment_Hierarchy::GetChunkSize() const { return Tavik_Cutscene_Attachment::GetChunkSize() + 8; }

void Tavik_Cutscene_Attachment_Hierarchy::SaveToChunk(char*& cursor) const {
    Tavik_Cutscene_Attachment::SaveToChunk(cursor);
    // The cast keeps the bits, so an index of -1 is stored as 0xFFFFFFFF.
    Strings::SaveU32(cursor, static_cast<uint32_t>(m_iSkinIndex));
    Strings::SaveU32(cursor, static_cast<uint32_t>(m_iAnimationIndex));
}

// ---- Shape ----------------------------------------------------------------------------------------------

void Tavik_Cutscene_Attachment_Shape::Initialise() {
    // Set to nothing and back, so that the instance fetches the shape afresh.
    m_xShapeInstance.SetShape(0);
    m_xShapeInstance.SetShape(m_uShapeHash);
    Tavik_Cutscene_Attachment::Initialise();
}

void Tavik_Cutscene_Attachment_Shape::HandleActiveStatusChange() {
    // A client has nothing to do here, because Render and RenderShadow test m_bActive themselves.
    if (!IsPlayingOnServer()) {
        return;
    }
    if (m_bActive) {
        m_pxOwner->AddAttachment_Shape(m_uId, Tavik_GetHashID(m_xName.GetTextOrEmpty()), m_uShapeHash);
    } else {
        m_pxOwner->RemoveAttachment(m_uId);
    }
}

void Tavik_Cutscene_Attachment_Shape::Render() {
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    // Without a marker placement the shape is not drawn at all, rather than drawn at an old
    // position.
    if (!m_bActive || !GetMarkerPlacement(position, orientation)) {
        return;
    }
    if (IgnoresModuleLinking()) {
        m_xShapeInstance.AddFlags(Tavik_Shape_Instance::FLAG_IGNORE_MODULES);
    } else {
        // The flag stays on the instance between draws, so it has to be cleared as well as set to
        // follow the cutscene's own flag.
        m_xShapeInstance.ClearFlags(Tavik_Shape_Instance::FLAG_IGNORE_MODULES);
    }
    m_xShapeInstance.SetNewPosAndOri(position, orientation);
    m_xShapeInstance.Render(0);
}

void Tavik_Cutscene_Attachment_Shape::RenderShadow() {
    if (m_bActive) {
        // No placement is set here: the shadow uses the one that Render last gave the instance.
        m_xShapeInstance.RenderShadow(0);
    }
}

bool Tavik_Cutscene_Attachment_Shape::LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    if (!Tavik_Cutscene_Attachment::LoadFromChunk(header, stream) || !Tavik_ReadChunkU32(stream, m_uShapeHash, Strings::kBounds)) {
        return false;
    }
    // The instance has the shape from loading on; Initialise sets it again.
    m_xShapeInstance.SetShape(m_uShapeHash);
    return true;
}

bool Tavik_Cutscene_Attachment_Shape::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return Tavik_Cutscene_Attachment::WriteToChunkStream(stream) && stream.WriteU32(m_uShapeHash);
}

uint32_t Tavik_Cutscene_Attachment_Shape::GetChunkSize() const { return Tavik_Cutscene_Attachment::GetChunkSize() + 4; }

void Tavik_Cutscene_Attachment_Shape::SaveToChunk(char*& cursor) const {
    Tavik_Cutscene_Attachment::SaveToChunk(cursor);
    Strings::SaveU32(cursor, m_uShapeHash);
}

// ---- Actor ----------------------------------------------------------------------------------------------

Tavik_Cutscene_Attachment_Actor::~Tavik_Cutscene_Attachment_Actor() { m_xTargetName.Clear(); }

void Tavik_Cutscene_Attachment_Actor::Initialise() {
    // The target is looked up by name on every Initialise, and the first match in actor order
    // wins. Clearing it first keeps a target from an earlier run from surviving a failed search.
    // The pointer is borrowed from the cutscene and is not deleted here.
    m_pxTarget = nullptr;
    if (Tavik_Cutscene* const cutscene = GetCutscene()) {
        for (int32_t index = 0; index < cutscene->GetActorCount(); ++index) {
            Tavik_Cutscene_Actor* const actor = cutscene->GetActor(index);
            if (actor != nullptr && SameNameIgnoringCase(actor->m_xName, m_xTargetName)) {
                m_pxTarget = actor;
                break;
            }
        }
    }
    Tavik_Cutscene_Attachment::Initialise();
}

void Tavik_Cutscene_Attachment_Actor::HandleActiveStatusChange() {
    if (m_pxTarget == nullptr) {
        return;
    }
    if (IsPlayingOnServer()) {
        if (m_bActive) {
            // The target is passed as its twin GUID, not as a pointer or a name.
            m_pxOwner->AddAttachment_Actor(m_uId, Tavik_GetHashID(m_xName.GetTextOrEmpty()), m_pxTarget->m_uTwinGuid);
        } else {
            m_pxOwner->RemoveAttachment(m_uId);
        }
        return;
    }
    if (m_bActive && m_pxTarget->IsAttached()) {
        // Held by another attachment already: this one stays inactive and the other keeps its hold.
        m_bActive = false;
        return;
    }
    // Activation takes hold of the target, which stops a shape actor from drawing itself;
    // deactivation lets it go, and another attachment may then take it.
    m_pxTarget->SetAttached(m_bActive);
}

void Tavik_Cutscene_Attachment_Actor::Update(float /*step*/) {
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    if (m_bActive && m_pxTarget != nullptr && GetMarkerPlacement(position, orientation)) {
        // Repeated on every update, so the target follows the marker as the owner moves and
        // animates.
        m_pxTarget->SetPositionAndOrientation(position, orientation);
    }
}

void Tavik_Cutscene_Attachment_Actor::Render() {
    if (m_bActive && m_pxTarget != nullptr) {
        // A shape actor returns from Render at once while attached, so the hold is lifted for this
        // one call and taken again right after. Leaving it lifted would let the actor also draw
        // itself in its own pass.
        m_pxTarget->SetAttached(false);
        m_pxTarget->Render();
        m_pxTarget->SetAttached(true);
    }
}

void Tavik_Cutscene_Attachment_Actor::RenderShadow() {
    if (m_bActive && m_pxTarget != nullptr) {
        m_pxTarget->SetAttached(false);
        m_pxTarget->RenderShadow();
        m_pxTarget->SetAttached(true);
    }
}

bool Tavik_Cutscene_Attachment_Actor::LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    return Tavik_Cutscene_Attachment::LoadFromChunk(header, stream) && Strings::Read(stream, m_xTargetName);
}

bool Tavik_Cutscene_Attachment_Actor::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return Tavik_Cutscene_Attachment::WriteToChunkStream(stream) && stream.WriteString(m_xTargetName);
}

uint32_t Tavik_Cutscene_Attachment_Actor::GetChunkSize() const {
    return Tavik_Cutscene_Attachment::GetChunkSize() + StoredSize(m_xTargetName);
}

void Tavik_Cutscene_Attachment_Actor::SaveToChunk(char*& cursor) const {
    Tavik_Cutscene_Attachment::SaveToChunk(cursor);
    SaveName(cursor, m_xTargetName);
}

// ---- Entity ---------------------------------------------------------------------------------------------

void Tavik_Cutscene_Attachment_Entity::Initialise() {
    const Tavik_Entity_Client* const entity = Tavik_Entity_Client::s_xList.FindObject(m_uEntityGuid);
    if (entity == nullptr) {
        // Never activated at the start: there is nothing to move.
        m_usClassification = 0;
        return;
    }
    // Kept because it selects the branch when the entity is activated, moved or finished. It must
    // be set before the base Initialise, which may activate the entity at once.
    m_usClassification = entity->GetClassification();
    if (m_usClassification == kAdvancedLight) {
        if (Tavik_ClientEntity_AdvancedLight* const light = Tavik_ClientEntity_AdvancedLight::s_xList.FindObject(m_uEntityGuid)) {
            light->SetDrivenByCutscene(true);
        }
    }
    Tavik_Cutscene_Attachment::Initialise();
}

void Tavik_Cutscene_Attachment_Entity::Finish() {
    // The light is looked up again by GUID instead of being remembered, so one that has gone since
    // Initialise is simply skipped.
    if (m_usClassification == kAdvancedLight) {
        if (Tavik_ClientEntity_AdvancedLight* const light = Tavik_ClientEntity_AdvancedLight::s_xList.FindObject(m_uEntityGuid)) {
            light->SetDrivenByCutscene(false);
        }
    }
    Tavik_Cutscene_Attachment::Finish();
}

void Tavik_Cutscene_Attachment_Entity::HandleActiveStatusChange() {
    // GUID 999 is neither activated nor moved; UpdatePosition makes the same test.
    if (m_uEntityGuid == 999) {
        return;
    }
    if (IsPlayingOnServer()) {
        if (m_bActive) {
            m_pxOwner->AddAttachment_Entity(m_uId, Tavik_GetHashID(m_xName.GetTextOrEmpty()), m_uEntityGuid);
        } else {
            m_pxOwner->RemoveAttachment(m_uId);
        }
        return;
    }
    ActivateEntity(m_uEntityGuid, m_usClassification, m_bActive, IgnoresModuleLinking());
    if (m_bActive) {
        // Starting a new activation as not placed makes the first move skip the distance test and
        // go out as a teleport.
        m_bPlaced = false;
        UpdatePosition();
    }
}

void Tavik_Cutscene_Attachment_Entity::UpdatePosition() {
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    if (!m_bActive || m_uEntityGuid == 999 || !GetMarkerPlacement(position, orientation)) {
        return;
    }
    // The distance is measured from the last position sent, not from the last call, so many tiny
    // steps add up until they pass the limit and cause a move.
    if (m_bPlaced && position.SqdDistanceTo(m_xLastPosition) < kSmallestMoveSquared) {
        return;
    }
    MoveEntity(m_uEntityGuid, m_usClassification, position, orientation, nullptr, !m_bPlaced);
    m_xLastPosition = position;
    m_bPlaced = true;
}

void Tavik_Cutscene_Attachment_Entity::ActivateEntity(uint32_t guid, uint16_t classification, bool active,
                                                      bool ignoreModuleLinking) {
    switch (classification) {
        case kSoundController:
            // Found by GUID alone: the class is checked before the cast, as when moving.
            if (auto* const controller = Tavik_ClientEntity_SoundController::s_xList.FindObject(guid)) {
                controller->Activate(active);
            }
            break;
        case kParticleEffect:
            if (auto* const effect = Tavik_ClientEntity_PFX_Effect::s_xList.FindObject(guid)) {
                effect->Activate(active);
                if (ignoreModuleLinking) {
                    effect->SetIgnoreModuleLinking(true);
                }
            }
            break;
        case kAdvancedLight:
            if (Tavik_ClientEntity_AdvancedLight* const light = Tavik_ClientEntity_AdvancedLight::s_xList.FindObject(guid)) {
                light->ClientSideActivate(active);
            }
            break;
        default:
            break;
    }
}

// The result tells whether the classification is one of the three handled kinds, not whether
// something moved: a sound controller that no longer exists still gives true. The velocity is
// ignored, teleport matters to particle effects only, and a sound controller takes no orientation.
bool Tavik_Cutscene_Attachment_Entity::MoveEntity(uint32_t guid, uint16_t classification, const Tavik_Vector_3& position,
                                                  const Tavik_Matrix_3x3& orientation, const Tavik_Vector_3* /*velocity*/,
                                                  bool teleport) {
    Tavik_Entity_Client* const entity = Tavik_Entity_Client::s_xList.FindObject(guid);
    // The classification is checked against the entity itself before it is cast to its class.
    const bool matches = entity != nullptr && entity->GetClassification() == classification;
    switch (classification) {
        case kSoundController:
            if (matches) {
                static_cast<Tavik_ClientEntity_SoundController*>(entity)->SetPosition(position);
            }
            return true;
        case kParticleEffect:
            if (matches) {
                static_cast<Tavik_ClientEntity_PFX_Effect*>(entity)->SetPositionAndOrientation(position, orientation, teleport);
            }
            return true;
        case kAdvancedLight:
            // The light is searched for in the list of its own class, so no cast and no match test
            // are needed.
            if (Tavik_ClientEntity_AdvancedLight* const light = Tavik_ClientEntity_AdvancedLight::s_xList.FindObject(guid)) {
                light->SetPositionAndOrientation(position, orientation);
            }
            return true;
        default:
            return false;
    }
}

bool Tavik_Cutscene_Attachment_Entity::LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    return Tavik_Cutscene_Attachment::LoadFromChunk(header, stream) && Tavik_ReadChunkU32(stream, m_uEntityGuid, Strings::kBounds);
}

bool Tavik_Cutscene_Attachment_Entity::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return Tavik_Cutscene_Attachment::WriteToChunkStream(stream) && stream.WriteU32(m_uEntityGuid);
}

uint32_t Tavik_Cutscene_Attachment_Entity::GetChunkSize() const { return Tavik_Cutscene_Attachment::GetChunkSize() + 4; }

void Tavik_Cutscene_Attachment_Entity::SaveToChunk(char*& cursor) const {
    Tavik_Cutscene_Attachment::SaveToChunk(cursor);
    Strings::SaveU32(cursor, m_uEntityGuid);
}

// ---- Corona ---------------------------------------------------------------------------------------------

Tavik_Cutscene_Attachment_Corona::~Tavik_Cutscene_Attachment_Corona() { Release(); }

// Can be called repeatedly, as a null m_pxCoronaAttachment means there is nothing to return.
// Deactivation and the destructor both rely on this.
void Tavik_Cutscene_Attachment_Corona::Release() {
    if (m_pxCoronaAttachment == nullptr) {
        return;
    }
    // The link to the owner's animation is cut before the corona and the attachment object go
    // away, so the animation is not left pointing at freed memory.
    m_pxCoronaAttachment->UnlinkAttachment();
    Tavik_Corona_System::s_xHandler.DestroyCorona(m_iCoronaHandle);
    delete m_pxCoronaAttachment;
    m_pxCoronaAttachment = nullptr;
}

void Tavik_Cutscene_Attachment_Corona::HandleActiveStatusChange() {
    if (!m_bActive) {
        Release();
        return;
    }
    Tavik_Animation* const animation = m_pxOwner->GetAnimation();
    // Nothing is made without an animation to carry it or with texture index -1. An attachment
    // that already exists is kept, since replacing it would lose the handle of its corona.
    if (animation == nullptr || m_iTextureIndex == -1 || m_pxCoronaAttachment != nullptr) {
        return;
    }
    int handle = Tavik_Corona_System::s_xHandler.CreateCorona();
    Tavik_Corona* const corona = Tavik_Corona_System::s_xHandler.GetCorona(handle);
    if (corona == nullptr) {
        return;
    }
    corona->m_fSize = m_fSize;
    corona->m_iTextureIndex = m_iTextureIndex;
    for (int channel = 0; channel < 3; ++channel) {
        corona->m_afColour[channel] = m_afColour[channel];
    }
    corona->m_uFlags |= 0x40000000u | 0x04000000u;
    // Bit 0 alone is tested here: m_uCoronaFlags of 1 or 3 sets the corona's 0x10000000 bit, and 0
    // or 2 clears it.
    if ((m_uCoronaFlags & 0x1) != 0) {
        corona->m_uFlags |= 0x10000000u;
    } else {
        corona->m_uFlags &= ~0x10000000u;
    }
    // The animation attachment does not own the corona: this attachment returns it on deactivation.
    m_pxCoronaAttachment = new (std::nothrow) Tavik_AnimationAttachment_Corona(handle, false);
    if (m_pxCoronaAttachment == nullptr) {
        // Release does nothing while m_pxCoronaAttachment is null, so the corona has to be
        // returned here or its handle would be lost.
        Tavik_Corona_System::s_xHandler.DestroyCorona(handle);
        return;
    }
    // Stored only once the attachment exists, so the handle has a meaning only while
    // m_pxCoronaAttachment is set.
    m_iCoronaHandle = handle;
    m_pxCoronaAttachment->LinkAttachment(animation, m_xName.GetTextOrEmpty(), false);
}

bool Tavik_Cutscene_Attachment_Corona::LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    return Tavik_Cutscene_Attachment::LoadFromChunk(header, stream) && Tavik_ReadChunkFloat(stream, m_afColour[0], Strings::kBounds) &&
           Tavik_ReadChunkFloat(stream, m_afColour[1], Strings::kBounds) && Tavik_ReadChunkFloat(stream, m_afColour[2], Strings::kBounds) &&
           Tavik_ReadChunkFloat(stream, m_fSize, Strings::kBounds) && Tavik_ReadChunkU32(stream, m_uCoronaFlags, Strings::kBounds) &&
           Tavik_ReadChunkS32(stream, m_iTextureIndex, Strings::kBounds);
}

bool Tavik_Cutscene_Attachment_Corona::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return Tavik_Cutscene_Attachment::WriteToChunkStream(stream) && stream.WriteFloat(m_afColour[0]) &&
           stream.WriteFloat(m_afColour[1]) && stream.WriteFloat(m_afColour[2]) && stream.WriteFloat(m_fSize) &&
           stream.WriteU32(m_uCoronaFlags) && stream.WriteS32(m_iTextureIndex);
}

// Six values of 4 bytes each: three colour channels, size, flags and texture index, 6 * 4 = 24.
// Adding a field means changing this, SaveToChunk, LoadFromChunk and WriteToChunkStream together.
uint32_t Tavik_Cutscene_Attachment_Corona::GetChunkSize() const { return Tavik_Cutscene_Attachment::GetChunkSize() + 24; }

void Tavik_Cutscene_Attachment_Corona::SaveToChunk(char*& cursor) const {
    Tavik_Cutscene_Attachment::SaveToChunk(cursor);
    for (float channel : m_afColour) {
        Strings::SaveFloat(cursor, channel);
    }
    Strings::SaveFloat(cursor, m_fSize);
    Strings::SaveU32(cursor, m_uCoronaFlags);
    Strings::SaveU32(cursor, static_cast<uint32_t>(m_iTextureIndex));
}

// ---- Particle effect ------------------------------------------------------------------------------------

void Tavik_Cutscene_Attachment_PFX::StopEffect(bool now) {
    if (m_uEffectId == 0) {
        return;
    }
    if (Tavik_PFX_Entity_Effect* const effect = Tavik_PFX_System::s_xHandler.GetEffect(m_uEffectId)) {
        effect->Stop(now);
    }
    if (now) {
        m_uEffectId = 0;
    }
}

void Tavik_Cutscene_Attachment_PFX::HandleActiveStatusChange() {
    if (!m_bActive) {
        // Its sources run out; the id stays so that Finish can still stop it at once.
        StopEffect(false);
        return;
    }
    // An effect from an earlier activation may still be running out. It is ended now, because its
    // id is about to be overwritten and could not be stopped afterwards.
    StopEffect(true);
    m_bPlaced = false;
    // A server actor has no animation to carry the effect: it would stand at the world origin for good.
    if (m_uTemplateHash == 0 || IsPlayingOnServer()) {
        return;
    }
    // Made whether or not the marker can be found yet: an actor activates its attachments before its
    // animation is first posed, and Update places the effect once it is.
    m_uEffectId = Tavik_PFX_Entity_Effect::Create(Tavik_Vector_3(0.0f, 0.0f, 0.0f), Tavik_Matrix_3x3(), m_uTemplateHash,
                                                  nullptr, 15);
    // Both an id of 0 and an id that gives no effect count as failure. The attachment then stays
    // active without showing anything.
    Tavik_PFX_Entity_Effect* const effect = m_uEffectId != 0 ? Tavik_PFX_System::s_xHandler.GetEffect(m_uEffectId) : nullptr;
    if (effect == nullptr) {
        return;
    }
    if (IgnoresModuleLinking()) {
        effect->SetIgnoreModuleLinking(true);
    }
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    if (GetMarkerPlacement(position, orientation)) {
        effect->SetPosition(position, orientation, true);
        m_bPlaced = true;
    }
}

void Tavik_Cutscene_Attachment_PFX::Update(float /*step*/) {
    if (!m_bActive || m_uEffectId == 0) {
        return;
    }
    Tavik_PFX_Entity_Effect* const effect = Tavik_PFX_System::s_xHandler.GetEffect(m_uEffectId);
    Tavik_Vector_3 position;
    Tavik_Matrix_3x3 orientation;
    if (effect != nullptr && GetMarkerPlacement(position, orientation)) {
        // If the marker was not found on activation, m_bPlaced is still false and this first
        // placement passes true, as the one on activation does. Later calls pass false.
        effect->SetPosition(position, orientation, !m_bPlaced);
        m_bPlaced = true;
    }
}

void Tavik_Cutscene_Attachment_PFX::Finish() {
    // Stopping at once clears the id, so the gentle stop that the base class then triggers finds
    // nothing to do. In the other order the effect would first be told to run out.
    StopEffect(true);
    Tavik_Cutscene_Attachment::Finish();
}

bool Tavik_Cutscene_Attachment_PFX::LoadFromChunk(const Tavik_Chunk_Header& header, Tavik_Chunk_Stream& stream) {
    return Tavik_Cutscene_Attachment::LoadFromChunk(header, stream) && Tavik_ReadChunkU32(stream, m_uTemplateHash, Strings::kBounds);
}

bool Tavik_Cutscene_Attachment_PFX::WriteToChunkStream(Tavik_Chunk_Stream& stream) const {
    return Tavik_Cutscene_Attachment::WriteToChunkStream(stream) && stream.WriteU32(m_uTemplateHash);
}

// The extra 4 bytes are the template hash. The effect id is not stored, since it belongs to one
// running effect.
uint32_t Tavik_Cutscene_Attachment_PFX::GetChunkSize() const { return Tavik_Cutscene_Attachment::GetChunkSize() + 4; }

void Tavik_Cutscene_Attachment_PFX::SaveToChunk(char*& cursor) const {
    Tavik_Cutscene_Attachment::SaveToChunk(cursor);
    Strings::SaveU32(cursor, m_uTemplateHash);
}
