#pragma once

// The scene's process-wide state, kept in one object for the whole process:
//   - the game context, the formation list and the best score (GameContext.h),
//   - the entities kept for the process and the prototype list (EntityStore.h),
//   - the shared textures of the effect sprites (EffectSprite.h),
//   - the one random generator (Random.h).
// Each piece is reached through its own accessor; they are all defined in SceneState.cpp.
// game/ProcessState.h resets this together with the state of the other layers.

class SceneState {
public:
    SceneState() = delete;

    // Back to the state at process start: empty lists, a fresh context, best score 0, no
    // effect textures, the generator at its first state with no clock seed. Frees the kept
    // entities, so nothing may still use them (no game application alive).
    static void Reset();
};
