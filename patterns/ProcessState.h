#pragma once

// What the game keeps for the whole process, listed in one place. Each layer holds its own
// part, reached through the accessors named here:
//   patterns/  PatternState: the final boss's shared wander velocity (SharedWanderVelocity).
//   scene/     SceneState: the game context (GameContext), the formation list (FormationList),
//              the best score (BestScore), the kept entities and the prototype list
//              (KeepForProcess, PrototypeList), the effect sprites' shared textures
//              (SharedEffectTextures) and the one random generator (SharedRandom).
//   platform/  xfile::DocumentCache::Process(): the parsed .x files; the pictures decoded ahead
//              of their texture loads (gfx::DecodeImageAhead, gfx::DropImagesDecodedAhead).
// The game itself never resets them: they live as long as the process. Tests reset them
// between cases, so that each case starts as in a fresh process.

class ProcessState {
public:
    ProcessState() = delete;

    // Everything above back to its state at process start, the upper layers first (they point
    // into the lower ones). Frees the kept entities: no game application may be alive.
    static void Reset();
};
