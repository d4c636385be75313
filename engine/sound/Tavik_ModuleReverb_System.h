// Reverb per level module: the level gives each module (a room or area of the level) a reverb type,
// plus a default for everywhere else. Once per frame the sound system asks which type applies at each
// listener and hands a changed one to the console.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Vector_3.h"
#include "engine/sound/Tavik_Sound_System.h"

class Tavik_ModuleReverb_Handler {
public:
    using ReverbType = Tavik_Sound_System::ReverbType;
    // A module's entry that leaves it to the default (-1 as the level stores it).
    static constexpr ReverbType USE_DEFAULT = 0xFFFFFFFFu;

    Tavik_ModuleReverb_Handler() = default;
    ~Tavik_ModuleReverb_Handler() { Free(); }
    Tavik_ModuleReverb_Handler(const Tavik_ModuleReverb_Handler&) = delete;
    Tavik_ModuleReverb_Handler& operator=(const Tavik_ModuleReverb_Handler&) = delete;

    // Makes a table of one entry per module, every entry USE_DEFAULT. An existing table is freed first,
    // and with it the default type goes back to 0. No table for a count of 0 or below. False when
    // memory runs out (no table then).
    bool AllocateModuleData(int32_t iNumModules);
    // Stores the type when a table exists and the module is in it; nothing otherwise.
    void SetModuleReverbType(int32_t iModule, ReverbType eType);
    // A module's entry; USE_DEFAULT outside the table.
    ReverbType GetModuleReverbType(int32_t iModule) const;
    int32_t GetNumModules() const { return m_iNumModules; }
    bool HasTable() const { return m_peModuleReverbTypes != nullptr; }
    // The word that answers a look-up: the module's entry, or the default when the module has none.
    const ReverbType* GetReverbTypeFor(int32_t iModule) const;
    // Default type 0, no table.
    void Free();

    ReverbType m_eDefaultReverbType = 0;

private:
    int32_t m_iNumModules = 0;
    ReverbType* m_peModuleReverbTypes = nullptr;
};

class Tavik_ModuleReverb_System {
public:
    // Registers the module-reverb chunk's reader.
    static void Initialise();
    // Default type 0, no table (between levels and at the end).
    static void Shutdown();
    static void Reset();

    // The reverb type at a position: the entry of the module holding it, or the default when the
    // position is in no module, its entry is USE_DEFAULT, or the table does not match the modules now
    // loaded. Null for a null position.
    static const Tavik_Sound_System::ReverbType* GetReverbSettings(const Tavik_Vector_3* pxPosition);

    static Tavik_ModuleReverb_Handler s_xHandler;
};
