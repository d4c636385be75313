// The front end's page table as classes: the one page object made for each page id when its group is
// created (each page registers itself in the table from its constructor).
#pragma once

#include "engine/core/Tavik_Base.h"

class Tavik_MenuLayer;

// Creates the page of an id; null for an id without a page.
Tavik_MenuLayer* KX_CreateMenuPage(int32_t pageId);
