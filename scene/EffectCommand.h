#pragma once

// Commands that move a whole effect list. Like every behaviour object they hold no data and
// live for one application.

class CEffectList;

class CEffectCommand {
public:
    virtual ~CEffectCommand() = default;
    // The base does nothing.
    virtual void Apply(CEffectList* list);
};

// Scrolls a star field toward the viewer and respawns the stars that passed it.
class CStarFieldScroll : public CEffectCommand {
public:
    void Apply(CEffectList* list) override;
};

// Gives the sprites of a starting burst random drift and moves every sprite by its drift.
class CSparkScatter : public CEffectCommand {
public:
    void Apply(CEffectList* list) override;
};
