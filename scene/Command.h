#pragma once

// Root of the behaviour objects that entities accept (movement and shot patterns). A command
// holds no state: it is created, applied once to an entity and deleted within one frame.

#include <cstdint>

class CEntity;

class CCommand {
public:
    // Runs one frame of the behaviour on the target. The base does nothing.
    virtual void Apply(CEntity* target, int32_t arg);
    virtual ~CCommand() = default;
};

inline void CCommand::Apply(CEntity*, int32_t) {}
