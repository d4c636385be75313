// Sounds attached to shapes: per shape (by the hash of its name) the sound played when an object of
// that shape is destroyed. The level's shape-sound chunk fills the list once per level.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_TemplateHashTree.h"
#include "engine/core/Tavik_Vector_3.h"

// One record, as the shape-sound chunk stores it.
struct Tavik_ShapeSounds {
    uint32_t m_uShapeHash = 0;
    // Not read on this console.
    uint32_t m_uSecondWord = 0;
    // 0 for none.
    uint32_t m_uDestroyedSoundID = 0;
};

class Tavik_ShapeSound_Handler : public Tavik_TemplateHashTree<Tavik_ShapeSounds> {
public:
    // Adds a copy unless the store is locked or the shape already has a record: the first one wins.
    void AddShapeSounds(const Tavik_ShapeSounds& xRecord);
    // Null when the shape has no record.
    const Tavik_ShapeSounds* GetShapeSounds(uint32_t uShapeHash) { return GetDataByHash(uShapeHash); }
    // Plays the shape's destroyed sound at the position with the sound's default radii and a random
    // pitch from 0.9 up to 1.1, and lets the sound free itself when it ends. Nothing for a shape without
    // one, or when the sound system has no sound to give.
    void PlayDestroyedSound(uint32_t uShapeHash, const Tavik_Vector_3& xPosition);
};

class Tavik_ShapeSound_System {
public:
    // Registers the shape-sound chunk reader.
    static void Initialise();
    // Free every record.
    static void Shutdown();
    static void Reset();

    static Tavik_ShapeSound_Handler s_xHandler;
};
