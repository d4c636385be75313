// The skin and clip registries, keyed by name hash, and the animation subsystem's start, reset and
// shutdown. Every skin and clip is loaded once per level by the skeletal chunk readers and freed at a reset.
#pragma once

#include "engine/core/Tavik_Base.h"

#include "engine/animation/Tavik_Hierarchy_Anim.h"
#include "engine/animation/Tavik_Hierarchy_Skin.h"
#include "engine/core/Tavik_TemplateHashTree.h"
#include "engine/entity/Tavik_ResizingMempool.h"

class Tavik_Animation_Handler {
public:
    Tavik_Animation_Handler() = default;
    ~Tavik_Animation_Handler();
    Tavik_Animation_Handler(const Tavik_Animation_Handler&) = delete;
    Tavik_Animation_Handler& operator=(const Tavik_Animation_Handler&) = delete;

    // A new clip under the name's hash (initialised, its name hash set; the caller sets the name) and
    // true; or, when the name is taken (or no node can be had), the existing clip (or null) and false.
    bool NewAnimation(const char* pszName, Tavik_Hierarchy_Anim*& pxClip);
    // A new skin under the name's hash, named, and true; or the existing skin (or null) and false.
    bool NewSkin(const char* pszName, Tavik_Hierarchy_Skin*& pxSkin);
    // Enters a skin that a reader built whole under the name's hash and names it; the registry then
    // owns it. False, the skin left with the caller, when the name is taken or no node can be had.
    bool AddSkin(const char* pszName, Tavik_Hierarchy_Skin* pxSkin);

    Tavik_Hierarchy_Skin* GetSkin(const char* pszName);
    Tavik_Hierarchy_Skin* GetSkinByHash(uint32_t uHash);
    Tavik_Hierarchy_Anim* GetAnimationByHash(uint32_t uHash);

    // Frees every clip and every skin (with its lower-detail chain) and empties both registries.
    void ReleaseAll();

    Tavik_TemplateHashTree<Tavik_Hierarchy_Anim> m_xAnimations;
    Tavik_TemplateHashTree<Tavik_Hierarchy_Skin*> m_xSkins;
};

class Tavik_Animation_System {
public:
    // Starts bone evaluation and the animation tables and registers the skeletal and table chunk readers.
    static void Initialise();
    // Between levels: every skin, clip and table goes; the status pool is emptied when nothing uses it.
    static void Reset();
    static void Shutdown();

    static Tavik_Animation_Handler s_xHandler;
    // Records of Tavik_AnimationStatus, 32 to a block.
    static Tavik_ResizingMempool s_xAnimationStatusMempool;
};
