// The one way a test changes what one of the game's Project_* hooks does.
//
// The engine reaches the game only through Project_* hooks: functions an engine class declares and the
// game defines, all of one class's in one file, game/<component>/KX_Project_<Class>.cpp. The program and
// every test link those definitions; nothing replaces a hook by defining it again.
//
// A class whose hooks a test needs to answer otherwise keeps them in a table, `ProjectHooks
// s_xProjectHooks`, one function pointer per hook (pfnProject_<Hook>). The table starts out at the
// game's definitions and the engine makes every call of those hooks through it. A test replaces entries
// for its own lifetime only:
//
//     Tavik_ProjectHooksOverride<Tavik_Entity_System::ProjectHooks> hooks(Tavik_Entity_System::s_xProjectHooks);
//     hooks->pfnProject_ClientCreateEntity = &MakeTestEntity;
//
// When the override ends it puts back the whole table as it found it, so overrides nest. A class gains a
// table when a test first needs one; until then its hooks are called directly.
#pragma once

template <typename Hooks>
class Tavik_ProjectHooksOverride {
public:
    explicit Tavik_ProjectHooksOverride(Hooks& installed) : m_rxInstalled(installed), m_xSaved(installed) {}
    ~Tavik_ProjectHooksOverride() { m_rxInstalled = m_xSaved; }

    Tavik_ProjectHooksOverride(const Tavik_ProjectHooksOverride&) = delete;
    Tavik_ProjectHooksOverride& operator=(const Tavik_ProjectHooksOverride&) = delete;

    // The installed table, to change entries of.
    Hooks* operator->() { return &m_rxInstalled; }
    Hooks& operator*() { return m_rxInstalled; }

private:
    Hooks& m_rxInstalled;
    const Hooks m_xSaved;
};
