/*
 * Serves the current language's UTF-16 strings, by number from one main table or by page id and
 * number from a small hash table of pages. Initialise registers the chunk readers and makes the
 * page slots before it loads the file, since AddPage gives null without the slots. Strings are
 * stored as pointers, not copies, so the buffers behind them must outlive the entries. Pages carry
 * a reset group, which lets ResetPages drop some while others stay.
 */
#include "engine/text/Tavik_LocalisedText.h"

#include <new>

#include "engine/core/Tavik_Core.h"
#include "engine/resource/Tavik_ChunkLoading_System.h"
#include "engine/text/Tavik_Chunk_LocalText.h"
#include "engine/text/Tavik_Chunk_LocalText_Page.h"

// The language value indexes both tables, so their order must match the enum: 2 is
// TAVIK_LANGUAGE_GERMAN, giving "ge" and "german".
const char* const g_aszTwoCharCodes[TAVIK_LANGUAGE_COUNT + 1] = {"en", "fr", "ge", "it", "sp",
                                                                  "ru", "am", "jp", nullptr};
const char* const g_aszLangNames[TAVIK_LANGUAGE_COUNT + 1] = {"english", "french",   "german",   "italian", "spanish",
                                                               "russian", "american", "japanese", nullptr};

bool Tavik_LocalisedText::s_bLocalisedTextOperational = false;
Tavik_LocalisedText_Language Tavik_LocalisedText::g_eCurrentLanguage = TAVIK_LANGUAGE_ENGLISH;
const char16_t** Tavik_LocalisedText::g_pwszLocalisedText = nullptr;
uint32_t Tavik_LocalisedText::g_uMaxStrings = 0;
char16_t* Tavik_LocalisedText::g_pcStringBuffer = nullptr;
uint32_t Tavik_LocalisedText::g_uStringBufferUnits = 0;
Tavik_LocalisedText_Page** Tavik_LocalisedText::g_ppxPageStorage = nullptr;
// AddPage stamps this group on each page it creates. Set it before loading a page; changing it
// later leaves existing pages in their old group.
int32_t Tavik_LocalisedText::g_eCurPageResetGroup = Tavik_LocalisedText::PAGERESETGROUP_LEVEL;

// ---- Pages ------------------------------------------------------------------------------------------

Tavik_LocalisedText_Page* Tavik_LocalisedText_Page::Create(uint32_t uPageID, int32_t eResetGroup, uint32_t uNumStrings,
                                                           uint32_t uBufferSize) {
    Tavik_LocalisedText_Page* pxPage = new (std::nothrow) Tavik_LocalisedText_Page();
    if (pxPage == nullptr) {
        return nullptr;
    }
    pxPage->m_uPageID = uPageID;
    pxPage->m_eResetGroup = eResetGroup;
    pxPage->m_uNumStrings = uNumStrings;
    // The trailing () zeroes the array, and a null entry is what AddString takes as free. A count
    // of 0 still gets one element, but m_uNumStrings stays 0, so no index is accepted.
    pxPage->m_ppwszStrings = new (std::nothrow) const char16_t*[uNumStrings > 0 ? uNumStrings : 1]();
    // A page whose strings are all empty still gets a buffer, so that "no buffer" always means the
    // allocation failed.
    pxPage->m_uBufferUnits = (uBufferSize + 1u) / 2u;
    pxPage->m_pwcBuffer = new (std::nothrow) char16_t[pxPage->m_uBufferUnits > 0 ? pxPage->m_uBufferUnits : 1]();
    if (pxPage->m_ppwszStrings == nullptr || pxPage->m_pwcBuffer == nullptr) {
        delete pxPage;
        return nullptr;
    }
    return pxPage;
}

Tavik_LocalisedText_Page::~Tavik_LocalisedText_Page() {
    delete[] m_ppwszStrings;
    delete[] m_pwcBuffer;
}

bool Tavik_LocalisedText_Page::AddString(int32_t iIndex, const char16_t* pwszString) {
    // The first string stored at an index wins. The sign is tested before the cast, which would
    // turn -1 into 4294967295.
    if (iIndex < 0 || static_cast<uint32_t>(iIndex) >= m_uNumStrings || m_ppwszStrings[iIndex] != nullptr) {
        return false;
    }
    m_ppwszStrings[iIndex] = pwszString;
    return true;
}

const char16_t* Tavik_LocalisedText_Page::GetString(int32_t iIndex) const {
    if (iIndex < 0 || static_cast<uint32_t>(iIndex) >= m_uNumStrings) {
        return nullptr;
    }
    return m_ppwszStrings[iIndex];
}

// Compares addresses, not contents, so a copy of a page's text does not count. The end is
// exclusive, and a page with 0 units owns nothing, though its buffer has one element.
bool Tavik_LocalisedText_Page::OwnsText(const char16_t* pwszText) const {
    return m_pwcBuffer != nullptr && pwszText >= m_pwcBuffer && pwszText < m_pwcBuffer + m_uBufferUnits;
}

// ---- The table and the page slots -----------------------------------------------------------------

bool Tavik_LocalisedText::Initialise(const char* pszFileName, Tavik_LocalisedText_Language eLanguage) {
    // A repeated call must free the old data first, because the slot array pointer is overwritten
    // below.
    if (s_bLocalisedTextOperational) {
        FreeStrings();
        FreePages();
    }
    s_bLocalisedTextOperational = true;
    g_eCurrentLanguage = eLanguage;
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("LTXT"), &Tavik_RunChunkReader<Tavik_Chunk_LocalText>);
    Tavik_ChunkLoading_System::SetChunkReader(TAVIK_CHUNK_ID("PTXT"),
                                              &Tavik_RunChunkReader<Tavik_Chunk_LocalText_Page>);
    g_ppxPageStorage = new (std::nothrow) Tavik_LocalisedText_Page*[kNumPageSlots]();
    if (!Tavik_ChunkLoading_System::LoadTavikFile(pszFileName, nullptr)) {
        // The game runs on without the texts; the log says which file is missing them.
        Tavik_Report("Warning: cannot read the language file %s; its texts are missing\n",
                     pszFileName != nullptr ? pszFileName : "(none)");
        // The system stays operational after a failed load: lookups still work on whatever tables
        // there are, and Shutdown or the next Initialise frees the slots.
        return false;
    }
    return true;
}

void Tavik_LocalisedText::Shutdown() {
    FreeStrings();
    FreePages();
    s_bLocalisedTextOperational = false;
}

const char* Tavik_LocalisedText::GetTwoCharCodeForCurLang() {
    const int32_t iLanguage = static_cast<int32_t>(g_eCurrentLanguage);
    return (iLanguage >= 0 && iLanguage < TAVIK_LANGUAGE_COUNT) ? g_aszTwoCharCodes[iLanguage] : nullptr;
}

const char* Tavik_LocalisedText::GetNameForCurLang() {
    const int32_t iLanguage = static_cast<int32_t>(g_eCurrentLanguage);
    return (iLanguage >= 0 && iLanguage < TAVIK_LANGUAGE_COUNT) ? g_aszLangNames[iLanguage] : nullptr;
}

void (*Tavik_LocalisedText::s_pfnLookupObserver)(int32_t iID, uint32_t uPageID) = nullptr;

const char16_t* Tavik_LocalisedText::GetString(int32_t iID) {
    if (s_pfnLookupObserver != nullptr) {
        s_pfnLookupObserver(iID, kTablePage);
    }
    if (iID < 0 || g_pwszLocalisedText == nullptr || static_cast<uint32_t>(iID) >= g_uMaxStrings) {
        return nullptr;
    }
    return g_pwszLocalisedText[iID];
}

const char16_t* Tavik_LocalisedText::GetString(int32_t iID, uint32_t uPageID) {
    if (s_pfnLookupObserver != nullptr) {
        s_pfnLookupObserver(iID, uPageID);
    }
    const Tavik_LocalisedText_Page* pxPage = GetPage(uPageID);
    // A missing page gives an empty string, but an unfilled entry or a bad index in a loaded page
    // gives null, so callers still have to test for null.
    if (pxPage == nullptr) {
        return u"";
    }
    return pxPage->GetString(iID);
}

Tavik_LocalisedText_Page* Tavik_LocalisedText::GetPage(uint32_t uPageID) {
    if (g_ppxPageStorage == nullptr) {
        return nullptr;
    }
    // Slots emptied by a reset are passed over, so a page placed beyond one by probing stays reachable.
    uint32_t uSlot = uPageID % kNumPageSlots;
    // Visits each slot at most once, so the search ends even when all 31 are taken. Page 36 starts
    // at slot 5 (36 % 31); if page 5 held that slot when 36 was added and slot 6 was free, it is
    // found at slot 6.
    for (uint32_t uProbe = 0; uProbe < kNumPageSlots; ++uProbe) {
        Tavik_LocalisedText_Page* pxPage = g_ppxPageStorage[uSlot];
        if (pxPage != nullptr && pxPage->GetPageID() == uPageID) {
            return pxPage;
        }
        uSlot = (uSlot + 1) % kNumPageSlots;
    }
    return nullptr;
}

Tavik_LocalisedText_Page* Tavik_LocalisedText::AddPage(uint32_t uPageID, uint32_t uNumStrings, uint32_t uBufferSize) {
    if (g_ppxPageStorage == nullptr) {
        return nullptr;
    }
    // Probes from the same slot and in the same order as GetPage; the two must stay alike, or
    // added pages could not be found.
    uint32_t uSlot = uPageID % kNumPageSlots;
    for (uint32_t uProbe = 0; uProbe < kNumPageSlots; ++uProbe) {
        Tavik_LocalisedText_Page* pxPage = g_ppxPageStorage[uSlot];
        if (pxPage == nullptr) {
            // A failed Create returns null, which leaves the slot free and tells the caller.
            pxPage = Tavik_LocalisedText_Page::Create(uPageID, g_eCurPageResetGroup, uNumStrings, uBufferSize);
            g_ppxPageStorage[uSlot] = pxPage;
            return pxPage;
        }
        if (pxPage->GetPageID() == uPageID) {
            return pxPage;
        }
        uSlot = (uSlot + 1) % kNumPageSlots;
    }
    return nullptr;
}

void Tavik_LocalisedText::ResetPages(int32_t eGroup) {
    if (g_ppxPageStorage == nullptr) {
        return;
    }
    for (uint32_t uSlot = 0; uSlot < kNumPageSlots; ++uSlot) {
        Tavik_LocalisedText_Page* pxPage = g_ppxPageStorage[uSlot];
        // Other groups' pages keep their slots; they need not move, because GetPage does not stop
        // at a gap. Pointers to the freed pages and to texts in their buffers become invalid.
        if (pxPage != nullptr && pxPage->GetResetGroup() == eGroup) {
            delete pxPage;
            g_ppxPageStorage[uSlot] = nullptr;
        }
    }
}

bool Tavik_LocalisedText::OwnsText(const char16_t* pwszText) {
    if (pwszText == nullptr) {
        return false;
    }
    if (g_pcStringBuffer != nullptr && pwszText >= g_pcStringBuffer &&
        pwszText < g_pcStringBuffer + g_uStringBufferUnits) {
        return true;
    }
    if (g_ppxPageStorage != nullptr) {
        for (uint32_t uSlot = 0; uSlot < kNumPageSlots; ++uSlot) {
            if (g_ppxPageStorage[uSlot] != nullptr && g_ppxPageStorage[uSlot]->OwnsText(pwszText)) {
                return true;
            }
        }
    }
    return false;
}

bool Tavik_LocalisedText::AllocateStringPtrArray(uint32_t uCount) {
    delete[] g_pwszLocalisedText;
    g_pwszLocalisedText = new (std::nothrow) const char16_t*[uCount > 0 ? uCount : 1]();
    g_uMaxStrings = g_pwszLocalisedText != nullptr ? uCount : 0;
    return g_pwszLocalisedText != nullptr;
}

char16_t* Tavik_LocalisedText::AllocateStringBuffer(uint32_t uSize) {
    // The pointer table is left alone, so entries into the old buffer would dangle: get the buffer
    // before calling AddString, and replace the table along with it.
    delete[] g_pcStringBuffer;
    const uint32_t uUnits = (uSize + 1u) / 2u;
    g_pcStringBuffer = new (std::nothrow) char16_t[uUnits > 0 ? uUnits : 1]();
    // Holds the rounded-up size, 5 bytes giving 3 units, not the one-element minimum, so OwnsText
    // matches nothing in an empty buffer.
    g_uStringBufferUnits = g_pcStringBuffer != nullptr ? uUnits : 0;
    return g_pcStringBuffer;
}

bool Tavik_LocalisedText::AddString(uint32_t uID, const char16_t* pwszString) {
    if (g_pwszLocalisedText == nullptr || uID >= g_uMaxStrings || g_pwszLocalisedText[uID] != nullptr) {
        return false;
    }
    g_pwszLocalisedText[uID] = pwszString;
    return true;
}

void Tavik_LocalisedText::FreeStrings() {
    delete[] g_pwszLocalisedText;
    g_pwszLocalisedText = nullptr;
    g_uMaxStrings = 0;
    delete[] g_pcStringBuffer;
    g_pcStringBuffer = nullptr;
    g_uStringBufferUnits = 0;
}

void Tavik_LocalisedText::FreePages() {
    if (g_ppxPageStorage == nullptr) {
        return;
    }
    // The pages are reached through the slots, so they go before the array; deleting an empty
    // slot's null does nothing.
    for (uint32_t uSlot = 0; uSlot < kNumPageSlots; ++uSlot) {
        delete g_ppxPageStorage[uSlot];
    }
    delete[] g_ppxPageStorage;
    g_ppxPageStorage = nullptr;
}
