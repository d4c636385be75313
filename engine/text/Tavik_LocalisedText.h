// The localised texts of the current language: one table of UTF-16 strings addressed by number, loaded
// from the language's text file, and up to 31 pages of further strings addressed by page id and number,
// which menus load and drop as they need them. Filled by the LTXT and PTXT chunk readers.
#pragma once

#include "engine/core/Tavik_Base.h"

enum Tavik_LocalisedText_Language : int32_t {
    TAVIK_LANGUAGE_ENGLISH = 0,
    TAVIK_LANGUAGE_FRENCH = 1,
    TAVIK_LANGUAGE_GERMAN = 2,
    TAVIK_LANGUAGE_ITALIAN = 3,
    TAVIK_LANGUAGE_SPANISH = 4,
    TAVIK_LANGUAGE_RUSSIAN = 5,
    TAVIK_LANGUAGE_AMERICAN = 6,
    TAVIK_LANGUAGE_JAPANESE = 7,
    TAVIK_LANGUAGE_COUNT = 8,
};

// Two-letter codes and lower-case names of the languages, each table ending with a null entry.
extern const char* const g_aszTwoCharCodes[TAVIK_LANGUAGE_COUNT + 1];
extern const char* const g_aszLangNames[TAVIK_LANGUAGE_COUNT + 1];

// One page of strings. Its strings point into its own buffer.
class Tavik_LocalisedText_Page {
public:
    // A page of uNumStrings empty entries and a buffer of uBufferSize bytes; null when either
    // allocation fails.
    static Tavik_LocalisedText_Page* Create(uint32_t uPageID, int32_t eResetGroup, uint32_t uNumStrings,
                                            uint32_t uBufferSize);
    ~Tavik_LocalisedText_Page();
    Tavik_LocalisedText_Page(const Tavik_LocalisedText_Page&) = delete;
    Tavik_LocalisedText_Page& operator=(const Tavik_LocalisedText_Page&) = delete;

    // Stores the pointer when the entry exists and is empty; otherwise false and the entry is kept.
    bool AddString(int32_t iIndex, const char16_t* pwszString);
    // The entry, or null when the index is negative or not below the string count.
    const char16_t* GetString(int32_t iIndex) const;

    uint32_t GetPageID() const { return m_uPageID; }
    int32_t GetResetGroup() const { return m_eResetGroup; }
    uint32_t GetNumStrings() const { return m_uNumStrings; }
    char16_t* GetBuffer() const { return m_pwcBuffer; }
    // The buffer's size in 16-bit units.
    uint32_t GetBufferUnits() const { return m_uBufferUnits; }
    bool OwnsText(const char16_t* pwszText) const;

private:
    Tavik_LocalisedText_Page() = default;

    uint32_t m_uPageID = 0;
    int32_t m_eResetGroup = 0;
    const char16_t** m_ppwszStrings = nullptr;
    char16_t* m_pwcBuffer = nullptr;
    uint32_t m_uBufferUnits = 0;
    uint32_t m_uNumStrings = 0;
};

class Tavik_LocalisedText {
public:
    enum PAGERESETGROUP : int32_t {
        PAGERESETGROUP_LEVEL = 0,     // freed by the engine's reset between levels; temporary menu pages
        PAGERESETGROUP_LANGUAGE = 1,  // loaded with the language
    };
    static constexpr uint32_t kNumPageSlots = 31;

    // Frees the current tables, takes the language and loads the file, whose LTXT and PTXT chunks fill
    // the tables. Returns the loader's result.
    static bool Initialise(const char* pszFileName, Tavik_LocalisedText_Language eLanguage);
    static void Shutdown();

    static Tavik_LocalisedText_Language GetCurrentLanguage() { return g_eCurrentLanguage; }
    static const char* GetTwoCharCodeForCurLang();
    static const char* GetNameForCurLang();

    // String id of the table; null when it does not exist or is empty.
    static const char16_t* GetString(int32_t iID);
    // Told of every id asked of the table (page kTablePage) or of a page, found or not; null in the
    // game. Lets a test learn which texts a screen asks for, so it can check each language has them.
    static constexpr uint32_t kTablePage = 0xFFFFFFFFu;
    static void (*s_pfnLookupObserver)(int32_t iID, uint32_t uPageID);
    // String id of a page: an empty string when the page is not loaded, null when id is out of range.
    static const char16_t* GetString(int32_t iID, uint32_t uPageID);
    static Tavik_LocalisedText_Page* GetPage(uint32_t uPageID);

    static void SetPageResetGroup(int32_t eGroup) { g_eCurPageResetGroup = eGroup; }
    static int32_t GetCurPageResetGroup() { return g_eCurPageResetGroup; }
    // Frees every page of the group and empties its slot.
    static void ResetPages(int32_t eGroup);

    // Whether a text lies inside the loaded string data (the table's buffer or a page's).
    static bool OwnsText(const char16_t* pwszText);

    // For the chunk readers.
    // A new table of uCount empty entries (the old table goes); false when the allocation fails.
    static bool AllocateStringPtrArray(uint32_t uCount);
    // A new buffer for the table's strings, uSize bytes; null when the allocation fails.
    static char16_t* AllocateStringBuffer(uint32_t uSize);
    // Stores the pointer when id is below the table's size and the entry is empty.
    static bool AddString(uint32_t uID, const char16_t* pwszString);
    // The page with that id (returned unchanged when loaded), or a new empty one in the first free
    // slot; null when every slot holds another page or the allocation fails.
    static Tavik_LocalisedText_Page* AddPage(uint32_t uPageID, uint32_t uNumStrings, uint32_t uBufferSize);

    static uint32_t GetMaxStrings() { return g_uMaxStrings; }
    static uint32_t GetStringBufferUnits() { return g_uStringBufferUnits; }
    static bool IsOperational() { return s_bLocalisedTextOperational; }

    static bool s_bLocalisedTextOperational;
    static Tavik_LocalisedText_Language g_eCurrentLanguage;
    static const char16_t** g_pwszLocalisedText;
    static uint32_t g_uMaxStrings;
    static char16_t* g_pcStringBuffer;
    static uint32_t g_uStringBufferUnits;
    static Tavik_LocalisedText_Page** g_ppxPageStorage;
    static int32_t g_eCurPageResetGroup;

private:
    static void FreeStrings();
    static void FreePages();
};
