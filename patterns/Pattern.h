#pragma once

// Bases of the movement patterns and of the enemy-shot patterns. Their own Apply does nothing.

#include "scene/Command.h"

class CPattern : public CCommand {};

class CShotPattern : public CCommand {};
