// The registry and scheduler of cutscenes. Every cutscene of the level is registered under the hash of
// its name; starts and ends made during a frame go through two pending registries and reach the set of
// playing cutscenes at the next Update, so a cutscene may start or end inside any walk. Update steps the
// cutscenes that run on their own (the server flag); the rest are stepped by whoever started them.
// The system also decides and performs skips, and draws the letterbox bars and the subtitles.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_TemplateHashTree.h"
#include "engine/cutscene/Tavik_Cutscene_Actor.h"

class Tavik_Cutscene;

// One registry of cutscenes by name hash. While it is walked, additions are refused and removals wait
// for the walk to end.
class Tavik_Cutscene_Registry {
public:
    using Visitor = bool (*)(uint32_t hash, Tavik_Cutscene** cutscene, void* user);

    bool Add(uint32_t hash, Tavik_Cutscene* cutscene);
    void Remove(uint32_t hash);
    // Removes every entry that holds this cutscene, whatever its key.
    void RemoveCutscene(const Tavik_Cutscene* cutscene);
    Tavik_Cutscene* Find(uint32_t hash);
    bool Contains(uint32_t hash) { return m_xTree.GetOwnDataByHash(KeyOf(hash)) != nullptr; }
    // Calls the visitor for every entry, children before parents; false when a visitor ended the walk.
    bool Walk(Visitor visitor, void* user);
    void Clear();
    uint32_t GetCount() const { return m_xTree.GetNumNodes(); }
    bool IsBeingTraversed() const { return m_uWalkDepth > 0; }
    // Moves on whenever an entry is added, removed or rewritten, so that an index of the entries knows
    // when it is out of date.
    uint32_t GetChangeCount() const { return m_uChangeCount; }

private:
    // Names hash to neighbouring numbers when they differ only at the end ("intro_1", "intro_2", ...),
    // and the tree is not balanced: filed under those hashes, such a level's cutscenes would hang in one
    // long chain. The tree files each under a scrambled key instead (a one-to-one mix: an odd
    // multiplier, then the high half folded into the low), and the walk hands the name hash back.
    static uint32_t KeyOf(uint32_t hash) {
        const uint32_t spread = hash * 0x9E3779B1u;
        return spread ^ (spread >> 16);
    }
    // The fold undoes itself; 0x0E8B2F51 is the multiplier's inverse modulo 2^32.
    static uint32_t HashOfKey(uint32_t key) { return (key ^ (key >> 16)) * 0x0E8B2F51u; }
    void RemoveKey(uint32_t key);

    // Both trees are keyed by KeyOf of the name hash.
    Tavik_TemplateHashTree<Tavik_Cutscene*> m_xTree;
    Tavik_TemplateHashTree<uint8_t> m_xDeferredRemovals;
    bool m_bClearDeferred = false;
    uint32_t m_uWalkDepth = 0;
    uint32_t m_uChangeCount = 0;
};

// The actors of a registry's cutscenes by entity GUID: for each GUID the actor a walk of the registry
// would meet first, so that a look-up answers as the walk does without visiting every actor. It is
// current while neither the registry nor any actor's binding has changed since it was built.
class Tavik_Cutscene_ActorIndex {
public:
    Tavik_Cutscene_ActorIndex() = default;
    ~Tavik_Cutscene_ActorIndex() { delete[] m_pxSlots; }
    Tavik_Cutscene_ActorIndex(const Tavik_Cutscene_ActorIndex&) = delete;
    Tavik_Cutscene_ActorIndex& operator=(const Tavik_Cutscene_ActorIndex&) = delete;

    // Inline with Find: a look-up through a current index is a few loads.
    bool IsCurrentFor(const Tavik_Cutscene_Registry& registry) const {
        return m_bBuilt && m_pxBuiltFor == &registry && m_uRegistryChanges == registry.GetChangeCount() &&
               m_uBindings == Tavik_Cutscene_EntityGuid::s_uGeneration;
    }
    // False when the table could not be allocated: the caller walks instead.
    bool Rebuild(Tavik_Cutscene_Registry& registry);
    Tavik_Cutscene_Actor* Find(uint32_t guid) const {
        for (uint32_t slot = SlotOf(guid);; slot = (slot + 1) & m_uMask) {
            if (m_pxSlots[slot].m_uGuid == guid) {
                return m_pxSlots[slot].m_pxActor;
            }
            if (m_pxSlots[slot].m_uGuid == Tavik_Cutscene_Actor::kNoGuid) {
                return nullptr;
            }
        }
    }

private:
    struct Slot {
        uint32_t m_uGuid;
        Tavik_Cutscene_Actor* m_pxActor;
    };
    static bool Count_Callback(uint32_t hash, Tavik_Cutscene** cutscene, void* user);
    static bool Insert_Callback(uint32_t hash, Tavik_Cutscene** cutscene, void* user);
    void Insert(uint32_t guid, Tavik_Cutscene_Actor* actor);
    uint32_t SlotOf(uint32_t guid) const { return (guid * 0x9E3779B1u) >> m_uShift; }

    Slot* m_pxSlots = nullptr;
    uint32_t m_uMask = 0;
    uint32_t m_uShift = 0;
    bool m_bBuilt = false;
    const Tavik_Cutscene_Registry* m_pxBuiltFor = nullptr;
    uint32_t m_uRegistryChanges = 0;
    uint32_t m_uBindings = 0;
};

class Tavik_Cutscene_Handler {
public:
    Tavik_Cutscene_Handler() = default;
    Tavik_Cutscene_Handler(const Tavik_Cutscene_Handler&) = delete;
    Tavik_Cutscene_Handler& operator=(const Tavik_Cutscene_Handler&) = delete;

    // Registers a cutscene (the registry owns it); false when its hash is taken or the registry is walked.
    bool AddCutscene(Tavik_Cutscene* cutscene);
    Tavik_Cutscene* GetCutsceneByHash(uint32_t hash);
    void CutsceneStarted(Tavik_Cutscene* cutscene);
    void CutsceneFinished(Tavik_Cutscene* cutscene);
    // A cutscene being destroyed leaves every registry, so that no walk meets it afterwards.
    void ForgetCutscene(const Tavik_Cutscene* cutscene);
    // The first actor bound to the entity in a walk of every registered cutscene; 999 finds nothing.
    Tavik_Cutscene_Actor* FindCutsceneActor(uint32_t guid) {
        s_uFindCutsceneActorGuid = guid;
        if (guid != Tavik_Cutscene_Actor::kNoGuid && m_xActorIndex.IsCurrentFor(m_xAllCutscenes)) {
            return m_xActorIndex.Find(guid);
        }
        return FindCutsceneActorAfterChange(guid);
    }
    // On the server, while no cutscene owns the camera: sends message 91 to the first cutscene
    // controller that names the cutscene.
    void CutsceneProfileRequestedByClient(uint32_t hash);
    void RenderSubtitles();

    static bool DestroyCutscene_Callback(uint32_t hash, Tavik_Cutscene** cutscene, void* user);
    static bool Update_Callback(uint32_t hash, Tavik_Cutscene** cutscene, void* user);
    static bool AddToCurrentCutscenes_Callback(uint32_t hash, Tavik_Cutscene** cutscene, void* user);
    static bool RemoveFromCurrentCutscenes_Callback(uint32_t hash, Tavik_Cutscene** cutscene, void* user);
    static bool StopAllCutscenes_Callback(uint32_t hash, Tavik_Cutscene** cutscene, void* user);
    static bool ShouldRenderWidescreenBars_Callback(uint32_t hash, Tavik_Cutscene** cutscene, void* user);
    static bool RenderSubtitles_Callback(uint32_t hash, Tavik_Cutscene** cutscene, void* user);
    static bool FindCutsceneActor_Callback(uint32_t hash, Tavik_Cutscene** cutscene, void* user);
    static bool GetCanSkipCutscenes_Callback(uint32_t hash, Tavik_Cutscene** cutscene, void* user);
    static bool SkipCutscenes_Callback(uint32_t hash, Tavik_Cutscene** cutscene, void* user);

    // The look-up when the index is out of date (it is rebuilt, or the registry walked without one).
    Tavik_Cutscene_Actor* FindCutsceneActorAfterChange(uint32_t guid);

    static uint32_t s_uFindCutsceneActorGuid;

    Tavik_Cutscene_Registry m_xAllCutscenes;
    Tavik_Cutscene_Registry m_xCurrentCutscenes;
    Tavik_Cutscene_Registry m_xPendingAdditions;
    Tavik_Cutscene_Registry m_xPendingRemovals;
    Tavik_Cutscene_ActorIndex m_xActorIndex;
};

class Tavik_Cutscene_System {
public:
    // Returns false to stop the walk.
    using TraverseCallback = bool (*)(uint32_t hash, Tavik_Cutscene** cutscene, void* user);
    using TraverseVoidCallback = void (*)(uint32_t hash, Tavik_Cutscene** cutscene);
    static constexpr uint32_t kSkipMessageID = 132;
    static constexpr uint32_t kNoPlayerGuid = 999;

    static void Initialise();
    static void Shutdown();
    static void Reset();
    // Applies the starts and ends since the last call, then steps the playing server cutscenes.
    static void Update();
    static void StopAllCutscenes();

    // The trailing flag has no effect. The bool forms end at the first callback that returns false
    // and answer false then.
    static void TraverseAllCutscenes(TraverseVoidCallback callback, bool flag = false);
    static bool TraverseAllCutscenes(TraverseCallback callback, void* user, bool flag = false);
    static void TraverseCurrentCutscenes(TraverseVoidCallback callback, bool flag = false);
    static bool TraverseCurrentCutscenes(TraverseCallback callback, void* user, bool flag = false);

    // True when every playing cutscene that owns the camera may be skipped and has run strictly longer
    // than the minimum time past its start time.
    static bool GetCanSkipCutscenes(float minimumTime);
    static void RequestSkipCutscenes();
    // Skips when allowed, and tells the other machines with message 132; false when not allowed.
    static bool CheckAndRequestSkipCutscenes(float minimumTime);

    static void SetWidescreenRatio(float width, float height);
    static float GetWidescreenBarHeight();
    static float GetWidescreenDisplayedXOverYRatio();
    static bool ShouldRenderWidescreenBars();
    static void RenderWidescreenBars();

    static Tavik_Cutscene_Handler s_xHandler;
    static float s_fWidescreenRatio;
    static uint32_t s_uWidescreenBarColour;
    static float s_fCutsceneSkipTime;
    static uint32_t s_uSubtitleFontIndex;
    static bool s_bPlayingSoundTrack;
};
