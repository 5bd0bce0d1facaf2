// Everything a game needs from the engine, in one include.
#pragma once

#include "engine/actions/action.h"
#include "engine/actions/actions.h"
#include "engine/audio/audio.h"
#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/bridge/bridge.h"
#include "engine/director/director.h"
#include "engine/render/graphics.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/label.h"
#include "engine/scene/layer.h"
#include "engine/scene/menu.h"
#include "engine/scene/node.h"
#include "engine/scene/particles.h"
#include "engine/scene/sprite.h"
#include "engine/settings/settings_store.h"
