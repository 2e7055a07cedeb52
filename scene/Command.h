#pragma once

// Root of the behaviour objects that entities accept (movement and shot patterns). A command
// holds no state: it is created, applied once to an entity and deleted within one frame.

#include <cstddef>
#include <cstdint>

class CEntity;

class CCommand {
public:
    // Commands made with new come from storage kept per object size and reused, so that the
    // ones made and deleted every frame leave the heap alone (scene/CommandStorage.cpp).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    // Runs one frame of the behaviour on the target. The base does nothing.
    virtual void Apply(CEntity* target, int32_t arg);
    virtual ~CCommand() = default;
};

inline void CCommand::Apply(CEntity*, int32_t) {}
