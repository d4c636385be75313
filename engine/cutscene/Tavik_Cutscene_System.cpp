/*
 * Keeps cutscenes in trees keyed by a scrambled name hash and does most of its work as walks, in
 * which a static callback handles one entry and answers whether to carry on. CutsceneStarted and
 * CutsceneFinished only file a cutscene in a pending registry; ApplyPendingLists carries that into
 * the current registry before Update steps anything. Each registry counts its walks in progress,
 * which puts off structural edits, and its changes, which tell the actor index when to rebuild.
 * Skips, subtitles and letterbox bars look at the current registry, and Reset stops the cutscenes
 * there before it destroys those in the full one.
 */
#include "engine/cutscene/Tavik_Cutscene_System.h"

#include <new>

#include "engine/core/Tavik_GetHashID.h"
#include "engine/core/Tavik_Timers.h"
#include "engine/cutscene/Tavik_Chunk_Cutscene.h"
#include "engine/cutscene/Tavik_Cutscene.h"
#include "engine/cutscene/Tavik_ServerEntity_CutsceneController.h"
#include "engine/entity/Tavik_Entity_Player.h"
#include "engine/entity/Tavik_Entity_Server.h"
#include "engine/net/Tavik_Message.h"
#include "engine/net/Tavik_Network.h"
#include "engine/cutscene/Tavik_Cutscene_Actor.h"
#include "engine/render/Tavik_Camera.h"
#include "engine/render/Tavik_DepthOfField_System.h"
#include "engine/render/Tavik_Render.h"
#include "engine/render/Tavik_Viewport.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"

// ---- Registry -------------------------------------------------------------------------------------------

bool Tavik_Cutscene_Registry::Add(uint32_t hash, Tavik_Cutscene* cutscene) {
    // Unlike a removal, a refused addition is not queued: the caller learns of it only from the
    // false and has to add again after the walk.
    if (m_uWalkDepth > 0) {
        return false;
    }
    // A key already filed refuses the cutscene.
    Tavik_Cutscene** const slot = m_xTree.AddNewNode(KeyOf(hash));
    if (slot == nullptr) {
        return false;
    }
    *slot = cutscene;
    // The actor index compares this count with the one it saved, so every path that alters the
    // entries has to move it.
    ++m_uChangeCount;
    return true;
}

void Tavik_Cutscene_Registry::Remove(uint32_t hash) { RemoveKey(KeyOf(hash)); }

// Takes the tree's scrambled key, not a name hash. RemoveCutscene reads its keys straight from the
// tree, and passing them through Remove would scramble them twice and miss the nodes.
void Tavik_Cutscene_Registry::RemoveKey(uint32_t key) {
    if (m_uWalkDepth > 0) {
        // Several removals of one key during a walk share a single deferred node. Until the walk
        // ends, Contains still answers true for that key.
        if (m_xDeferredRemovals.GetOwnDataByHash(key) == nullptr) {
            m_xDeferredRemovals.AddNode(key);
        }
        return;
    }
    // The count moves only when a node really went, so removing an unknown key does not make the
    // actor index rebuild.
    if (m_xTree.RemoveNode(key)) {
        ++m_uChangeCount;
    }
}

void Tavik_Cutscene_Registry::RemoveCutscene(const Tavik_Cutscene* cutscene) {
    if (cutscene == nullptr) {
        return;
    }
    // Collect first: the tree may not change while it is walked.
    uint32_t keys[16];
    uint32_t found = 0;
    // Outside a walk, a full buffer of 16 keys calls for another pass: with 20 matching entries
    // the first pass removes 16, the second finds the other 4 and the loop ends.
    do {
        found = 0;
        m_xTree.ForEach([&](uint32_t key, Tavik_Cutscene*& entry) {
            if (entry == cutscene && found < 16) {
                keys[found++] = key;
            }
        });
        for (uint32_t index = 0; index < found; ++index) {
            if (m_uWalkDepth > 0) {
                // The entry stays until the walk ends; it must not be met again meanwhile.
                if (Tavik_Cutscene** const slot = m_xTree.GetOwnDataByHash(keys[index])) {
                    if (*slot == cutscene) {
                        *slot = nullptr;
                        // The actor index may still point at this cutscene's actors, so it has to
                        // go out of date now and not when the node is finally removed.
                        ++m_uChangeCount;
                    }
                }
            }
            RemoveKey(keys[index]);
        }
    } while (found == 16 && m_uWalkDepth == 0);
}

Tavik_Cutscene* Tavik_Cutscene_Registry::Find(uint32_t hash) {
    Tavik_Cutscene** const slot = m_xTree.GetOwnDataByHash(KeyOf(hash));
    // Null stands both for an unknown hash and for an entry that was emptied during a walk;
    // Contains tells the two apart.
    return slot != nullptr ? *slot : nullptr;
}

bool Tavik_Cutscene_Registry::Walk(Visitor visitor, void* user) {
    if (visitor == nullptr) {
        return true;
    }
    bool carryOn = true;
    // A depth and not a flag, because a visitor may walk the same registry again: the inner walk
    // must not apply edits while the outer one is still inside the tree.
    ++m_uWalkDepth;
    m_xTree.ForEachChildrenFirst([&](uint32_t key, Tavik_Cutscene*& cutscene) {
        // The tree's own loop is not cut short. After a visitor returns false, the remaining
        // entries are passed over without a call.
        if (carryOn) {
            // A visitor may rewrite its entry (the destroying one empties it).
            const Tavik_Cutscene* const before = cutscene;
            if (!visitor(HashOfKey(key), &cutscene, user)) {
                carryOn = false;
            }
            if (cutscene != before) {
                ++m_uChangeCount;
            }
        }
    });
    if (--m_uWalkDepth == 0) {
        // A deferred clear goes first, so removals deferred in the same walk find no node and do
        // not count. It cannot drop a newer entry, since Add refuses throughout the walk.
        if (m_bClearDeferred) {
            m_bClearDeferred = false;
            m_xTree.Clear();
            ++m_uChangeCount;
        }
        m_xDeferredRemovals.ForEach([&](uint32_t key, uint8_t&) {
            if (m_xTree.RemoveNode(key)) {
                ++m_uChangeCount;
            }
        });
        m_xDeferredRemovals.Clear();
    }
    return carryOn;
}

void Tavik_Cutscene_Registry::Clear() {
    if (m_uWalkDepth > 0) {
        m_bClearDeferred = true;
        return;
    }
    m_xTree.Clear();
    ++m_uChangeCount;
}

// ---- Actor index ----------------------------------------------------------------------------------------

namespace {

struct ActorIndexCount {
    uint32_t m_uActors = 0;
};

}  // namespace

// Counts unbound actors and repeated GUIDs too, so the total is an upper limit on the slots that
// Insert_Callback will fill.
bool Tavik_Cutscene_ActorIndex::Count_Callback(uint32_t, Tavik_Cutscene** cutscene, void* user) {
    if (*cutscene != nullptr) {
        static_cast<ActorIndexCount*>(user)->m_uActors += static_cast<uint32_t>((*cutscene)->GetActorCount());
    }
    return true;
}

bool Tavik_Cutscene_ActorIndex::Insert_Callback(uint32_t, Tavik_Cutscene** cutscene, void* user) {
    if (*cutscene == nullptr) {
        return true;
    }
    auto* const index = static_cast<Tavik_Cutscene_ActorIndex*>(user);
    const int32_t count = (*cutscene)->GetActorCount();
    for (int32_t actor = 0; actor < count; ++actor) {
        Tavik_Cutscene_Actor* const entry = (*cutscene)->GetActor(actor);
        // kNoGuid also marks an empty slot in the table, so an actor filed under it would look
        // like a free place.
        if (entry != nullptr && entry->m_uEntityGuid != Tavik_Cutscene_Actor::kNoGuid) {
            index->Insert(entry->m_uEntityGuid, entry);
        }
    }
    return true;
}

// Probes slot by slot and wraps through the mask: in a table of 16, a collision in slot 15 moves
// on to slot 0. The loop has no other end than a match or an empty slot, so it relies on Rebuild
// leaving free slots.
void Tavik_Cutscene_ActorIndex::Insert(uint32_t guid, Tavik_Cutscene_Actor* actor) {
    for (uint32_t slot = SlotOf(guid);; slot = (slot + 1) & m_uMask) {
        if (m_pxSlots[slot].m_uGuid == guid) {
            return;  // the walk meets the earlier one first
        }
        if (m_pxSlots[slot].m_uGuid == Tavik_Cutscene_Actor::kNoGuid) {
            m_pxSlots[slot] = {guid, actor};
            return;
        }
    }
}

bool Tavik_Cutscene_ActorIndex::Rebuild(Tavik_Cutscene_Registry& registry) {
    // Cleared first, so that a failed allocation leaves the index out of date and the next look-up
    // tries to build it again.
    m_bBuilt = false;
    ActorIndexCount count;
    registry.Walk(&Count_Callback, &count);
    // At most half full, so that a probe ends soon, hit or miss.
    uint32_t bits = 4;
    // 20 actors ask for 40 slots and get 64, with 6 bits and a shift of 26; up to 8 actors stay at
    // the minimum of 16. The size must be a power of two, because SlotOf takes the top bits of a
    // product and probing wraps with a mask.
    while (bits < 31 && (1u << bits) < count.m_uActors * 2u) {
        ++bits;
    }
    const uint32_t capacity = 1u << bits;
    // A table of the right size is used again. Otherwise the old one is freed before the new one
    // is requested, so after a failure there is no table at all and the null pointer forces an
    // allocation next time.
    if (m_pxSlots == nullptr || m_uMask + 1 != capacity) {
        delete[] m_pxSlots;
        m_pxSlots = new (std::nothrow) Slot[capacity];
        m_uMask = 0;
        if (m_pxSlots == nullptr) {
            return false;
        }
        m_uMask = capacity - 1;
        m_uShift = 32 - bits;
    }
    // New slots are uninitialised and a reused table holds old entries, so each slot has to be
    // marked empty before the first Insert probes it.
    for (uint32_t slot = 0; slot <= m_uMask; ++slot) {
        m_pxSlots[slot] = {Tavik_Cutscene_Actor::kNoGuid, nullptr};
    }
    registry.Walk(&Insert_Callback, this);
    m_bBuilt = true;
    // These three values are what IsCurrentFor checks. If the rebuild ran inside an outer walk,
    // edits applied when that walk ends move the change count and make the index stale again.
    m_pxBuiltFor = &registry;
    m_uRegistryChanges = registry.GetChangeCount();
    m_uBindings = Tavik_Cutscene_EntityGuid::s_uGeneration;
    return true;
}

// ---- Handler --------------------------------------------------------------------------------------------

uint32_t Tavik_Cutscene_Handler::s_uFindCutsceneActorGuid = 999;

namespace {

uint32_t HashOf(const Tavik_Cutscene* cutscene) { return cutscene->GetNameHash(); }

struct FindActorSearch {
    Tavik_Cutscene_Actor* m_pxFound = nullptr;
};

}  // namespace

bool Tavik_Cutscene_Handler::AddCutscene(Tavik_Cutscene* cutscene) {
    return cutscene != nullptr && m_xAllCutscenes.Add(HashOf(cutscene), cutscene);
}

Tavik_Cutscene* Tavik_Cutscene_Handler::GetCutsceneByHash(uint32_t hash) { return m_xAllCutscenes.Find(hash); }

void Tavik_Cutscene_Handler::CutsceneStarted(Tavik_Cutscene* cutscene) {
    if (cutscene == nullptr) {
        return;
    }
    const uint32_t hash = HashOf(cutscene);
    // An end still waiting is cancelled instead of a start being filed: a cutscene that ends and
    // starts again between two updates simply stays in the current registry.
    if (m_xPendingRemovals.Contains(hash)) {
        m_xPendingRemovals.Remove(hash);
        return;
    }
    m_xPendingAdditions.Add(hash, cutscene);
}

void Tavik_Cutscene_Handler::CutsceneFinished(Tavik_Cutscene* cutscene) {
    if (cutscene == nullptr) {
        return;
    }
    const uint32_t hash = HashOf(cutscene);
    // The mirror case: a cutscene that starts and ends between two updates never enters the
    // current registry. Together the two methods keep a hash from waiting in both lists.
    if (m_xPendingAdditions.Contains(hash)) {
        m_xPendingAdditions.Remove(hash);
        return;
    }
    m_xPendingRemovals.Add(hash, cutscene);
}

// Removal from the full registry also moves its change count, so the actor index, which holds
// plain pointers to actors, is rebuilt before it answers again.
void Tavik_Cutscene_Handler::ForgetCutscene(const Tavik_Cutscene* cutscene) {
    m_xAllCutscenes.RemoveCutscene(cutscene);
    m_xCurrentCutscenes.RemoveCutscene(cutscene);
    m_xPendingAdditions.RemoveCutscene(cutscene);
    m_xPendingRemovals.RemoveCutscene(cutscene);
}

Tavik_Cutscene_Actor* Tavik_Cutscene_Handler::FindCutsceneActorAfterChange(uint32_t guid) {
    // 999 is "no entity": no actor is found by it.
    if (guid == Tavik_Cutscene_Actor::kNoGuid) {
        return nullptr;
    }
    if (m_xActorIndex.Rebuild(m_xAllCutscenes)) {
        return m_xActorIndex.Find(guid);
    }
    // Without a table the registry is walked directly. The callback reads the GUID from
    // s_uFindCutsceneActorGuid and not from the parameter, so that static must already hold the
    // same value, as FindCutsceneActor sees to.
    FindActorSearch search;
    m_xAllCutscenes.Walk(&FindCutsceneActor_Callback, &search);
    return search.m_pxFound;
}

void Tavik_Cutscene_Handler::CutsceneProfileRequestedByClient(uint32_t hash) {
    if (Tavik_Network::s_pfnProject_ServerMessageHandler == nullptr || Tavik_Render::s_bCutsceneHasCameraControl) {
        return;
    }
    Tavik_Cutscene* const cutscene = GetCutsceneByHash(hash);
    if (cutscene == nullptr) {
        return;
    }
    // The request carries only a hash while controllers are looked up by name, so the registered
    // cutscene serves to turn one into the other.
    const Tavik_ServerEntity_CutsceneController* const controller =
        Tavik_ServerEntity_CutsceneController::FindByCutsceneName(cutscene->GetName().GetTextOrEmpty());
    if (controller == nullptr) {
        return;
    }
    Tavik_Message* const message = Tavik_Network::CreateMessage(Tavik_ServerEntity_CutsceneController::kMessageProfile,
                                                                0, controller->GetClassification(), nullptr);
    if (message != nullptr) {
        message->m_uDestination = controller->GetGuid();
        message->m_uSource = 0;
        Tavik_Network::Send(message, true, true);
    }
}

void Tavik_Cutscene_Handler::RenderSubtitles() {
    if (Tavik_Render::s_bCutsceneHasCameraControl) {
        m_xCurrentCutscenes.Walk(&RenderSubtitles_Callback, nullptr);
    }
}

// The node cannot leave the tree during the walk, so the entry is emptied in place. The other
// callbacks test for null and pass over such entries.
bool Tavik_Cutscene_Handler::DestroyCutscene_Callback(uint32_t, Tavik_Cutscene** cutscene, void*) {
    if (*cutscene != nullptr) {
        delete *cutscene;
        *cutscene = nullptr;
    }
    return true;
}

bool Tavik_Cutscene_Handler::Update_Callback(uint32_t, Tavik_Cutscene** cutscene, void*) {
    if (*cutscene != nullptr && (*cutscene)->IsServerCutscene() && (*cutscene)->IsPlaying()) {
        (*cutscene)->Update(Tavik_Timers::s_fGameTime);
    }
    return true;
}

// The walk hands back the name hash, which Add scrambles again for the target tree. The target is
// a different registry from the one being walked, so the addition is not refused on account of
// this walk.
bool Tavik_Cutscene_Handler::AddToCurrentCutscenes_Callback(uint32_t hash, Tavik_Cutscene** cutscene, void*) {
    if (*cutscene != nullptr) {
        Tavik_Cutscene_System::s_xHandler.m_xCurrentCutscenes.Add(hash, *cutscene);
    }
    return true;
}

bool Tavik_Cutscene_Handler::RemoveFromCurrentCutscenes_Callback(uint32_t hash, Tavik_Cutscene** cutscene, void*) {
    if (*cutscene != nullptr) {
        Tavik_Cutscene_System::s_xHandler.m_xCurrentCutscenes.Remove(hash);
    }
    return true;
}

bool Tavik_Cutscene_Handler::StopAllCutscenes_Callback(uint32_t, Tavik_Cutscene** cutscene, void*) {
    if (*cutscene != nullptr) {
        (*cutscene)->Finish();
    }
    return true;
}

bool Tavik_Cutscene_Handler::ShouldRenderWidescreenBars_Callback(uint32_t, Tavik_Cutscene** cutscene, void*) {
    // Ends the walk at the first cutscene that wants the bars.
    return *cutscene == nullptr || !(*cutscene)->ShouldRenderWidescreenBars();
}

bool Tavik_Cutscene_Handler::RenderSubtitles_Callback(uint32_t, Tavik_Cutscene** cutscene, void*) {
    if (*cutscene != nullptr) {
        (*cutscene)->RenderSubtitles();
    }
    return true;
}

bool Tavik_Cutscene_Handler::FindCutsceneActor_Callback(uint32_t, Tavik_Cutscene** cutscene, void* user) {
    if (*cutscene == nullptr) {
        return true;
    }
    Tavik_Cutscene_Actor* const actor = (*cutscene)->FindCutsceneActor(s_uFindCutsceneActorGuid);
    if (actor == nullptr) {
        return true;
    }
    static_cast<FindActorSearch*>(user)->m_pxFound = actor;
    // Stopping at the first match gives the same actor as the index, which keeps the earliest
    // entry for a GUID.
    return false;
}

// Cutscenes that are not playing or do not own the camera have no say. With a minimum of 2, a
// start time of 10 and a current time of 12, the skip is refused, as 2 is not greater than 2; at
// 12.5 it is allowed. The first refusal ends the walk.
bool Tavik_Cutscene_Handler::GetCanSkipCutscenes_Callback(uint32_t, Tavik_Cutscene** cutscene, void* user) {
    Tavik_Cutscene* const playing = *cutscene;
    if (playing == nullptr || !playing->ControlsCamera() || !playing->IsPlaying()) {
        return true;
    }
    const bool skippable = (playing->GetFlags() & Tavik_Cutscene::kFlagSkippable) != 0 &&
                           playing->GetCurrentTime() - playing->GetStartTime() > Tavik_Cutscene_System::s_fCutsceneSkipTime;
    bool& result = *static_cast<bool*>(user);
    result = result && skippable;
    return result;
}

// Tests neither the skippable flag nor the time run, so a direct call to RequestSkipCutscenes
// skips cutscenes that GetCanSkipCutscenes would refuse.
bool Tavik_Cutscene_Handler::SkipCutscenes_Callback(uint32_t, Tavik_Cutscene** cutscene, void*) {
    if (*cutscene != nullptr && (*cutscene)->ControlsCamera() && (*cutscene)->IsPlaying()) {
        (*cutscene)->SkipToEndOfCutscene();
    }
    return true;
}

// ---- System ---------------------------------------------------------------------------------------------

Tavik_Cutscene_Handler Tavik_Cutscene_System::s_xHandler;
float Tavik_Cutscene_System::s_fWidescreenRatio = 2.35f;
uint32_t Tavik_Cutscene_System::s_uWidescreenBarColour = 0xFF000000u;
// Carries the minimum time to GetCanSkipCutscenes_Callback and is back at -1 once that walk is
// over.
float Tavik_Cutscene_System::s_fCutsceneSkipTime = -1.0f;
uint32_t Tavik_Cutscene_System::s_uSubtitleFontIndex = 0;
bool Tavik_Cutscene_System::s_bPlayingSoundTrack = false;

namespace {

// With empty false the lists keep their entries after being applied, and the caller has to clear
// them, as StopAllCutscenes does; left in place, they would be applied again at the next Update.
void ApplyPendingLists(bool empty) {
    Tavik_Cutscene_Handler& handler = Tavik_Cutscene_System::s_xHandler;
    if (handler.m_xPendingAdditions.GetCount() > 0) {
        handler.m_xPendingAdditions.Walk(&Tavik_Cutscene_Handler::AddToCurrentCutscenes_Callback, nullptr);
        if (empty) {
            handler.m_xPendingAdditions.Clear();
        }
    }
    if (handler.m_xPendingRemovals.GetCount() > 0) {
        handler.m_xPendingRemovals.Walk(&Tavik_Cutscene_Handler::RemoveFromCurrentCutscenes_Callback, nullptr);
        if (empty) {
            handler.m_xPendingRemovals.Clear();
        }
    }
}

// Carries a callback without a result through the walk's user pointer, so that CallVoid can call
// it and always carry on. It may live on the caller's stack because Walk returns before it goes
// out of scope.
struct VoidWalk {
    Tavik_Cutscene_System::TraverseVoidCallback m_pfnCallback;
};

bool CallVoid(uint32_t hash, Tavik_Cutscene** cutscene, void* user) {
    static_cast<VoidWalk*>(user)->m_pfnCallback(hash, cutscene);
    return true;
}

}  // namespace

namespace {

// Leaves position untouched when no actor is bound to the GUID, so the caller has to check the
// result.
bool FindActorSoundPosition(uint32_t guid, Tavik_Vector_3& position) {
    const Tavik_Cutscene_Actor* const actor = Tavik_Cutscene_System::s_xHandler.FindCutsceneActor(guid);
    if (actor == nullptr) {
        return false;
    }
    actor->GetSoundPosition(position);
    return true;
}

}  // namespace

void Tavik_Cutscene_System::Initialise() {
    Tavik_Chunk_Cutscene::RegisterReaders();
    // Hooks the cursor reset to the start of each chunk file, the same reset that Reset performs.
    Tavik_ChunkLoading_System::s_pfnFileStartCallback = &Tavik_Chunk_Cutscene::ResetCursors;
    Tavik_DepthOfField_System::s_pfnFindCutsceneActorPosition = &FindActorSoundPosition;
}

void Tavik_Cutscene_System::Shutdown() { Reset(); }

void Tavik_Cutscene_System::Reset() {
    Tavik_Chunk_Cutscene::ResetCursors();
    // Has to come before the destroying walk: the current and pending registries point at the same
    // cutscenes, and Finish needs them alive.
    StopAllCutscenes();
    s_xHandler.m_xAllCutscenes.Walk(&Tavik_Cutscene_Handler::DestroyCutscene_Callback, nullptr);
    // The walk has left entries without a cutscene; clearing frees their hashes for the next
    // AddCutscene.
    s_xHandler.m_xAllCutscenes.Clear();
}

void Tavik_Cutscene_System::Update() {
    ApplyPendingLists(true);
    s_xHandler.m_xCurrentCutscenes.Walk(&Tavik_Cutscene_Handler::Update_Callback, nullptr);
}

void Tavik_Cutscene_System::StopAllCutscenes() {
    // Brings in starts that are still pending, so that those cutscenes are finished too and not
    // just forgotten.
    ApplyPendingLists(false);
    s_xHandler.m_xCurrentCutscenes.Walk(&Tavik_Cutscene_Handler::StopAllCutscenes_Callback, nullptr);
    s_xHandler.m_xCurrentCutscenes.Clear();
    // Cleared after the walk, so that starts or ends filed while the cutscenes finish do not reach
    // the next Update.
    s_xHandler.m_xPendingAdditions.Clear();
    s_xHandler.m_xPendingRemovals.Clear();
}

void Tavik_Cutscene_System::TraverseAllCutscenes(TraverseVoidCallback callback, bool) {
    if (callback != nullptr) {
        VoidWalk walk{callback};
        s_xHandler.m_xAllCutscenes.Walk(&CallVoid, &walk);
    }
}

bool Tavik_Cutscene_System::TraverseAllCutscenes(TraverseCallback callback, void* user, bool) {
    return s_xHandler.m_xAllCutscenes.Walk(callback, user);
}

void Tavik_Cutscene_System::TraverseCurrentCutscenes(TraverseVoidCallback callback, bool) {
    if (callback != nullptr) {
        VoidWalk walk{callback};
        s_xHandler.m_xCurrentCutscenes.Walk(&CallVoid, &walk);
    }
}

bool Tavik_Cutscene_System::TraverseCurrentCutscenes(TraverseCallback callback, void* user, bool) {
    return s_xHandler.m_xCurrentCutscenes.Walk(callback, user);
}

bool Tavik_Cutscene_System::GetCanSkipCutscenes(float minimumTime) {
    s_fCutsceneSkipTime = minimumTime;
    // Stays true when no playing cutscene owns the camera, so CheckAndRequestSkipCutscenes then
    // reports success and still sends its message.
    bool result = true;
    s_xHandler.m_xCurrentCutscenes.Walk(&Tavik_Cutscene_Handler::GetCanSkipCutscenes_Callback, &result);
    s_fCutsceneSkipTime = -1.0f;
    return result;
}

void Tavik_Cutscene_System::RequestSkipCutscenes() {
    s_xHandler.m_xCurrentCutscenes.Walk(&Tavik_Cutscene_Handler::SkipCutscenes_Callback, nullptr);
}

bool Tavik_Cutscene_System::CheckAndRequestSkipCutscenes(float minimumTime) {
    if (!GetCanSkipCutscenes(minimumTime)) {
        return false;
    }
    RequestSkipCutscenes();
    if (Tavik_Network::IsExternalNetworkActive()) {
        // The first player in the list is named as the source; with an empty list the message goes
        // out with kNoPlayerGuid.
        uint32_t source = kNoPlayerGuid;
        {
            Tavik_Hashed_List_ConstIt<Tavik_Entity_Player> it(Tavik_Entity_Player::GetList());
            if (!it.Done() && it.GetCurrent() != nullptr) {
                source = it.GetCurrent()->GetGuid();
            }
        }
        Tavik_Message* const message = Tavik_Network::CreateMessage(kSkipMessageID, 0, 0, nullptr);
        if (message != nullptr) {
            message->m_uDestination = 0;
            message->m_uSource = source;
            Tavik_Network::Send(message, true, true);
        }
    }
    return true;
}

void Tavik_Cutscene_System::SetWidescreenRatio(float width, float height) { s_fWidescreenRatio = width / height; }

// Gives the height of one bar as a fraction of the screen height, which works out as half of 1
// minus screen ratio over wide ratio. For 2.35 on a 16:9 screen, k is about 0.161 and the result
// about 0.122; when the two ratios match, it is 0.
float Tavik_Cutscene_System::GetWidescreenBarHeight() {
    const float k = 0.5f * (s_fWidescreenRatio / Tavik_Camera::s_fPhysicalScreenXOverYAspectRatio - 1.0f);
    return k / (2.0f * k + 1.0f);
}

// Inverts the share of the height left between the bars, which equals the wide ratio divided by
// the screen ratio: on a 16:9 screen with 2.35 it gives about 1.32, not 2.35 itself.
float Tavik_Cutscene_System::GetWidescreenDisplayedXOverYRatio() {
    return 1.0f / (1.0f - 2.0f * GetWidescreenBarHeight());
}

bool Tavik_Cutscene_System::ShouldRenderWidescreenBars() {
    if (!Tavik_Render::s_bCutsceneHasCameraControl) {
        return false;
    }
    // The callback stops the walk at a cutscene that wants bars, so a walk cut short means yes; an
    // empty registry is walked to its end and means no.
    return !s_xHandler.m_xCurrentCutscenes.Walk(&Tavik_Cutscene_Handler::ShouldRenderWidescreenBars_Callback, nullptr);
}

void Tavik_Cutscene_System::RenderWidescreenBars() {
    Tavik_Render::Platform_AllowFullScreenRendering();
    const float bar = GetWidescreenBarHeight();
    const float width = static_cast<float>(Tavik_Viewport::Width);
    const float height = static_cast<float>(Tavik_Viewport::Height);
    Tavik_Overlay_Quad& overlay = Tavik_Render::Overlay;
    // The overlay is a shared object, so colour, texture and blend mode are set here before
    // drawing; both bars use them and only the rectangle changes.
    overlay.m_uColour = s_uWidescreenBarColour;
    overlay.m_iTextureIndex = -1;
    overlay.m_eBlendMode = 1;
    overlay.SetRectXY(0.0f, 0.0f, width, bar * height);
    overlay.Render(true);
    // On a viewport 1080 high with a bar of 0.122, the top bar covers about 132 units and this one
    // starts near 948, ending at the lower edge.
    overlay.SetRectXY(0.0f, (1.0f - bar) * height, width, bar * height);
    overlay.Render(true);
    Tavik_Render::Platform_FlushDisplay();
}
