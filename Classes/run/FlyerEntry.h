// Where a witch or a missile comes in: from the top or from the right, turned towards the car's
// lane, drawn from the run's random. The witches and the first missile spawner share one set of
// draws (a witch spawned while a missile's sign blinks changes that missile's flight time).
#pragma once

#include "engine/engine.h"

class CustomSprite;
class GameScene;

/// The draws a flyer's entry keeps for later: where across the top, and the roll of its side.
struct FlyerDraws {
  float fraction = 0;  ///< of the width, where it comes in from the top
  int side_roll = 0;   ///< 0..99: from the top above 49, else from the right
};

/// Where one flyer came in: from the top, or from the right at `height_fraction` of the height.
struct FlyerStart {
  bool from_top = false;
  float height_fraction = 0;
};

/// Draws (height, then fraction, then side) into `draws`, and sets `flyer`'s place and turn.
FlyerStart place_flyer(GameScene& run, CustomSprite* flyer, FlyerDraws& draws);
