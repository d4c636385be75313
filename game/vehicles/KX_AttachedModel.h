// Models hung on the markers of other models, the way the dropships and the wave NPCs carry their
// turrets, guns and armour plates: made playing a clip, linked under an attachment ID (the parent then
// owns them) and found again by that ID.
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_Animation;
class Tavik_AnimationAttachment;

class KX_AttachedModel {
public:
    // A model of the skin playing the clip from its start with no tween; null when memory runs out.
    static Tavik_Animation* Make(uint32_t skin, uint32_t clip, bool looped);
    // Hangs the model at the parent's marker under the ID. A model that cannot hang (no parent, no such
    // marker) is deleted at once. The model when it hangs, else null.
    static Tavik_Animation* Hang(Tavik_Animation* parent, Tavik_Animation* model, uint32_t marker, uint32_t id);
    // Make and Hang in one.
    static Tavik_Animation* MakeAndHang(Tavik_Animation* parent, uint32_t skin, uint32_t clip, bool looped,
                                        uint32_t marker, uint32_t id);
    // The attachment with the ID on the parent or anything it carries; null without a parent.
    static Tavik_AnimationAttachment* Find(Tavik_Animation* parent, uint32_t id);
    // The model that attachment carries, or null.
    static Tavik_Animation* FindModel(Tavik_Animation* parent, uint32_t id);
};
