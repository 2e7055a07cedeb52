/*
 * Lets a command act on an entity through Apply, passing the entity's concrete class.
 */
#include "scene/TargetEntity.h"

#include "scene/Command.h"

void CDrivenEntity::Accept(CCommand* command, int32_t arg) { command->Apply(this, arg); }

void CShotEntity::Accept(CCommand* command, int32_t arg) { command->Apply(this, arg); }
