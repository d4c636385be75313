// The engine's single registry of textures. Every texture is known by a texture index (0 to 349, -1 for
// none) and by the hash of its name with the extension left out, so that names differing only in case,
// in the kind of slash or in their extension are the same texture. Registering is cheap and does not read
// the disc; textures are grouped into reset groups and loaded in batches by LoadTextures. Between levels
// Reset destroys every texture outside the permanent group 1. The console half loads the files and owns
// the GPU objects.
#pragma once

#include "engine/core/Tavik_Base.h"
#include "engine/core/Tavik_Mutex.h"
#include "engine/core/Tavik_String.h"

class Tavik_Handle_List;
class Tavik_TextureTree;

// One registered texture, owned by its node of the name tree.
struct Tavik_TextureTreeData {
    int32_t m_iIndex = -1;
    uint32_t m_uHash = 0;
    // The name exactly as registered (the loader replaces the extension).
    Tavik_String m_xName;
};

class Tavik_Texture_Management {
public:
    static constexpr int32_t MAX_TEXTURES = 350;
    static constexpr uint32_t PERMANENT_RESET_GROUP = 1;
    static constexpr uint32_t INITIAL_RESET_GROUP = 3;
    // Load states: free, registered but not loaded; 1 and up is the group current at load time.
    static constexpr int32_t LOAD_STATE_FREE = -1;
    static constexpr int32_t LOAD_STATE_REGISTERED = 0;

    static void Initialise();
    static void Shutdown();
    // Between levels: destroys every texture not loaded under group 1.
    static void Reset();

    // Registers a texture under a reset group; returns its index, the existing index when the name is
    // known, or -1 (null or empty name, registry full). The flag, when given, receives whether the name
    // was new. A texture registered in another group than the current one is loaded before the call
    // returns; one in the current group waits for LoadTextures.
    static int32_t AddTextureWithResetGroup(const char* pszName, uint32_t uGroup, bool* pbNew);
    // Registers in the current group and enters the index in the conversion list at the file's index.
    static int32_t AddTexture(const char* pszName, int32_t iFileIndex);
    // Loads every registered texture not loaded yet.
    static void LoadTextures();
    // Loads a resource file with every texture it registers placed in the group; the loader's result.
    static bool LoadTavikFileUsingResetGroup(const char* pszFileName, uint32_t uGroup);
    static void DestroyTexture(int32_t iIndex);

    static void NewConversionList(int32_t iCount);
    // The entry for a file's texture number, or 0 (texture 0, not -1) for a number outside the list.
    static int32_t ConvertIndex(int32_t iFileIndex);
    static int32_t GetIndexFromHashID(uint32_t uHash);
    static uint32_t GetHashIDFromIndex(int32_t iIndex);
    static int32_t GetLastAddedTexID() { return s_iLastAddedTextureID; }

    static bool LoadTexturesCallback(uint32_t uHash, Tavik_TextureTreeData& xData);
    // Finds the data of the index that pParam points at: records it in s_pxFoundData and stops.
    static bool GetTextureTreeDataCallback(uint32_t uHash, Tavik_TextureTreeData& xData, void* pParam);

    // The texture lock: recursive, recording its owner thread.
    static void Lock();
    static void Unlock();

    // Console half.
    static void Platform_Initialise();
    static void Platform_Reset();
    static void Platform_Shutdown();
    static void Platform_LoadTexture(const Tavik_String& xName, int32_t iIndex);
    // Loads a texture file of iSize bytes from the current position of an open file.
    static void Platform_LoadTextureFromResource(int32_t iFileHandle, int32_t iSize, int32_t iIndex);
    static void Platform_DestroyTexture(int32_t iIndex);
    // The file a registered name loads from: "graphics" + '\' (unless the name starts with one) + the
    // name with its extension replaced by "tpl", every backslash turned into '/'. False when it does not
    // fit the buffer.
    static bool Platform_MakeTexturePath(const char* pszName, char* pszPath, uint32_t uCapacity);

    // Defined by the game.
    static void PlatformProject_Initialise();

    static Tavik_Mutex s_xMutex;
    static int64_t s_iMutexOwner;
    static int32_t s_iMutexCount;
    static int32_t Loaded[MAX_TEXTURES];
    static uint32_t TextureFlags[MAX_TEXTURES];
    static Tavik_TextureTree* s_pxTextureTree;
    static Tavik_Handle_List* s_pxTextureHandleList;
    static int32_t NumberOfTextures;
    static bool s_bTexturesAddedSinceLastLoad;
    static int32_t* ConversionList;
    static int32_t ConversionListSize;
    static uint32_t s_uCurResetGroup;
    static int32_t s_iLastAddedTextureID;
    static Tavik_TextureTreeData* s_pxFoundData;
};
